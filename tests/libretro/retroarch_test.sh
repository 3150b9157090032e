#!/usr/bin/env bash
# The core in Debian's RetroArch, as a player starts it with no content, under a display server
# of its own: the frame RetroArch shows after N frames is the picture huxsim shows at the same
# emulated moment, pixel for pixel; and so it is with RetroArch's rewind and run-ahead on, which
# save and load a state every frame (found in the core's info file, without which RetroArch
# offers neither).
# Usage: retroarch_test.sh CORE INFO HUXSIM DATA WITH_XVFB
set -euo pipefail
core=$1 info=$2 huxsim=$3 data=$4 with_xvfb=$5
command -v retroarch >/dev/null || { echo "SKIP: retroarch is not installed"; exit 77; }
command -v dbus-run-session >/dev/null || { echo "SKIP: dbus-run-session is not installed"; exit 77; }

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/home" "$dir/runtime"
chmod 700 "$dir/runtime"
# The settings both RetroArch tests share.
# shellcheck source=tests/libretro/retroarch_config.sh
. "$(dirname "$0")/retroarch_config.sh"
retroarch_config "$dir" >"$dir/test.cfg"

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

mkdir -p "$dir/cores" "$dir/info"
cp "$core" "$dir/cores/"
cp "$info" "$dir/info/"
cat "$dir/test.cfg" - >"$dir/ahead.cfg" <<CFG
libretro_directory = "$dir/cores"
libretro_info_path = "$dir/info"
rewind_enable = "true"
run_ahead_enabled = "true"
run_ahead_frames = "2"
run_ahead_secondary_instance = "false"
CFG
HOME=$dir/home XDG_RUNTIME_DIR=$dir/runtime "$with_xvfb" dbus-run-session -- \
  retroarch -v -L "$dir/cores/$(basename "$core")" --appendconfig "$dir/ahead.cfg" \
  --max-frames $frames --max-frames-ss --max-frames-ss-path "$dir/ahead.png" >"$dir/ahead.log" 2>&1 ||
  { echo "FAIL: retroarch with rewind and run-ahead ended with $?"; cat "$dir/ahead.log"; exit 1; }
if grep -i 'unavailable' "$dir/ahead.log"; then
  echo "FAIL: RetroArch offers no rewind or run-ahead for the core"
  status=1
fi
differ=$(compare -metric AE "$dir/ahead.png" "$dir/huxsim.png" null: 2>&1) || true
[ "$differ" = 0 ] ||
  { echo "FAIL: with rewind and run-ahead the picture differs from huxsim's in $differ pixels"; status=1; }
[ $status -eq 0 ] && echo "PASS: RetroArch shows huxsim's title after $frames frames, also running ahead"
exit $status
