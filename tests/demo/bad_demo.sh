#!/usr/bin/env bash
# A demo of another version, with a damaged line, missing or not a file is refused by the game
# and by huxsim with one line naming the file (and the line) and its exit code, and nothing else
# happens: no window, no text of the game's, no settings file; so is a state that cannot be
# written. huxsim's state on standard output is JSON alone.
#   bad_demo.sh HUXLERAMA HUXSIM DATA_DIR
set -euo pipefail
game=$1 huxsim=$2 data=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config SDL_AUDIODRIVER=dummy
failures=0

printf 'huxlerama-demo 1 0.1\nclock 12:00:00.00\n500 tap space\n900 end\n' >"$work/foreign.demo"
printf 'huxlerama-demo 1 1.0\nclock 12:00:00.00\n500 tap space\n700 prss right\n900 end\n' \
  >"$work/damaged.demo"
# Each case: the file, its exit code, and what the one line says after the program's name.
cases=(
  "foreign.demo|65|$work/foreign.demo:1: recorded by version 0.1 of the game, this is version 1.0"
  "damaged.demo|65|$work/damaged.demo:4: not press, release, tap, quit or end: prss"
)
for c in "${cases[@]}"; do
  IFS='|' read -r file code line <<<"$c"
  for program in game huxsim; do
    if [ $program = game ]; then
      cmd=("$game" --play "$work/$file") name=huxlerama
    else
      cmd=("$huxsim" --data "$data" --script "$work/$file") name=huxsim
    fi
    status=0
    "${cmd[@]}" >"$work/out" 2>"$work/err" || status=$?
    if [ "$status" -ne "$code" ] || [ -s "$work/out" ] || [ "$(cat "$work/err")" != "$name: $line" ]; then
      echo "FAILED: $name on $file ended with $status, wrote:"
      cat "$work/out" "$work/err"
      failures=$((failures + 1))
    fi
  done
done
# What is not a demo file at all is refused at once, before anything is read from it.
for file in "$work/none.demo" "$work" /dev/zero; do
  for program in game huxsim; do
    if [ $program = game ]; then cmd=("$game" --play "$file"); else
      cmd=("$huxsim" --data "$data" --script "$file"); fi
    status=0
    timeout 20 "${cmd[@]}" >"$work/out" 2>"$work/err" || status=$?
    [ "$status" -eq 66 ] && [ "$(wc -l <"$work/err")" -eq 1 ] && [ ! -s "$work/out" ] || {
      echo "FAILED: $program on $file ended with $status, wrote:"
      cat "$work/out" "$work/err"
      failures=$((failures + 1))
    }
  done
done
# A state that cannot be written is told before the game begins.
for program in game huxsim; do
  if [ $program = game ]; then cmd=("$game" --state "$work/no/such/state.json") code=74; else
    cmd=("$huxsim" --data "$data" --state "$work/no/such/state.json") code=73; fi
  status=0
  timeout 20 "${cmd[@]}" >"$work/out" 2>"$work/err" || status=$?
  [ "$status" -eq $code ] && [ "$(wc -l <"$work/err")" -eq 1 ] && [ ! -s "$work/out" ] || {
    echo "FAILED: $program with an unwritable state ended with $status, wrote:"
    cat "$work/out" "$work/err"
    failures=$((failures + 1))
  }
done
# huxsim's state on standard output is the state alone, though the game wrote its lines.
printf '1000 tap space\n2000 tap escape\n2500 tap y\n' >"$work/quit.script"
"$huxsim" --data "$data" --script "$work/quit.script" --state - >"$work/out"
[ "$(wc -l <"$work/out")" -eq 1 ] && [ "$(head -c 14 "$work/out")" = '{"timeMs":6000' ] &&
  grep -q '"textLines":\["Huxlerama' "$work/out" || {
  echo "FAILED: huxsim --state - wrote more than its state:"
  head -c 300 "$work/out"
  failures=$((failures + 1))
}
[ ! -e "$work/config" ] || { echo "FAILED: settings were written"; failures=$((failures + 1)); }
[ "$failures" -eq 0 ] && echo "every bad demo was refused in one line"
exit "$failures"
