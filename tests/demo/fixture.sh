#!/usr/bin/env bash
# A committed demo, recorded in the game's window, replayed headless must reach the state the
# recording game ended in, field by field: any change of the game's behaviour shows here.
#   fixture.sh HUXSIM JUDGE DATA_DIR DEMO EXPECTED.json
set -euo pipefail
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$1" --data "$3" --script "$4" --state "$out" >/dev/null
"$2" same "$5" "$out" || {
  echo "When the game's behaviour changed on purpose, write the states again and commit them:"
  echo "  cmake --build build --target update-demo-states"
  exit 1
}
