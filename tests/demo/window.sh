# The game's window driven as a player drives it, for the demo tests (sourced, not run).
#   start_window HUXLERAMA HUXSIM JUDGE DATA_DIR   sets game, huxsim, judge, data and work
# The game runs in the data folder with a silent sound device; the caller starts it in the
# background and puts its process id in pid.

fail() {
  echo "FAILED: $*"
  exit 1
}

start_window() {
  game=$(realpath "$1") huxsim=$(realpath "$2") judge=$(realpath "$3") data=$(realpath "$4")
  work=$(mktemp -d)
  trap 'kill "$pid" 2>/dev/null || true; [ -n "${DEMO_KEEP:-}" ] && cp -r "$work"/. "$DEMO_KEEP"/; rm -rf "$work"' EXIT
  pid=
  cd "$data"
  export SDL_AUDIODRIVER=dummy
  # The player's own settings stay out of it, and none are written beside them.
  export XDG_CONFIG_HOME=$work/config
}

# Until the window of the game just started is there to take keys.
wait_for_window() {
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || { cat "$work"/*.out; fail "the game did not start"; }
    xdotool search --pid "$pid" --name '^Huxlerama$' >/dev/null 2>&1 && break
    sleep 0.1
  done
  sleep 0.5
}

# A key tapped, then a pause (0.6 s unless told).
key() {
  xdotool key "$1"
  sleep "${2:-0.6}"
}

# A key held down for a while.
hold() {
  xdotool keydown "$1"
  sleep "$2"
  xdotool keyup "$1"
}

# Until the game has ended, at most SECONDS.
wait_until_gone() {
  for _ in $(seq $(($1 * 10))); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  fail "the game did not end within $1 s"
}

# The key tapped once a second until the game has ended (a key that comes early is only a key
# in play).
ask_until_gone() {
  for _ in $(seq 20); do
    kill -0 "$pid" 2>/dev/null || return 0
    xdotool key "$1" 2>/dev/null || true
    sleep 1
  done
  fail "the game did not end"
}

# The game's exit code is one of those given.
expect_exit() {
  local status=0
  wait "$pid" || status=$?
  pid=
  for code in "$@"; do [ "$status" -eq "$code" ] && return 0; done
  cat "$work"/*.out
  fail "the game ended with $status"
}
