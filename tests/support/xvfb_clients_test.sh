#!/usr/bin/env bash
# The display server of with-xvfb.sh serves a client that connects just as the last one leaves,
# as a game started while xdotool looks for its window must be served. The server is stopped
# while the one client leaves and the next connects, so that it meets both at once, as a busy
# machine makes it do.
#   xvfb_clients_test.sh WITH_XVFB
set -euo pipefail
if [ -z "${DISPLAY_UNDER_TEST:-}" ]; then
  DISPLAY_UNDER_TEST=1 exec bash "$1" bash "$0" "$@"
fi
work=$(mktemp -d)
server=
trap '[ -n "$server" ] && kill -CONT "$server" 2>/dev/null; rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
# with-xvfb.sh runs this script beside its server.
for child in $(cat /proc/"$PPID"/task/*/children); do
  [ "$(cat /proc/"$child"/comm 2>/dev/null)" = Xvfb ] && server=$child
done
[ -n "$server" ] || fail "no Xvfb beside this script"

# Until FILE holds TEXT, at most 10 s.
wait_for() {
  for _ in $(seq 100); do
    grep -q "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "$3"
}

xprop -root -spy >"$work/first" 2>&1 &
first=$!
wait_for "$work/first" . "the first client did not connect"
kill -STOP "$server"
kill "$first"
wait "$first" 2>/dev/null || true
# The next client's connection waits in the server's queue until it runs again; then it asks
# for the connection's setup as every client does, and must be answered with success (1).
python3 - "/tmp/.X11-unix/X${DISPLAY#:}" >"$work/next" 2>&1 <<'EOF' &
import socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.connect(sys.argv[1])
print("connected", flush=True)
s.settimeout(20)
s.sendall(b"l\0\x0b\0\0\0\0\0\0\0\0\0")
try:
    answer = s.recv(1)
except OSError as e:
    answer = repr(e).encode()
print("answer", answer, flush=True)
sys.exit(0 if answer == b"\x01" else 1)
EOF
next=$!
wait_for "$work/next" connected "the next client did not connect"
kill -CONT "$server"
wait "$next" || { cat "$work/next"; fail "the server dropped the client that came as the last one left"; }
echo "the client that came as the last one left was served"
