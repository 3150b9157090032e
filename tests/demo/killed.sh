#!/usr/bin/env bash
# A recording game that is killed keeps what it recorded: killed with SIGKILL more than a
# second after the last key, its demo holds every key and replays, headless and in the window,
# up to there, and a pause took no time of it; interrupted (Ctrl+C), it ends its demo properly
# first and exits with 130.
#   killed.sh HUXLERAMA HUXSIM JUDGE DATA_DIR   (run under tests/support/with-xvfb.sh)
set -euo pipefail
here=$(dirname "$(realpath "$0")")
. "$here/window.sh"
start_window "$@"

"$game" --record "$work/killed.demo" --clock 17:00:00.00 >"$work/killed.out" 2>&1 &
pid=$!
wait_for_window
key space; key space; key space
hold Right 0.8
# A pause (Escape, a key of the window's) of two seconds leaves no gap in the demo's times.
key Escape 2
key Escape 0.3
key Insert 1.2
kill -KILL "$pid"
expect_exit 137
demo=$work/killed.demo
grep -q ' end$' "$demo" && fail "a killed game wrote an end line"
# Each key once down and once up; the desktop's own repeats of the held key are not in it.
for k in space right insert; do
  n=$([ $k = space ] && echo 3 || echo 1)
  for verb in press release; do
    [ "$(grep -c " $verb $k\$" "$demo")" -eq "$n" ] || { cat "$demo"; fail "not $n x $verb $k"; }
  done
done
grep -q escape "$demo" && fail "the window's pause key was recorded"
gap=$(awk '/release right$/ { up = $1 } /press insert$/ { print int($1 - up) }' "$demo")
[ "$gap" -lt 1500 ] || fail "the pause left $gap ms between the keys around it"
echo "the killed game's demo holds all its $(grep -c 'press\|release' "$demo") key events;" \
  "the pause took none of its time (${gap} ms between the keys around it)"

"$huxsim" --data "$data" --script "$demo" --state "$work/sim.json" >/dev/null
"$game" --play "$demo" --state "$work/play.json" >"$work/play.out" 2>&1 &
pid=$!
wait_for_window
wait_until_gone 30
expect_exit 0
echo "replayed headless and in the window up to its last key:"
"$judge" same "$work/sim.json" "$work/play.json"
x=$(grep -o '"hero":{[^}]*}' "$work/sim.json" | grep -o '"x":[0-9-]*' | cut -d: -f2)
[ "$x" -gt 20 ] || fail "the replay did not walk: the hero stands at $x"

# A kill in the middle of a write leaves half a line: the replay stops at the line before.
head -c -4 "$demo" >"$work/cut.demo"
"$huxsim" --data "$data" --script "$work/cut.demo" >/dev/null 2>"$work/cut.err"
lines=$(wc -l <"$work/cut.demo")
grep -qx "huxsim: $work/cut.demo:$((lines + 1)): the recording breaks off in this line; it plays up to the line before" \
  "$work/cut.err" || { cat "$work/cut.err"; fail "no note of the broken line"; }

# Ctrl+C: the demo gets its quit and its end. With job control on, the game is started as from
# a terminal: a script's background job would ignore the interrupt.
set -m
"$game" --record "$work/interrupted.demo" --state "$work/interrupted.json" \
  >"$work/interrupted.out" 2>&1 &
pid=$!
set +m
wait_for_window
key space
hold Right 0.5
kill -INT "$pid"
expect_exit 130
tail -2 "$work/interrupted.demo" | head -1 | grep -q ' quit$' || fail "no quit line"
tail -1 "$work/interrupted.demo" | grep -q ' end$' || fail "no end line"
"$huxsim" --data "$data" --script "$work/interrupted.demo" --state "$work/sim.json" >/dev/null
echo "interrupted, the demo was ended properly and replays to the same state:"
"$judge" same "$work/interrupted.json" "$work/sim.json"
