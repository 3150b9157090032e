#!/usr/bin/env bash
# How much of one core the real game uses while a player stands in room 1: the game runs in a
# window of the default size under Xvfb, is taken past the three intro pictures with the space
# key, and is measured for 30 seconds from /proc. Prints the share of one core.
#   bench/cpu.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/ensure-packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "xvfb:a display server without a screen" \
  "xdotool:types the keys into the game's window" "xauth:lets Xvfb start"
seconds=${1:-30}

cmake --preset default >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target huxlerama >/dev/null

display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
game=""
cleanup() {
  [ -n "$game" ] && kill "$game" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY=$display
for _ in $(seq 100); do [ -S "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done

(cd build/data && exec ../huxlerama) >/dev/null 2>&1 &
game=$!
sleep 2
for _ in 1 2 3; do
  xdotool search --sync --name Huxlerama windowfocus --sync key space >/dev/null 2>&1 || true
  sleep 1
done
sleep 2

ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$game/stat"; }
before=$(cpu)
start=$(date +%s.%N)
sleep "$seconds"
after=$(cpu)
end=$(date +%s.%N)
awk -v a="$after" -v b="$before" -v t="$ticks" -v s="$start" -v e="$end" \
  'BEGIN { printf "huxlerama used %.1f %% of one core over %.1f s in room 1\n", 100 * (a - b) / t / (e - s), e - s }'
