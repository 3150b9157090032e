#!/usr/bin/env bash
# What the real game costs on a desktop, side by side with the floor a plain SDL2 program sets
# (bench/floor_present.cpp), each in a 960 x 720 window on a display server of its own (Xvfb):
#   - the share of one core the program uses over SECONDS (client CPU, from /proc), for the game
#     standing in room 1, the game walking (Right and Left tapped by turns, 40 ms apart), the floor
#     changing a box the size of the standing figures (18 x 21), of the walking ones (124 x 34),
#     and the whole picture; the game's figures as ratios to the floors;
#   - the peak memory (VmHWM) of the game and of the floor;
#   - the time from the start to the first picture that is not black (read back with XGetImage);
#   - huxsim's emulated seconds per second on the winning script.
# Each figure is the median of REPS runs (5 unless told; SECONDS is 30 unless told).
#   bench/cpu.sh [SECONDS] [--reps REPS] [--before REV]
# --before REV also builds the game as it was at the git revision REV (in build-before/) and
# measures it standing in room 1 in the same run, for a before-and-after on the same machine state.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/ensure-packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "xvfb:a display server without a screen" \
  "xdotool:types the keys into the game's window" "xauth:lets Xvfb start" \
  "libx11-dev:reads the screen back to see the first picture"

seconds=30 reps=5 before=""
while [ $# -gt 0 ]; do
  case "$1" in
    --reps) reps=$2; shift 2 ;;
    --before) before=$2; shift 2 ;;
    -h | --help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) seconds=$1; shift ;;
  esac
done

cmake --preset default >/dev/null
cmake --build build -j4 --target huxlerama huxsim floor_present first_picture >/dev/null
root=$PWD
game=$root/build/huxlerama
data=$root/build/data
floor=$root/build/bench/floor_present
first=$root/build/bench/first_picture

if [ -n "$before" ]; then
  rev=$(git rev-parse --verify "$before^{commit}")
  old=$root/build-before/${rev:0:12}
  if [ ! -x "$old/build/huxlerama" ]; then
    rm -rf "$old"
    mkdir -p "$old/src"
    git archive "$rev" | tar -x -C "$old/src"
    cmake -S "$old/src" -B "$old/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$old/build" -j4 --target huxlerama >/dev/null
  fi
fi

# Everything started in the background, ended on the way out however the script ends.
pids=()
stop() {
  local p
  for p in "$@"; do
    kill "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
}
trap 'stop "${pids[@]}"' EXIT

# Starts a display server of its own with a black empty screen; sets DISPLAY and xvfb.
start_xvfb() {
  local dir number
  dir=$(mktemp -d)
  mkfifo "$dir/display"
  # -noreset, as in the tests: a game connecting as another client leaves is not dropped.
  Xvfb -displayfd 3 -noreset -br -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" \
    >/dev/null 2>&1 &
  xvfb=$!
  pids+=("$xvfb")
  read -r -t 20 number <"$dir/display"
  rm -rf "$dir"
  export DISPLAY=:$number
}

# The nanoseconds on a core of all the threads of process $1 so far: finer than /proc/PID/stat's
# hundredths, which would make a floor of half a per cent a count of a few ticks.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { printf "%d\n", n }'; }
# The share of one core process $1 uses over the next $seconds, in per cent.
measure() {
  local b a s e
  b=$(cpu_ns "$1")
  s=$(date +%s.%N)
  sleep "$seconds"
  a=$(cpu_ns "$1")
  e=$(date +%s.%N)
  awk -v a="$a" -v b="$b" -v s="$s" -v e="$e" 'BEGIN { printf "%.3f\n", 100 * (a - b) / 1e9 / (e - s) }'
}
peak_kb() { awk '/^VmHWM:/ {print $2}' "/proc/$1/status"; }

# Starts the game at $1 (its data beside it in $2) and takes it past the three intro pictures.
start_game() {
  (cd "$2" && exec "$1") >/dev/null 2>&1 &
  proc=$!
  pids+=("$proc")
  sleep 2
  for _ in 1 2 3; do
    xdotool search --sync --name Huxlerama windowfocus --sync key space >/dev/null 2>&1 || true
    sleep 1
  done
  sleep 2
}

# One run of one case: sets got_cpu and got_peak (kB).
run_case() {
  local kind=$1 keys
  start_xvfb
  case "$kind" in
    standing) start_game "$game" "$data" ;;
    before) start_game "$old/build/huxlerama" "$old/build/data" ;;
    walking)
      start_game "$game" "$data"
      keys=$(for _ in $(seq $((seconds * 25 / 2 + 100))); do printf 'Right Left '; done)
      # shellcheck disable=SC2086
      xdotool key --delay 40 $keys >/dev/null 2>&1 &
      pids+=("$!")
      sleep 1
      ;;
    box-*)
      local size=${kind#box-}
      "$floor" box "${size%x*}" "${size#*x}" >/dev/null 2>&1 &
      proc=$!
      pids+=("$proc")
      sleep 2
      ;;
    full)
      "$floor" full >/dev/null 2>&1 &
      proc=$!
      pids+=("$proc")
      sleep 2
      ;;
  esac
  got_cpu=$(measure "$proc")
  got_peak=$(peak_kb "$proc")
  stop "${pids[@]:1}"
  stop "$xvfb"
  pids=()
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

cases=(standing walking box-18x21 box-124x34 full)
[ -n "$before" ] && cases+=(before)
declare -A cpu peak
for kind in "${cases[@]}"; do
  cpus=() peaks=()
  for _ in $(seq "$reps"); do
    run_case "$kind"
    cpus+=("$got_cpu")
    peaks+=("$got_peak")
  done
  cpu[$kind]=$(printf '%s\n' "${cpus[@]}" | median)
  peak[$kind]=$(printf '%s\n' "${peaks[@]}" | median)
done

# The first picture, from the start of the process.
first_of() {
  local ts=() t
  for _ in $(seq "$reps"); do
    start_xvfb
    t=$("$@")
    stop "$xvfb"
    pids=()
    ts+=("$t")
  done
  printf '%s\n' "${ts[@]}" | median
}
first_game=$(cd "$data" && first_of "$first" "$game")
first_floor=$(first_of "$first" "$floor" box 18 21)

# huxsim on the winning script, timed over whole runs.
huxsim_rate=$(bench/huxsim_rate.sh "$root/build" tests/scenario/win.script $((reps < 5 ? 5 : reps)) |
  sed -n 's/.*median \([0-9]*\) .*/\1/p')

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
echo "Over ${seconds} s, median of ${reps} run(s), client CPU in % of one core:"
printf '  game standing in room 1   %6.2f %%  (%s x the 18 x 21 box floor)\n' \
  "${cpu[standing]}" "$(ratio "${cpu[standing]}" "${cpu[box-18x21]}")"
printf '  game walking              %6.2f %%  (%s x the 124 x 34 box floor)\n' \
  "${cpu[walking]}" "$(ratio "${cpu[walking]}" "${cpu[box-124x34]}")"
printf '  floor, 18 x 21 box        %6.2f %%\n' "${cpu[box-18x21]}"
printf '  floor, 124 x 34 box       %6.2f %%\n' "${cpu[box-124x34]}"
printf '  floor, whole picture      %6.2f %%\n' "${cpu[full]}"
if [ -n "$before" ]; then
  printf '  game at %s standing %6.2f %%  (now %s x that)\n' "${rev:0:12}" "${cpu[before]}" \
    "$(ratio "${cpu[standing]}" "${cpu[before]}")"
fi
echo "Peak memory (VmHWM): game $(mb "${peak[standing]}") MB standing, $(mb "${peak[walking]}") MB walking; floor $(mb "${peak[box-18x21]}") MB"
echo "First non-black picture: game ${first_game} s, floor ${first_floor} s ($(ratio "$first_game" "$first_floor") x)"
echo "huxsim on the winning script: ${huxsim_rate} emulated seconds a second"
