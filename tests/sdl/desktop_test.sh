#!/usr/bin/env bash
# The game as a player starts it, under its own Xvfb without a window manager: the command line,
# the data folder found from real folders on disk, the settings file, the screenshot key,
# Alt+Enter, a pause by its key and by focus loss, keys of one's own, the window's icon, the
# exit codes of signals and of a window destroyed by another program.
#   desktop_test.sh HUXLERAMA DATA_DIR WITH_XVFB
set -uo pipefail
game=$1 data=$2 with_xvfb=$3

if [ -z "${DISPLAY:-}" ]; then
  # The command line first: help, version and usage need no display.
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  fail=0
  check() { if ! eval "$2"; then echo "FAIL: $1" >&2; fail=1; fi; }
  out=$(XDG_CONFIG_HOME=$scratch "$game" --help); rc=$?
  check "--help exits 0" '[ $rc -eq 0 ]'
  check "--help shows the usage" '[[ $out == *"Usage: huxlerama"*"--data DIR"*"--clock"* ]]'
  out=$("$game" --version); rc=$?
  check "--version" '[ $rc -eq 0 ] && [ "$out" = "huxlerama 1.0.0" ]'
  check "--help writes no settings" '[ ! -e "$scratch/huxlerama" ]'
  for bad in "--bogus" "--window 12" "--window 0x5" "--scale blurry" "--clock 25:00:00.00" \
    "--data" "extra"; do
    # shellcheck disable=SC2086
    err=$("$game" $bad 2>&1 >/dev/null); rc=$?
    check "$bad exits 64 (got $rc)" '[ $rc -eq 64 ]'
    check "$bad: one line, then the usage" \
      '[[ $(head -n1 <<<"$err") == huxlerama:* ]] && [[ $(sed -n 2,3p <<<"$err") == *"Usage:"* ]]'
  done
  [ $fail -eq 0 ] || exit 1
  exec "$with_xvfb" "$0" "$@"
fi

scratch=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$scratch"' EXIT
set -m  # a job of its own, so that the shell leaves its SIGINT alone
fail=0
check() { if ! eval "$2"; then echo "FAIL: $1" >&2; fail=1; fi; }
export XDG_CONFIG_HOME=$scratch/config HOME=$scratch SDL_AUDIODRIVER=dummy

# start [ENV=VALUE...] -- ARGS...: the game in the background, from the root folder, until its
# window is up; the window's id in $win.
start() {
  local envs=()
  while [ "$1" != "--" ]; do envs+=("$1"); shift; done
  shift
  (cd / && exec env "${envs[@]}" "$game_under_test" "$@") >"$scratch/out" 2>"$scratch/err" &
  pid=$!
  win=$(timeout 10 xdotool search --sync --onlyvisible --name '^Huxlerama$' 2>/dev/null | head -n1)
  sleep 1  # the first picture
}
# Ends the game with a signal and gives its exit code.
stop() {
  kill "-${1:-TERM}" "$pid"
  wait "$pid"
  local rc=$?
  pid=""
  return $rc
}
# The share of the screen's brightness over (W x H at X, Y), 0 for black.
brightness() {
  import -window root -crop "$1" -format '%[fx:mean]' info: 2>/dev/null || echo 0
}
lit() { awk -v v="$(brightness "$1")" 'BEGIN { exit !(v > 0.02) }'; }

# --- The data folder: a copy of the game's data, and one whose title picture is missing (the
# screen stays black), so that the window shows which folder was read.
mkdir -p "$scratch/full" "$scratch/dark" "$scratch/built/data" "$scratch/lone" \
  "$scratch/prefix/libexec/huxlerama" "$scratch/prefix/share/huxlerama"
cp "$data"/* "$scratch/full/"
cp "$data"/* "$scratch/dark/" && rm "$scratch/dark/huxhob.kyn"
cp "$game" "$scratch/built/huxlerama" && cp "$data"/* "$scratch/built/data/"
cp "$game" "$scratch/lone/huxlerama"
cp "$game" "$scratch/prefix/libexec/huxlerama/huxlerama" && cp "$data"/* "$scratch/prefix/share/huxlerama/"
centre=320x200+480+412

game_under_test=$scratch/built/huxlerama
start -- --no-sound
check "beside the program in the build tree: the title shows" 'lit $centre'
check "the window has the game's icon" 'xprop -id "$win" _NET_WM_ICON | head -c 200 | grep -q "Icon (32 x 32)"'
stop
start HUXLERAMA_DATA="$scratch/dark" -- --no-sound
check "HUXLERAMA_DATA comes before the folder beside the program" '! lit $centre'
stop
start HUXLERAMA_DATA="$scratch/dark" -- --no-sound --data "$scratch/full"
check "--data comes before HUXLERAMA_DATA" 'lit $centre'
stop
mkdir -p "$scratch/config/huxlerama"
printf '[play]\ndata = "%s"\n' "$scratch/dark" >"$scratch/config/huxlerama/settings.toml"
start -- --no-sound
check "the settings' data comes before the folder beside the program" '! lit $centre'
stop
rm "$scratch/config/huxlerama/settings.toml"
game_under_test=$scratch/prefix/libexec/huxlerama/huxlerama
start -- --no-sound
check "installed: the share folder beside libexec" 'lit $centre'
stop
game_under_test=$scratch/lone/huxlerama
(cd "$scratch/dark" && exec "$game_under_test" --no-sound) >"$scratch/out" 2>&1 &
pid=$!
win=$(timeout 10 xdotool search --sync --onlyvisible --name '^Huxlerama$' | head -n1)
sleep 1
check "nothing else: the current folder" '! lit $centre'
stop
"$game_under_test" --data "$scratch/nowhere" 2>"$scratch/err"
rc=$?
check "a --data that is no folder: exit 1 and one line (got $rc)" \
  '[ $rc -eq 1 ] && [ "$(wc -l <"$scratch/err")" -eq 1 ] && grep -q "nowhere (from --data)" "$scratch/err"'

# --- The settings file: written on first run; a bad value named and the game still starts; the
# window's size and full screen remembered, the player's own lines kept.
game_under_test=$game
start -- --no-sound
settings=$scratch/config/huxlerama/settings.toml
check "first run writes the settings" 'grep -q "^pause = \[\"Pause\", \"Escape\"\]" "$settings"'
stop
printf '# mine\n[window]\nwidth = "wide"  # a note\n[sound]\nvolume = 40\n' >"$settings"
start -- --no-sound
check "a bad value: one line naming file, line and key" \
  'grep -qx "huxlerama: $settings:3: window.width: not a whole number; the default is used" "$scratch/err"'
check "... and the game starts with the default" '[ -n "$win" ] && xwininfo -id "$win" | grep -q "Width: 960"'
xdotool windowsize --sync "$win" 800 600
sleep 0.3
stop TERM
check "the window's size is remembered, the rest kept" \
  '[ "$(cat "$settings")" = "$(printf "# mine\n[window]\nheight = 600\nfullscreen = false\nwidth = 800  # a note\n[sound]\nvolume = 40")" ]'
# An inline table, through a link into the player's dotfiles: changed where it stands, the link
# kept, and the next start reads every line.
printf 'window = { width = 1024, height = 768 }\n[keys]\ninsert = ["z"]\n' >"$scratch/dotfiles.toml"
chmod 600 "$scratch/dotfiles.toml"
rm "$settings"
ln -s ../../dotfiles.toml "$settings"
start -- --no-sound
xdotool windowsize --sync "$win" 800 600
sleep 0.3
stop TERM
check "an inline window table is remembered in place, through the link, mode kept" \
  '[ -L "$settings" ] && [ "$(stat -c %a "$scratch/dotfiles.toml")" = 600 ] &&
   [ "$(cat "$settings")" = "$(printf "window = { width = 800, height = 600, fullscreen = false }\n[keys]\ninsert = [\"z\"]")" ]'
start -- --no-sound
check "... and read back whole at the next start" '[ ! -s "$scratch/err" ]'
stop
rm "$settings"

# --- Alt+Enter with no window manager: the window itself fills the screen, and the picture is
# drawn for that size; again, and it is back.
start -- --no-sound --window 960x720
xdotool windowfocus --sync "$win" key --clearmodifiers alt+Return
sleep 0.8
geometry=$(xwininfo -id "$win")
check "full screen fills the screen" \
  'grep -q "Width: 1280" <<<"$geometry" && grep -q "Height: 1024" <<<"$geometry"'
check "... with the picture drawn to its right edge" 'lit 40x400+1230+300'
check "... and the bars above and below black" '! lit 1280x30+0+0'
xdotool key --clearmodifiers alt+Return
sleep 0.8
check "and back to the window" 'xwininfo -id "$win" | grep -q "Width: 960"'
# F12: the picture as a PNG of its own size, and a line saying where.
mkdir -p "$scratch/pictures"
stop
start XDG_PICTURES_DIR="$scratch/pictures" -- --no-sound
xdotool windowfocus --sync "$win" key F12
sleep 0.5
shot=$(ls "$scratch/pictures"/huxlerama-*.png 2>/dev/null | head -n1)
check "the screenshot is named by the time" '[[ $(basename "$shot") =~ ^huxlerama-[0-9]{8}-[0-9]{6}\.png$ ]]'
check "... and is the 320 x 200 picture" '[ "$(identify -format "%wx%h" "$shot")" = 320x200 ]'
check "... and one line says where" 'grep -qx "Screenshot saved to $shot" "$scratch/out"'

# --- A pause of 10 s: the clock stands, so a demo played across it ends in the very state it
# ends in without one; the picture is dimmed meanwhile.
stop
printf '%s\n' "clock 12:00:00.00" "800 tap space" "1600 tap space" "2400 tap space" \
  "3500 press right" "6500 release right" "7000 tap insert" "9000 end" >"$scratch/walk.demo"
(cd / && exec "$game" --no-sound --play "$scratch/walk.demo" --state "$scratch/plain.json") \
  >/dev/null 2>&1
rc=$?
check "the demo without a pause plays to its end (got $rc)" '[ $rc -eq 0 ] && [ -s "$scratch/plain.json" ]'
began=$(date +%s.%N)
start -- --no-sound --play "$scratch/walk.demo" --state "$scratch/paused.json"
sleep 3
before=$(brightness 960x600+160+212)
xdotool windowfocus --sync "$win" key Pause
sleep 1
during=$(brightness 960x600+160+212)
sleep 9
xdotool key Pause
wait "$pid"
rc=$?
pid=""
took=$(awk -v a="$began" -v b="$(date +%s.%N)" 'BEGIN { print b - a }')
check "the paused demo plays to its end (got $rc)" '[ $rc -eq 0 ]'
check "... 10 s later than without the pause (took $took s)" 'awk -v t="$took" "BEGIN { exit !(t >= 18.5) }"'
check "... to the same state" 'cmp -s "$scratch/plain.json" "$scratch/paused.json"'
check "the paused picture is dimmed ($before, then $during)" \
  'awk -v a="$before" -v b="$during" "BEGIN { exit !(a > 0.02 && b < a * 0.6) }"'
start XDG_PICTURES_DIR="$scratch/pictures" -- --no-sound

# --- Keys of one's own: z stands for Insert, F9 takes the screenshot; the Insert key itself is
# still Insert. What the game was given is what it recorded: the window's own keys (the pause
# keys, the screenshot key) never reach it.
stop
printf '[keys]\ninsert = ["z"]\nscreenshot = ["F9"]\n' >"$scratch/keys.toml"
rm -f "$scratch/pictures"/*
start XDG_PICTURES_DIR="$scratch/pictures" -- --no-sound --settings "$scratch/keys.toml" \
  --record "$scratch/keys.demo"
xdotool windowfocus --sync "$win" key z key Pause key Pause key F9 key Insert key Escape key Escape
sleep 0.5
# Without a window manager the keyboard's focus goes where it is put: on the root window the
# game's window has lost it, and the game pauses.
lively=$(brightness 960x600+160+212)
xdotool windowfocus "$(xwininfo -root | awk '/Window id:/ { print $4 }')"
sleep 0.5
unfocused=$(brightness 960x600+160+212)
xdotool windowfocus --sync "$win"
sleep 0.5
refocused=$(brightness 960x600+160+212)
stop
check "the game's keys as bound, and none of the window's" \
  '[ "$(grep -E "press|release" "$scratch/keys.demo" | cut -d" " -f2- | tr "\n" ,)" = \
     "press insert,release insert,press insert,release insert," ]'
# Started without --clock, the PC's clock is the desktop's, as a PC's is at power-on.
clock=$(sed -n 's/^clock //p' "$scratch/keys.demo")
off=$(( $(date +%s) - $(date -d "${clock%.*}" +%s 2>/dev/null || echo 0) ))
check "the game starts at the desktop's time of day (clock $clock)" \
  '[ ${off#-} -lt 120 ] || [ ${off#-} -gt 86280 ]'
check "the bound screenshot key" '[ "$(ls "$scratch/pictures" | wc -l)" -eq 1 ]'
check "losing the focus pauses, regaining it goes on ($lively, $unfocused, $refocused)" \
  'awk -v a="$lively" -v b="$unfocused" -v c="$refocused" \
     "BEGIN { exit !(a > 0.02 && b < a * 0.6 && c == a) }"'
start -- --no-sound

# --- No OpenGL on the window-surface path: no driver mapped, no driver threads.
check "no GL driver mapped" '! grep -qiE "swrast|llvmpipe|libGLX|dri" /proc/$pid/maps'
check "no threads beyond the audio device's" '[ "$(ls /proc/$pid/task | wc -l)" -le 2 ]'

# --- Ends: Ctrl+C 130, SIGTERM 143, a window destroyed by someone else 0 without Xlib's errors.
stop INT
rc=$?
check "SIGINT exits 130 (got $rc)" '[ $rc -eq 130 ]'
start -- --no-sound
stop TERM
rc=$?
check "SIGTERM exits 143 (got $rc)" '[ $rc -eq 143 ]'
for how in windowclose windowkill; do
  start -- --no-sound
  xdotool "$how" "$win"
  timeout 5 tail --pid="$pid" -f /dev/null
  wait "$pid"
  rc=$?
  pid=""
  check "xdotool $how: exit 0 (got $rc)" '[ $rc -eq 0 ]'
  check "xdotool $how: nothing on standard error" '[ ! -s "$scratch/err" ]' || cat "$scratch/err" >&2
done

exit $fail
