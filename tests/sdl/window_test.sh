#!/usr/bin/env bash
# The window's details as a player meets them, under Xvfb without a window manager: full screen
# when a window manager has died and left its mark on the root window, the smallest window, the
# screenshot's name on the picture for a moment, a machine without a sound device, and an empty
# data folder.
#   window_test.sh HUXLERAMA DATA_DIR DEAD_WINDOW_MANAGER WITH_XVFB
set -uo pipefail
game=$1 data=$2 dead_wm=$3 with_xvfb=$4
fail=0
check() { if ! eval "$2"; then echo "FAIL: $1" >&2; fail=1; fi; }

if [ -z "${DISPLAY:-}" ]; then
  err=$("$game" --window 40x20 2>&1 >/dev/null)
  rc=$?
  check "--window 40x20 is refused (got $rc)" '[ $rc -eq 64 ] && [[ $err == *"at least 320x240"* ]]'
  [ $fail -eq 0 ] || exit 1
  exec "$with_xvfb" "$0" "$@"
fi

scratch=$(mktemp -d)
pid=""
keeper=""
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; [ -n "$keeper" ] && kill "$keeper"; rm -rf "$scratch"' EXIT
export XDG_CONFIG_HOME=$scratch/config HOME=$scratch SDL_AUDIODRIVER=dummy HUXLERAMA_DATA=$data
settings=$scratch/config/huxlerama/settings.toml

# start [ENV=VALUE...] -- ARGS...: the game in the background until its window is up ($win).
start() {
  local envs=()
  while [ "$1" != "--" ]; do envs+=("$1"); shift; done
  shift
  (cd / && exec env "${envs[@]}" "$game" "$@") >"$scratch/out" 2>"$scratch/err" &
  pid=$!
  win=$(timeout 10 xdotool search --sync --onlyvisible --name '^Huxlerama$' 2>/dev/null | head -n1)
  sleep 1  # the first picture
}
stop() {
  kill -TERM "$pid"
  wait "$pid"
  pid=""
}
lit() {
  awk -v v="$(import -window root -crop "$1" -format '%[fx:mean]' info: 2>/dev/null || echo 0)" \
    'BEGIN { exit !(v > 0.02) }'
}
# Without a window (none found), nothing: xwininfo would wait for a click.
size() { [ -n "$win" ] && xwininfo -id "$win" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'; }

# --- A window manager that died: nobody carries out a request for full screen, so the game
# fills the screen itself, and remembers the window's own size.
# A client that stays connected, so that the server does not reset (and forget the root
# window's properties) when the dead manager's connection, the last one, closes.
xprop -root -spy >/dev/null 2>&1 &
keeper=$!
sleep 0.3
"$dead_wm" >/dev/null || { echo "FAIL: the dead window manager's mark"; exit 1; }
check "the dead window manager's mark stays on the root window" \
  'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'

start -- --no-sound --window 960x720
xdotool windowfocus --sync "$win" key F11
sleep 0.8
check "after a window manager died, F11 fills the screen (got $(size))" '[ "$(size)" = 1280x1024 ]'
check "... with the picture drawn to its right edge" 'lit 40x400+1230+300'
stop
check "... and the window's own size is remembered" \
  'grep -qx "width = 960" "$settings" && grep -qx "height = 720" "$settings" &&
   grep -qx "fullscreen = true" "$settings"'
xprop -root -remove _NET_SUPPORTING_WM_CHECK
kill "$keeper"
keeper=""
rm -f "$settings"

# --- The smallest window: made smaller by another program, it takes 320 x 240 back, and no
# smaller size is remembered.
start -- --no-sound
xdotool windowsize "$win" 40 20
sleep 0.8
check "a window made 40 x 20 takes 320 x 240 back (got $(size))" '[ "$(size)" = 320x240 ]'
stop
check "... and 320 x 240 is remembered" \
  'grep -qx "width = 320" "$settings" && grep -qx "height = 240" "$settings"'
printf '[window]\nwidth = 40\nheight = 20\n' >"$settings"
start -- --no-sound
check "a settings file's 40 x 20 is named and not used (got $(size))" \
  'grep -q "window.width: outside 320 to" "$scratch/err" && [ "$(size)" = 960x720 ]'
stop
rm -f "$settings"

# --- F12: the screenshot's name on the picture's bottom left corner for a moment; then the
# picture as it was.
mkdir -p "$scratch/pictures"
start XDG_PICTURES_DIR="$scratch/pictures" -- --no-sound
corner=700x40+160+830
import -window root -crop "$corner" "$scratch/before.png"
xdotool windowfocus --sync "$win" key F12
sleep 0.4
import -window root -crop "$corner" "$scratch/during.png"
sleep 3
import -window root -crop "$corner" "$scratch/after.png"
stop
differ() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" != 0 ]; }
check "F12 writes the screenshot" '[ -n "$(ls "$scratch/pictures")" ]'
check "... and its name shows on the picture" 'differ "$scratch/before.png" "$scratch/during.png"'
check "... for a moment only" '! differ "$scratch/before.png" "$scratch/after.png"'

# --- No sound device: one line says so, and the game plays on; without sound asked for, or
# with the game's data, nothing.
start SDL_AUDIODRIVER=none-such -- 
check "no sound device: one line says so" \
  '[ "$(wc -l <"$scratch/err")" -eq 1 ] && grep -q "no sound device could be opened" "$scratch/err"'
check "... and the game plays on" 'kill -0 "$pid" && lit 320x200+480+412'
stop
start SDL_AUDIODRIVER=none-such -- --no-sound
check "--no-sound, the game's own data folder: nothing on standard error" '[ ! -s "$scratch/err" ]' ||
  cat "$scratch/err" >&2
stop

# --- A data folder that holds none of the game's files: one line naming it, and the game
# starts (a black window, as the program would show).
mkdir -p "$scratch/empty"
start -- --no-sound --data "$scratch/empty"
check "an empty data folder is named in one line" \
  '[ "$(wc -l <"$scratch/err")" -eq 1 ] && grep -q "data folder $scratch/empty holds none" "$scratch/err"'
check "... and the game starts" '[ -n "$win" ] && kill -0 "$pid"'
stop

exit $fail
