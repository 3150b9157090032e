#!/usr/bin/env bash
# A demo saved in the browser page plays in the game's window to the state the page stood at
# when it was saved.
#   page_demo.sh HUXLERAMA JUDGE DATA_DIR DEMO EXPECTED.json
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
game=$(realpath "$1") judge=$(realpath "$2") demo=$(realpath "$4") expected=$(realpath "$5")
cd "$3"
SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=$work/config "$game" --play "$demo" --state "$work/state.json" \
  >/dev/null
"$judge" same "$expected" "$work/state.json"
