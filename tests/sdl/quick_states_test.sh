#!/usr/bin/env bash
# Quick save and load and rewind in the game's window, under its own Xvfb: F5 saves, walking on
# and F9 brings the hero back to where he stood, a state survives the game's restart, the
# states go to $XDG_DATA_HOME/huxlerama/states, Backspace held walks the hero back the way he
# came, and a demo being recorded turns all of it off.
#   quick_states_test.sh HUXLERAMA HUXSIM DATA_DIR WITH_XVFB
set -uo pipefail
game=$1 huxsim=$2 data=$3 with_xvfb=$4
[ -n "${DISPLAY:-}" ] || exec "$with_xvfb" "$0" "$@"

scratch=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$scratch"' EXIT
fail=0
check() { if ! eval "$2"; then echo "FAIL: $1" >&2; fail=1; fi; }
export XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/share HOME=$scratch \
  SDL_AUDIODRIVER=dummy
states=$scratch/share/huxlerama/states

# start ARGS...: the game in the background until its window is up, past the intro.
start() {
  "$game" --no-sound --data "$data" --clock 12:00:00.00 "$@" >"$scratch/out" 2>"$scratch/err" &
  pid=$!
  timeout 10 xdotool search --sync --onlyvisible --name '^Huxlerama$' >/dev/null 2>&1
  sleep 1
  for _ in 1 2 3; do xdotool key space; sleep 0.6; done
  sleep 0.5
}
# Closes the window as a player would and waits for the game to end.
stop() {
  kill -TERM "$pid"
  wait "$pid"
  pid=""
}
hero() { grep -o '"hero":{[^}]*}' "$1"; }
# The hero's x in a state.
hero_x() { hero "$1" | grep -o '"x":-\?[0-9]*' | cut -d: -f2; }
room() { grep -o '"currentRoom":[0-9]*' "$1"; }
# Waits up to 3 s for a line in the game's standard output.
said() { for _ in $(seq 30); do grep -qx "$1" "$scratch/out" && return 0; sleep 0.1; done; return 1; }

# Standing in room 1: saved, and the game ended as it stood.
start --state "$scratch/saved.json"
xdotool key F5
check "F5 says Saved" 'said Saved'
check "one state in the states folder" '[ "$(ls "$states" | wc -l)" -eq 1 ]'
stop
check "the game ended well" '[ -s "$scratch/saved.json" ]'

# A new game: F9 loads the newest state, a walk to the right, F9 again.
start --state "$scratch/loaded.json"
xdotool key F9
check "F9 after a restart says Loaded" 'said Loaded'
xdotool keydown Right
sleep 1.2
xdotool keyup Right
sleep 0.2
start_x=$(hero "$scratch/saved.json")
xdotool key F9
sleep 0.5
stop
check "the second F9 said Loaded too" '[ "$(grep -c Loaded "$scratch/out")" -eq 2 ]'
check "F9 brought the hero back to where he was saved" \
  '[ "$(hero "$scratch/loaded.json")" = "$start_x" ] && [ -n "$start_x" ]'
check "in the room he was saved in" '[ "$(room "$scratch/loaded.json")" = "$(room "$scratch/saved.json")" ]'

# Eleven more saves: the newest ten are kept.
start
for _ in $(seq 11); do xdotool key F5; sleep 0.15; done
sleep 0.5
stop
check "eleven more saves said so" '[ "$(grep -c Saved "$scratch/out")" -eq 11 ]'
check "ten states kept" '[ "$(ls "$states" | wc -l)" -eq 10 ]'

# Rewind. The hero walks a step at the press and then at the keyboard's repeat, about a step
# a frame, so a second's walk to the right stays in room 1 (standing there, the mouse would
# soon have him). There he is saved (F5), and huxsim reads the desktop's state back to tell
# how far the walk had taken him; a third of a second of Backspace then takes him some of the
# way back, not to the start. Held for longer than all of play, it takes him back to where he
# started, and he plays on from there.
walk() {
  start --state "$scratch/$1.json"
  xdotool keydown Right
  sleep 1
  xdotool key F5
  xdotool keyup Right
  xdotool keydown BackSpace
  sleep "$2"
  xdotool keyup BackSpace
  sleep 0.3
  stop
}
walk partly 0.3
# The state as it was saved: huxsim stops it at its first wait.
"$huxsim" --data "$data" --load-state "$(ls "$states"/*.state | tail -n1)" --until-ms 1 \
  --state "$scratch/walked.json" >/dev/null
walk back 3
start_x=$(hero_x "$scratch/saved.json")
walked_x=$(hero_x "$scratch/walked.json") partly_x=$(hero_x "$scratch/partly.json")
echo "hero x: start $start_x, walked $walked_x, partly rewound $partly_x, rewound past the start $(hero_x "$scratch/back.json")"
for state in walked partly back; do
  check "$state: in room 1" '[ "$(room "$scratch/$state.json")" = "$(room "$scratch/saved.json")" ]'
done
check "the walk took the hero right" '[ "$walked_x" -gt $((start_x + 60)) ]'
check "a third of a second of rewind did not take him all the way back" \
  '[ "$partly_x" -gt $((start_x + 10)) ]'
check "a rewind past the start took him to it" '[ "$(hero_x "$scratch/back.json")" = "$start_x" ]'

# While a demo is recorded: no state and no rewind, each said once.
rm -rf "$states"
start --record "$scratch/run.demo"
xdotool key F5
sleep 0.3
xdotool key F9
sleep 0.3
xdotool key BackSpace
sleep 0.3
xdotool key BackSpace
sleep 0.3
stop
check "a demo turns saving off, said once" \
  '[ "$(grep -c "No saving or loading while a demo is recorded" "$scratch/out")" -eq 1 ]'
check "and rewind, said once" \
  '[ "$(grep -c "No rewind while a demo is recorded" "$scratch/out")" -eq 1 ]'
check "and nothing was saved" '[ ! -e "$states" ]'
check "the recording has no Backspace in it" '! grep -q backspace "$scratch/run.demo"'

[ $fail -eq 0 ] && echo "quick states and rewind: every check passed"
exit $fail
