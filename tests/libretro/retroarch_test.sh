#!/usr/bin/env bash
# The core in Debian's RetroArch, as a player starts it with no content, under a display server
# of its own: the frame RetroArch shows after N frames is the picture huxsim shows at the same
# emulated moment, pixel for pixel.
# Usage: retroarch_test.sh CORE HUXSIM DATA WITH_XVFB
set -euo pipefail
core=$1 huxsim=$2 data=$3 with_xvfb=$4
command -v retroarch >/dev/null || { echo "SKIP: retroarch is not installed"; exit 77; }
command -v dbus-run-session >/dev/null || { echo "SKIP: dbus-run-session is not installed"; exit 77; }

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/home" "$dir/runtime"
chmod 700 "$dir/runtime"
# No menu, no sound card, no hotkey on the keys the game reads, and the screenshot taken from the
# core's own frame rather than from the window.
cat >"$dir/test.cfg" <<CFG
audio_driver = "null"
video_driver = "gl"
menu_driver = "null"
video_vsync = "false"
video_gpu_screenshot = "false"
pause_nonactive = "false"
config_save_on_exit = "false"
savestate_directory = "$dir"
savefile_directory = "$dir"
system_directory = "$dir"
screenshot_directory = "$dir"
CFG

status=0
# RetroArch 1.14's GameMode client aborts without a D-Bus session.
frames=120
HOME=$dir/home XDG_RUNTIME_DIR=$dir/runtime "$with_xvfb" dbus-run-session -- \
  retroarch -v -L "$core" --appendconfig "$dir/test.cfg" --max-frames $frames --max-frames-ss \
  --max-frames-ss-path "$dir/retroarch.png" >"$dir/retroarch.log" 2>&1 ||
  { echo "FAIL: retroarch ended with $?"; cat "$dir/retroarch.log"; exit 1; }
[ -f "$dir/retroarch.png" ] || { echo "FAIL: retroarch took no screenshot"; cat "$dir/retroarch.log"; exit 1; }
grep -q 'Huxlerama 1.0' "$dir/retroarch.log" ||
  { echo "FAIL: the core's title line is not in RetroArch's log"; status=1; }

# The title picture waits for the space key: any moment after it is shown is the same picture;
# this is the one after the 120th frame.
"$huxsim" --data "$data" --until-ms $(( (frames * 14368 + 1006) / 1007 )) --screen "$dir/huxsim.png" >/dev/null
differ=$(compare -metric AE "$dir/retroarch.png" "$dir/huxsim.png" null: 2>&1) || true
[ "$differ" = 0 ] || { echo "FAIL: RetroArch's picture differs from huxsim's in $differ pixels"; status=1; }
# And it is the title, not a black screen.
colours=$(identify -format '%k' "$dir/retroarch.png")
[ "$colours" -gt 16 ] || { echo "FAIL: RetroArch's picture has $colours colours only"; status=1; }
[ $status -eq 0 ] && echo "PASS: RetroArch shows huxsim's title after $frames frames"
exit $status
