#!/usr/bin/env bash
# The game as a player starts it, under its own Xvfb, where the only OpenGL is a software
# rasteriser: its pictures take the plain window surface, so it runs no GL driver's threads and
# maps no GL library, and it sleeps between frames instead of reading the X connection in a loop.
# The renderer, when asked for, still runs on the same X server (a window SDL creates anew for
# OpenGL is no window destroyed by someone else), and its GL shows where the check looks.
#   no_gl_test.sh HUXLERAMA DATA_DIR PRESENT_DRIVER WITH_XVFB
set -uo pipefail
game=$1 data=$2 driver=$3 with_xvfb=$4
[ -n "${DISPLAY:-}" ] || exec "$with_xvfb" "$0" "$@"

scratch=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$scratch"' EXIT
export XDG_CONFIG_HOME=$scratch/config HOME=$scratch SDL_AUDIODRIVER=dummy
fail=0
check() { if ! eval "$2"; then echo "FAIL: $1" >&2; fail=1; fi; }

# The GL in process $1, one thing a line: the threads a GL driver starts, the libraries of GL
# and of its drivers that are mapped.
gl_of() {
  cat /proc/"$1"/task/*/comm 2>/dev/null | grep -E 'llvmpipe|gallium|glthread|gdrv'
  grep -oE '[^/ ]*(_dri\.so|libGLX?\.so|libGLX_mesa|libEGL|libOpenGL|libgallium|libLLVM)[^ ]*' \
    /proc/"$1"/maps 2>/dev/null | sort -u
}

# strace counts the game's reads of the X connection that find nothing; where it may not trace
# (a container without ptrace) only that check is left out.
trace=()
if command -v strace >/dev/null && strace -f -o /dev/null true 2>/dev/null; then
  trace=(strace -f -qq -tt -e trace=recvmsg -e signal=none -o "$scratch/trace")
else
  echo "note: strace cannot trace here; the reads of the X connection are not counted"
fi

(cd / && exec "${trace[@]}" "$game" --data "$data") >"$scratch/out" 2>"$scratch/err" &
launcher=$!
win=$(timeout 10 xdotool search --sync --onlyvisible --name '^Huxlerama$' 2>/dev/null | head -n1)
pid=$(xdotool getwindowpid "$win" 2>/dev/null)
if [ -z "$win" ] || [ -z "$pid" ] || [ ! -d /proc/"$pid" ]; then
  echo "FAIL: no window, or none that names its process" >&2
  cat "$scratch/err" >&2
  exit 1
fi
# The title picture, then five seconds standing on it.
sleep 1
from=$(date +%H:%M:%S.%6N)
sleep 5
to=$(date +%H:%M:%S.%6N)
threads=$(cat /proc/"$pid"/task/*/comm | sort | tr '\n' ' ')
echo "the game's threads: $threads"
gl=$(gl_of "$pid")
check "no GL in the game (GL: $gl)" '[ -z "$gl" ]'
# Its own thread and SDL's sound thread, nothing else.
others=$(cat /proc/"$pid"/task/*/comm | grep -vE '^(huxlerama|SDLAudio.*)$')
check "only the game's and the sound's threads (also: $others)" '[ -z "$others" ]'
kill -TERM "$pid"
wait "$launcher"
rc=$?
pid=""
check "SIGTERM ends the game with 143 (got $rc)" '[ $rc -eq 143 ]'
if [ ${#trace[@]} -gt 0 ]; then
  empty=$(awk -v from="$from" -v to="$to" '/EAGAIN/ && $2 >= from && $2 < to' "$scratch/trace" |
    wc -l)
  echo "reads of the X connection that found nothing in 5 s standing: $empty"
  # A loop polling the connection makes thousands a second; waiting on it, a few at each frame.
  check "fewer than 100 empty reads a second ($empty in 5 s)" '[ "$empty" -lt 500 ]'
fi

# The renderer, asked for, on the same server: it runs its frames rather than ending at once,
# and where that renderer is OpenGL the check above sees it.
"$driver" renderer 3 >"$scratch/driver" 2>&1 &
pid=$!
sleep 1.5
gl=$(gl_of "$pid")
wait "$pid"
rc=$?
pid=""
check "the renderer runs its frames ($(tr '\n' ' ' <"$scratch/driver"), exit $rc)" \
  '[ $rc -eq 0 ] && grep -q "^[0-9]* frames$" "$scratch/driver"'
if grep -q "^renderer opengl" "$scratch/driver"; then
  check "the OpenGL renderer's GL is seen" '[ -n "$gl" ]'
fi
exit $fail
