#!/usr/bin/env bash
# What the real game costs on a desktop, side by side with the floor a plain SDL2 program sets
# (bench/floor_present.cpp), each in a 960 x 720 window on a display server of its own (Xvfb):
#   - the share of one core the program uses over SECONDS (client CPU, all its threads, from
#     /proc) and its wake-ups a second (voluntary context switches), for the game standing in
#     room 1 and walking there (Right and Left tapped by turns, 40 ms apart), beside the floor
#     changing a box the size of the standing figures (18 x 21) and of the walking ones
#     (124 x 34), with their ratios; and the floor changing the whole picture;
#   - the peak memory (VmHWM) of the game and of the floor;
#   - the time from the start to the first picture that is not black (read back with XGetImage),
#     the median of STARTS fresh starts (9 unless told);
#   - huxsim's emulated seconds per second on the winning script.
# The game runs at the clock 12:00:00.00, at which no train comes in room 1 for the first 50
# seconds; huxsim plays each case first and the script stops unless the hero is still in room 1
# with all his lives at its end. Each figure is the median of REPS runs (5 unless told; SECONDS
# is 20 unless told), the cases taken by turns within each round.
#   bench/cpu.sh [SECONDS] [--reps REPS] [--starts STARTS] [--before REV]
# --before REV also builds the game as it was at the git revision REV (in build-before/) and
# measures it in every case of the game's in the same rounds, for a before-and-after on the same
# machine state.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/ensure-packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "xvfb:a display server without a screen" \
  "xdotool:types the keys into the game's window" "xauth:lets Xvfb start" \
  "libx11-dev:reads the screen back to see the first picture"

seconds=20 reps=5 starts=9 before=""
while [ $# -gt 0 ]; do
  case "$1" in
    --reps) reps=$2; shift 2 ;;
    --starts) starts=$2; shift 2 ;;
    --before) before=$2; shift 2 ;;
    -h | --help) sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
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
sim=$root/build/tools/huxsim/huxsim

if [ -n "$before" ]; then
  rev=$(git rev-parse --verify "$before^{commit}")
  old=$root/build-before/${rev:0:12}
  if [ ! -x "$old/build/huxlerama" ]; then
    rm -rf "$old"
    mkdir -p "$old/src"
    git archive "$rev" | tar -x -C "$old/src"
    cmake -S "$old/src" -B "$old/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHUX_WEB=OFF \
      >/dev/null
  fi
  if [ ! -x "$old/build/tools/huxsim/huxsim" ] || [ ! -x "$old/build/huxlerama" ]; then
    cmake --build "$old/build" -j4 --target huxlerama huxsim >/dev/null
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
# Printed as a float: mawk's %d stops at 2^31 ns, which a program passes after 2.1 s of CPU.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { printf "%.0f\n", n }'; }
# The voluntary context switches of all the threads of process $1 so far: its wake-ups.
wakes() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ { n += $2 } END { printf "%.0f\n", n }'; }
# The share of one core process $1 uses over the next $seconds, in per cent, and its wake-ups a
# second: sets got_cpu and got_wakes.
measure() {
  local b a s e wb wa
  b=$(cpu_ns "$1")
  wb=$(wakes "$1")
  s=$(date +%s.%N)
  sleep "$seconds"
  a=$(cpu_ns "$1")
  wa=$(wakes "$1")
  e=$(date +%s.%N)
  got_cpu=$(awk -v a="$a" -v b="$b" -v s="$s" -v e="$e" 'BEGIN { printf "%.3f\n", 100 * (a - b) / 1e9 / (e - s) }')
  got_wakes=$(awk -v a="$wa" -v b="$wb" -v s="$s" -v e="$e" 'BEGIN { printf "%.1f\n", (a - b) / (e - s) }')
}
peak_kb() { awk '/^VmHWM:/ {print $2}' "/proc/$1/status"; }

# Starts the game at $1 (its data beside it in $2) and takes it past the three intro pictures.
start_game() {
  (cd "$2" && exec "$1" --clock 12:00:00.00) >/dev/null 2>&1 &
  proc=$!
  pids+=("$proc")
  sleep 2
  for _ in 1 2 3; do
    xdotool search --sync --name Huxlerama windowfocus --sync key space >/dev/null 2>&1 || true
    sleep 1
  done
  sleep 2
}

# Right and Left tapped by turns, 40 ms apart, for the whole measurement and a little more.
walk_keys() { for _ in $(seq $((seconds * 25 / 2 + 100))); do printf 'Right Left '; done; }

# One run of one case: sets got_cpu, got_wakes and got_peak (kB).
run_case() {
  local kind=$1 keys
  start_xvfb
  case "$kind" in
    standing) start_game "$game" "$data" ;;
    before-standing) start_game "$old/build/huxlerama" "$old/build/data" ;;
    walking | before-walking)
      if [ "$kind" = walking ]; then
        start_game "$game" "$data"
      else
        start_game "$old/build/huxlerama" "$old/build/data"
      fi
      keys=$(walk_keys)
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
  measure "$proc"
  got_peak=$(peak_kb "$proc")
  stop "${pids[@]:1}"
  stop "$xvfb"
  pids=()
}

# The cases played first by huxsim on the same clock, as start_game and walk_keys time them
# (the three spaces at 2, 3 and 4 s, the measurement from 6 s, walking from 7 s): the hero must
# still be in room 1 with his five lives and no train must have sounded at the end.
check_room_one() {
  local script=$1 until=$(((6 + seconds + 2) * 1000)) state t
  {
    echo "2000 tap space"
    echo "3000 tap space"
    echo "4000 tap space"
    if [ "$2" = walking ]; then
      t=6000
      for key in $(walk_keys); do
        echo "$t tap ${key,,}"
        t=$((t + 40))
      done
    fi
  } >"$script"
  state=$("$sim" --data "$data" --script "$script" --clock 12:00:00.00 --until-ms "$until" --state -)
  if ! grep -q '"currentRoom":1,' <<<"$state" || ! grep -q '"tones":\[\]' <<<"$state" ||
    ! grep -q '"lives":5[,}]' <<<"$state"; then
    echo "bench/cpu.sh: at 12:00:00.00 the hero does not stay in room 1 for $seconds s $2" \
      "(a train comes at about 50 s: measure for less)" >&2
    exit 1
  fi
}
scratch=$(mktemp -d)
trap 'stop "${pids[@]}"; rm -rf "$scratch"' EXIT
for how in standing walking; do check_room_one "$scratch/$how.script" "$how"; done

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

cases=(standing box-18x21 walking box-124x34 full)
[ -n "$before" ] && cases+=(before-standing before-walking)
declare -A cpu wake peak cpus wakess peaks
for _ in $(seq "$reps"); do
  for kind in "${cases[@]}"; do
    run_case "$kind"
    cpus[$kind]+="$got_cpu "
    wakess[$kind]+="$got_wakes "
    peaks[$kind]+="$got_peak "
  done
done
for kind in "${cases[@]}"; do
  # shellcheck disable=SC2086
  cpu[$kind]=$(printf '%s\n' ${cpus[$kind]} | median)
  # shellcheck disable=SC2086
  wake[$kind]=$(printf '%s\n' ${wakess[$kind]} | median)
  # shellcheck disable=SC2086
  peak[$kind]=$(printf '%s\n' ${peaks[$kind]} | median)
done

# The first picture, from the start of the process; the programs started by turns.
firsts=("game:$game" "floor:$floor")
[ -n "$before" ] && firsts+=("before:$old/build/huxlerama")
declare -A firstpic starts_of
for _ in $(seq "$starts"); do
  for entry in "${firsts[@]}"; do
    name=${entry%%:*} program=${entry#*:}
    start_xvfb
    case "$name" in
      game) t=$(cd "$data" && "$first" "$program" --clock 12:00:00.00) ;;
      before) t=$(cd "$old/build/data" && "$first" "$program" --clock 12:00:00.00) ;;
      floor) t=$("$first" "$program" box 18 21) ;;
    esac
    stop "$xvfb"
    pids=()
    starts_of[$name]+="$t "
  done
done
for entry in "${firsts[@]}"; do
  name=${entry%%:*}
  # shellcheck disable=SC2086
  firstpic[$name]=$(printf '%s\n' ${starts_of[$name]} | median)
done

# huxsim on the winning script, timed over whole runs, the builds by turns.
rate_runs=$((reps < 5 ? 5 : reps))
rates_now="" rates_before=""
for _ in $(seq "$rate_runs"); do
  rates_now+="$(bench/huxsim_rate.sh "$root/build" tests/scenario/win.script 1 |
    sed -n 's/.*median \([0-9]*\) .*/\1/p') "
  if [ -n "$before" ]; then
    rates_before+="$(bench/huxsim_rate.sh "$old/build" tests/scenario/win.script 1 |
      sed -n 's/.*median \([0-9]*\) .*/\1/p') "
  fi
done
# shellcheck disable=SC2086
huxsim_rate=$(printf '%s\n' $rates_now | median)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b == 0) print "-"; else printf "%.2f", a / b }'; }
mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
echo "Over ${seconds} s, median of ${reps} round(s); CPU in % of one core, wake-ups a second:"
printf '  %-28s %8s %8s %7s   %8s %8s %7s\n' "" "game" "floor" "ratio" "wakes" "floor" "ratio"
row() {
  printf '  %-28s %6.2f %% %6.2f %% %6s x  %8.1f %8.1f %6s x\n' "$1" "${cpu[$2]}" "${cpu[$3]}" \
    "$(ratio "${cpu[$2]}" "${cpu[$3]}")" "${wake[$2]}" "${wake[$3]}" \
    "$(ratio "${wake[$2]}" "${wake[$3]}")"
}
row "standing in room 1 (18 x 21)" standing box-18x21
row "walking (124 x 34)" walking box-124x34
if [ -n "$before" ]; then
  row "at ${rev:0:12}: standing" before-standing box-18x21
  row "at ${rev:0:12}: walking" before-walking box-124x34
fi
printf '  %-28s %8s %6.2f %%           %8s %8.1f\n' "floor, whole picture" "" "${cpu[full]}" "" \
  "${wake[full]}"
echo "Peak memory (VmHWM): game $(mb "${peak[standing]}") MB standing, $(mb "${peak[walking]}") MB walking; floor $(mb "${peak[box-18x21]}") MB"
echo "First non-black picture (median of ${starts}): game ${firstpic[game]} s, floor ${firstpic[floor]} s ($(ratio "${firstpic[game]}" "${firstpic[floor]}") x)"
if [ -n "$before" ]; then
  echo "  at ${rev:0:12}: ${firstpic[before]} s ($(ratio "${firstpic[before]}" "${firstpic[floor]}") x the floor)"
fi
echo "huxsim on the winning script: ${huxsim_rate} emulated seconds a second (median of ${rate_runs})"
if [ -n "$before" ]; then
  # shellcheck disable=SC2086
  echo "  at ${rev:0:12}: $(printf '%s\n' $rates_before | median)"
fi
