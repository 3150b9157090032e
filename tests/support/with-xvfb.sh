#!/usr/bin/env bash
# Runs a command against a display server of its own: a new Xvfb on a display number that no
# other server holds (Xvfb picks it and tells us), so tests running side by side never share a
# screen. Usage: with-xvfb.sh [--size WxHxD] COMMAND [ARG...]
# The command sees DISPLAY; the server ends with it, and the command's exit code is returned.
set -euo pipefail
size=1280x1024x24
while [ $# -gt 0 ]; do
  case "$1" in
    --size) size=$2; shift 2 ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: with-xvfb.sh [--size WxHxD] COMMAND [ARG...]" >&2; exit 64; }
command -v Xvfb >/dev/null || { echo "with-xvfb.sh: Xvfb is not installed" >&2; exit 127; }

fifo_dir=$(mktemp -d)
trap 'rm -rf "$fifo_dir"' EXIT
mkfifo "$fifo_dir/display"
# -noreset: an X server resets itself when its last client leaves, and drops every connection
# that is still being set up at that moment. A test's clients come and go (xdotool polls for
# the window as the game starts, xdpyinfo below), so a game whose connection arrived just as one
# of them left would find no display, now and then, the more often the busier the machine.
Xvfb -displayfd 3 -noreset -screen 0 "$size" -nolisten tcp 3>"$fifo_dir/display" >/dev/null 2>&1 &
xvfb=$!
read -r -t 20 number <"$fifo_dir/display" || { echo "with-xvfb.sh: Xvfb did not start" >&2; exit 1; }
trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -rf "$fifo_dir"' EXIT
export DISPLAY=":$number"
# The server has told its number; it must also answer before a program is started against it
# (a game that finds no display ends at once, and a test then fails for nothing).
if command -v xdpyinfo >/dev/null; then
  for _ in $(seq 100); do
    xdpyinfo >/dev/null 2>&1 && break
    kill -0 "$xvfb" 2>/dev/null || { echo "with-xvfb.sh: Xvfb ended" >&2; exit 1; }
    sleep 0.1
  done
fi
status=0
"$@" || status=$?
exit "$status"
