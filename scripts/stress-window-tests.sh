#!/usr/bin/env bash
# The tests that start the game against a display server of their own (the window's, the demos'
# and the packages'), each run again and again on two cores beside a busy loop, as on a small CI
# machine under load: a start that fails only now and then shows up here. Run by hand, not in
# the suite: 50 runs take well over an hour.
#   scripts/stress-window-tests.sh [RUNS] [BUILD_DIR]   (50 and build/ unless told)
#   CORES=2,3 ...      the two cores to run on (0,1 unless told); two copies of the script on
#                      other cores share out the runs
#   TESTS=REGEX ...    other tests (a ctest -R expression)
# The build must be configured and built with the desktop game. Writes ctest's output to
# BUILD_DIR/stress-window-tests.log and ends non-zero when any run failed.
set -euo pipefail
runs=${1:-50}
build=$(realpath "${2:-build}")
cores=${CORES:-0,1}
log=$build/stress-window-tests.log
[ -f "$build/CTestTestfile.cmake" ] || { echo "no build in $build" >&2; exit 1; }
# Unless told: every test whose command names with-xvfb.sh, and the packages' tests, which start
# the installed game under it.
tests=${TESTS:-$(ctest --test-dir "$build" --show-only=json-v1 | python3 -c '
import json, re, sys
names = [t["name"] for t in json.load(sys.stdin)["tests"]
         if any("with-xvfb.sh" in a for a in t.get("command", []))
         or t["name"] in ("install.layout", "install.deb")]
print("^(" + "|".join(re.escape(n) for n in names) + ")$")')}

taskset -c "$cores" bash -c 'while :; do :; done' &
busy=$!
trap 'kill "$busy"' EXIT

count=$(ctest --test-dir "$build" -N -R "$tests" | sed -n 's/^Total Tests: //p')
echo "$count tests, $runs runs each, on cores $cores beside a busy loop (log: $log)"
start=$(date +%s)
status=0
taskset -c "$cores" ctest --test-dir "$build" -R "$tests" -j2 --repeat "until-fail:$runs" \
  --output-on-failure >"$log" 2>&1 || status=$?
seconds=$(($(date +%s) - start))

passed=$(grep -c 'Test *#[0-9]*: .* Passed' "$log" || true)
failed=$(grep -c 'Test *#[0-9]*: .*\*\*\*' "$log" || true)
echo "$passed runs passed, $failed failed, in $seconds s"
grep 'Test *#[0-9]*: .*\*\*\*' "$log" || true
exit "$status"
