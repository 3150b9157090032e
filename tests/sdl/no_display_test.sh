#!/usr/bin/env bash
# The game started where no window can be shown: its own line, unchanged, then the reason on a
# line of its own: no desktop at all, an X display nobody serves, and an X server that refuses
# the game (the X library's own words).
#   no_display_test.sh HUXLERAMA DATA_DIR
set -uo pipefail
game=$(realpath "$1") data=$(realpath "$2")
work=$(mktemp -d)
server=
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
cd "$data" || exit 1
export SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=$work/config
unset SDL_VIDEODRIVER WAYLAND_DISPLAY
status=0

# The game run with the environment given; its standard error must be the game's line and then
# exactly `reason`.
expect_reason() {
  local reason=$1 code=0
  shift
  env "$@" "$game" >"$work/out" 2>"$work/err" || code=$?
  local expected
  expected=$(printf '%s\n%s' "No display could be opened: the game needs a VGA screen." "huxlerama: $reason")
  if [ "$code" -ne 2 ] || [ "$(cat "$work/err")" != "$expected" ] ||
    ! grep -q '^Huxlerama ' "$work/out"; then
    echo "FAIL with $*: exit $code, standard error:"
    cat "$work/err"
    echo "instead of:"
    echo "$expected"
    status=1
  fi
}

expect_reason 'SDL found no desktop, only its stand-in video driver "offscreen" (neither DISPLAY nor WAYLAND_DISPLAY is set)' \
  -u DISPLAY
# A display number far above those that servers here pick for themselves.
free=$((4000 + RANDOM % 1000))
expect_reason "the X display \":$free\" could not be opened (SDL: x11 not available)" DISPLAY=":$free"

# A server that wants a cookie the game does not have.
xauth -q -f "$work/cookie" add :0 . "$(mcookie)"
: >"$work/no-cookie"
mkfifo "$work/number"
Xvfb -displayfd 3 -auth "$work/cookie" -nolisten tcp 3>"$work/number" >/dev/null 2>&1 &
server=$!
read -r -t 20 number <"$work/number" || { echo "FAIL: Xvfb did not start"; exit 1; }
expect_reason "the X display \":$number\" could not be opened: Authorization required, but no authorization protocol specified" \
  DISPLAY=":$number" XAUTHORITY="$work/no-cookie"

[ $status -eq 0 ] && echo "no desktop, nobody at the display and a refusal: each said under the game's line"
exit $status
