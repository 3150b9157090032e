#!/usr/bin/env bash
# A game played in the real window, as a player plays it (xdotool on a display of its own),
# recorded with --record and --state; the demo replayed by huxsim and by the game with --play
# must reach the same state in every field, the frame count and the last picture included.
#   record_play.sh HUXLERAMA HUXSIM JUDGE DATA_DIR   (run under tests/support/with-xvfb.sh)
# DEMO_KEEP=DIR keeps the demo, the states and the outputs in DIR.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
. "$here/window.sh"
start_window "$@"

# At this time of day no train comes for the first 45 s whenever the keys come, so that a slow
# or a quick run of the same keys plays the same story.
"$game" --record "$work/game.demo" --state "$work/game.json" --clock 17:00:00.00 \
  >"$work/game.out" 2>&1 &
pid=$!
wait_for_window

# The intro, then a walk right, held, past the creature into room 2, whose creatures take the
# rest of the lives (held for anything from 1.5 s to 3.4 s, the walk ends there).
key space; key space; key space
hold Right 2.4
# The question comes once the last life is gone: "n" (an early one is only a key in play).
sleep 3
key n 1; key n 0.5
# A new game: the hero stands at the start and throws bomb after bomb, each blast beside him
# costing him a life, until the question, answered "y".
for _ in $(seq 8); do key Insert 1.2; done
ask_until_gone y
expect_exit 0
grep -q '^huxlerama-demo 1 ' "$work/game.demo" || fail "no format line"
tail -1 "$work/game.demo" | grep -q ' end$' || fail "no end line"
echo "recorded $(grep -c 'press\|release' "$work/game.demo") key events, $(wc -c <"$work/game.demo") bytes"

"$huxsim" --data "$data" --script "$work/game.demo" --state "$work/sim.json" \
  --trace "$work/sim.trace" >/dev/null
"$judge" played "$work/sim.trace"
echo "huxsim against the recording game:"
"$judge" same "$work/game.json" "$work/sim.json"

# The player's keys do nothing to a demo playing in the window.
"$game" --play "$work/game.demo" --state "$work/play.json" >"$work/play.out" 2>&1 &
pid=$!
wait_for_window
for k in Left Insert End Up space n y Right; do key "$k" 0.3; done
hold Right 1
wait_until_gone 90
expect_exit 0
echo "the game replaying it in the window against the recording game:"
"$judge" same "$work/game.json" "$work/play.json"
