#!/usr/bin/env bash
# Quick save and load in the game's window, under its own Xvfb: F5 saves, walking on and F9
# brings the hero back to where he stood, a state survives the game's restart, the states go
# to $XDG_DATA_HOME/huxlerama/states, and a demo being recorded turns both off.
#   quick_states_test.sh HUXLERAMA DATA_DIR WITH_XVFB
set -uo pipefail
game=$1 data=$2 with_xvfb=$3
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

# While a demo is recorded: no state, said once.
rm -rf "$states"
start --record "$scratch/run.demo"
xdotool key F5
sleep 0.3
xdotool key F9
sleep 0.3
stop
check "a demo turns saving off, said once" \
  '[ "$(grep -c "No saving or loading while a demo is recorded" "$scratch/out")" -eq 1 ]'
check "and nothing was saved" '[ ! -e "$states" ]'

[ $fail -eq 0 ] && echo "quick states: every check passed"
exit $fail
