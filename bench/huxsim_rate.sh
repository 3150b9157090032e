#!/usr/bin/env bash
# Emulated seconds a second of huxsim playing a script to its end, timed over whole runs.
#   bench/huxsim_rate.sh [BUILD_DIR] [SCRIPT] [RUNS]
# Defaults: build, the winning script, 20 runs. Prints the best and the median rate.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
script=${2:-$root/tests/scenario/win.script}
runs=${3:-20}
sim=$build/tools/huxsim/huxsim
[ -x "$sim" ] || { echo "no huxsim in $build" >&2; exit 2; }

emulated_ms=$("$sim" --data "$build/data" --script "$script" --random 0 --state - 2>/dev/null |
  sed -n 's/.*"timeMs":\([0-9.]*\).*/\1/p' | tail -1)
[ -n "$emulated_ms" ] || { echo "huxsim gave no time" >&2; exit 1; }

rates=()
for _ in $(seq "$runs"); do
  start=$(date +%s%N)
  "$sim" --data "$build/data" --script "$script" --random 0 >/dev/null 2>&1
  end=$(date +%s%N)
  rates+=("$(awk -v e="$emulated_ms" -v w="$((end - start))" 'BEGIN { printf "%.0f", e * 1e6 / w }')")
done
sorted=$(printf '%s\n' "${rates[@]}" | sort -n)
best=$(tail -1 <<<"$sorted")
median=$(sed -n "$(((runs + 1) / 2))p" <<<"$sorted")
echo "huxsim on $(basename "$script"): $(awk -v e="$emulated_ms" 'BEGIN { printf "%.1f", e / 1000 }') emulated s;" \
  "best $best, median $median emulated s a second over $runs runs"
