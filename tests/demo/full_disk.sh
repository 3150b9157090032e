#!/usr/bin/env bash
# A game recorded onto a disk that fills up while it is played: one line on standard error at
# once, the game plays on, exit code 73 at its end, and the demo written so far is whole lines
# that replay headless. Needs a small disk of its own (a 64 KiB tmpfs, mounted as root);
# without one it is skipped (exit 77).
#   full_disk.sh HUXLERAMA HUXSIM JUDGE DATA_DIR   (run under tests/support/with-xvfb.sh)
set -euo pipefail
here=$(dirname "$(realpath "$0")")
. "$here/window.sh"
start_window "$@"
disk=$work/disk
mkdir -p "$disk"
mount -t tmpfs -o size=64k tmpfs "$disk" 2>/dev/null || { echo "no small disk here: skipped"; exit 77; }
trap 'kill "$pid" 2>/dev/null || true; umount -l "$disk"; rm -rf "$work"' EXIT
# Full, but for one page: room for the demo's first lines only.
dd if=/dev/zero of="$disk/filler" bs=4096 2>/dev/null || true
truncate -s -4096 "$disk/filler"

demo=$disk/full.demo
"$game" --record "$demo" >"$work/full.out" 2>"$work/full.err" &
pid=$!
wait_for_window
key space; key space; key space
# Far more key events than a page holds.
xdotool key --delay 10 $(for _ in $(seq 150); do printf 'Up Down '; done)
sleep 0.5
line="huxlerama: $demo: cannot be written (No space left on device); the recording stops here, the game goes on"
[ "$(cat "$work/full.err")" = "$line" ] || { cat "$work/full.err"; fail "not the one line at once"; }
kill -0 "$pid" 2>/dev/null || fail "the game did not go on"
# Still playing: the window takes its close as ever.
xdotool search --pid "$pid" --name '^Huxlerama$' windowclose 2>/dev/null || kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 73 ] || fail "the game ended with $status, not 73"
[ "$(tail -c 1 "$demo" | od -An -c | tr -d ' ')" = '\n' ] || fail "the demo ends in half a line"
"$huxsim" --data "$data" --script "$demo" --state "$work/sim.json" >/dev/null 2>"$work/sim.err" ||
  { cat "$work/sim.err"; fail "the demo written so far does not replay"; }
[ ! -s "$work/sim.err" ] || { cat "$work/sim.err"; fail "the demo has a broken line"; }
echo "the disk filled after $(grep -c 'press\|release' "$demo") key events; the game went on to exit 73"
