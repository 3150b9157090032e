#!/usr/bin/env bash
# Damages one data file in every way a player's copy can be damaged and plays the game on it
# through huxsim. Each run must either play on to its end, or stop with the game's fatal line
# naming that file and exit code 1: never a signal, a sanitizer report or a hang.
#   bad_data.sh HUXSIM DATA_DIR FILE SCRIPT_DIR
#   bad_data.sh HUXSIM DATA_DIR --empty-folder SCRIPT_DIR
set -uo pipefail
huxsim=$1 data=$2 file=$3 scripts=$4

work=$(mktemp -d)
trap 'chmod -R u+rwX "$work" 2>/dev/null; rm -rf "$work"' EXIT
chmod 755 "$work"
# Sanitizer reports get their own exit code, so that they can never pass for the game's own 1.
export ASAN_OPTIONS=exitcode=99:abort_on_error=0 UBSAN_OPTIONS=exitcode=99:halt_on_error=1

failures=0
fail() {
  echo "FAIL [$1]: $2"
  failures=$((failures + 1))
}

# What visits the room that uses the file: the train needs a random draw above 990, everything
# else is met on the way through the whole game.
script=$scripts/win.script random=0 until=120000
case $file in
  metro.hux) script=$scripts/stand.script random=995 until=20000 ;;
esac

run() {  # run LABEL DATA_FOLDER [as-nobody]
  local label=$1 folder=$2 out=$work/out.txt code
  local program=$huxsim plan=$script
  if [ "${3:-}" = as-nobody ]; then
    # The ordinary user may not be able to reach the build folder: take copies it can.
    cp "$huxsim" "$work/huxsim" && cp "$script" "$work/script" && chmod 755 "$work/huxsim" "$work/script"
    program=$work/huxsim plan=$work/script
  fi
  local cmd=(timeout 300 "$program" --data "$folder" --script "$plan" --random "$random"
    --until-ms "$until")
  if [ "${3:-}" = as-nobody ]; then cmd=(setpriv --reuid=65534 --regid=65534 --clear-groups "${cmd[@]}"); fi
  "${cmd[@]}" >"$out" 2>&1
  code=$?
  if grep -q -E 'AddressSanitizer|LeakSanitizer|runtime error:' "$out"; then
    fail "$label" "sanitizer report"
    head -30 "$out"
    return
  fi
  case $code in
    0) ;;
    1)
      local last
      last=$(tail -n 1 "$out")
      case $last in
        "File not found $file" | "Reading error in $file") ;;
        *) fail "$label" "exit code 1 without the fatal line for $file; last line: $last"; return ;;
      esac
      ;;
    124) fail "$label" "still running after 300 s: a hang"; return ;;
    *) fail "$label" "exit code $code"; tail -5 "$out"; return ;;
  esac
  echo "ok [$label] exit $code: $(tail -n 1 "$out")"
}

if [ "$file" = --empty-folder ]; then
  mkdir "$work/empty"
  # Every picture is missing too, so nothing shows; the first sprite set the first frame draws
  # is the first file the game cannot do without: room 1's pickup.
  file=brany.hux
  run "empty data folder" "$work/empty"
  exit $((failures > 0))
fi

make_copy() {
  rm -rf "$work/data"
  cp -r "$data" "$work/data"
  chmod -R a+rX "$work/data"
  rm -rf "${work:?}/data/$file"
}

make_copy
: >"$work/data/$file"
run "$file empty" "$work/data"

make_copy
size=$(stat -c %s "$data/$file")
head -c $((size / 2)) "$data/$file" >"$work/data/$file"
run "$file first half" "$work/data"

make_copy
# The same random bytes on every run, so that a failure can be repeated.
openssl_free_random() { awk -v n="$1" -v seed="$2" 'BEGIN { srand(seed); for (i = 0; i < n; i++) printf "%c", int(rand() * 256) }'; }
LC_ALL=C openssl_free_random "$size" 1 >"$work/data/$file"
run "$file random bytes" "$work/data"

make_copy
mkdir "$work/data/$file"
run "$file is a folder" "$work/data"

make_copy
cp "$data/$file" "$work/data/$file"
chmod 000 "$work/data/$file"
if [ "$(id -u)" -eq 0 ]; then
  # Root reads any file whatever its mode: play as an ordinary user instead.
  if command -v setpriv >/dev/null 2>&1; then
    run "$file unreadable" "$work/data" as-nobody
  else
    echo "skipped [$file unreadable]: running as root and there is no setpriv to drop that"
  fi
else
  run "$file unreadable" "$work/data"
fi

exit $((failures > 0))
