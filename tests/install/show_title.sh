#!/usr/bin/env bash
# Starts the game against the display in DISPLAY and waits for its title: the title line on
# standard output and a window named Huxlerama showing a picture that is not all black. Ends the
# game again. Exit 0 when both showed within 20 seconds.
#   show_title.sh COMMAND...
set -uo pipefail
out=$(mktemp)
"$@" >"$out" 2>&1 &
game=$!
trap 'kill "$game" 2>/dev/null; wait "$game" 2>/dev/null; rm -f "$out"' EXIT

titled="" shown=""
for _ in $(seq 200); do
  kill -0 "$game" 2>/dev/null || break
  [ -z "$titled" ] && head -1 "$out" | grep -q '^Huxlerama [0-9]' && titled=yes
  if [ -n "$titled" ] && window=$(xdotool search --name '^Huxlerama' 2>/dev/null | head -1) &&
     [ -n "$window" ]; then
    # The mean brightness of the window's picture, from 0 (all black) to 1.
    mean=$(xwd -silent -id "$window" 2>/dev/null | convert xwd:- -format '%[fx:mean]' info: 2>/dev/null)
    if [ -n "$mean" ] && awk -v m="$mean" 'BEGIN { exit !(m > 0.02) }'; then
      shown=yes
      break
    fi
  fi
  sleep 0.1
done
echo "game said: $(head -1 "$out")"
[ -n "$titled" ] || { echo "no title line"; cat "$out"; exit 1; }
[ -n "$shown" ] || { echo "no picture in a window named Huxlerama"; exit 1; }
echo "title picture shown (mean brightness $mean)"
