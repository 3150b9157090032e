#!/usr/bin/env bash
# Fuzzes the two file decoders, the demo reader, the settings' reader and rewrite and the
# snapshot reader at the same time for SECONDS (default 60) each, from their committed seeds and
# dictionaries, under AddressSanitizer and
# UndefinedBehaviorSanitizer. A finding fails the run; its input is kept in fuzz-findings/.
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=$(nproc 2>/dev/null || echo 2)

cmake --preset fuzz >/dev/null
targets=(sprites picture demo settings snapshot)
cmake --build build-fuzz -j "$jobs" --target "${targets[@]/#/fuzz_}"

mkdir -p fuzz-findings
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pids=()
for target in "${targets[@]}"; do
  mkdir -p "$work/$target"
  # New inputs grow in a scratch corpus; the committed seeds are only read.
  build-fuzz/tests/fuzz/fuzz_$target -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 \
    -dict="tests/fuzz/$target.dict" -artifact_prefix="fuzz-findings/$target-" \
    -print_final_stats=1 "$work/$target" "tests/fuzz/corpus/$target" >"$work/$target.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then
    echo "fuzz_$target: no finding; $(grep -E 'stat::number_of_executed_units' "$work/$target.log" | awk '{print $2}') runs"
  else
    status=1
    echo "fuzz_$target: FOUND A PROBLEM; its input is in fuzz-findings/" >&2
    tail -40 "$work/$target.log" >&2
  fi
done
exit $status
