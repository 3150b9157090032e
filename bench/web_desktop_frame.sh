#!/usr/bin/env bash
# Run by bench/web.sh under its own Xvfb: the desktop game past the intro into room 1, then the
# CPU time of its main thread over SECONDS, printed as milliseconds per frame at the game's
# 35.04 frames a second.   bench/web_desktop_frame.sh GAME DATA SECONDS
set -euo pipefail
game_bin=$1 data=$2 seconds=$3
(cd "$data" && exec "$game_bin") >/dev/null 2>&1 &
game=$!
trap 'kill "$game" 2>/dev/null || true' EXIT
sleep 2
for _ in 1 2 3; do
  xdotool search --sync --name Huxlerama windowfocus --sync key space >/dev/null 2>&1 || true
  sleep 1
done
sleep 1
ticks=$(getconf CLK_TCK)
# The main thread alone, as the page's figure is its main thread's.
cpu() { awk '{print $14 + $15}' "/proc/$game/task/$game/stat"; }
before=$(cpu)
start=$(date +%s.%N)
sleep "$seconds"
after=$(cpu)
end=$(date +%s.%N)
awk -v a="$after" -v b="$before" -v t="$ticks" -v s="$start" -v e="$end" \
  'BEGIN { printf "%.3f\n", 1000 * (a - b) / t / ((e - s) * 35.04) }'
