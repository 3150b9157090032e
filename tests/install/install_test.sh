#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks that the usual places hold the game, its
# data, the launcher and the desktop entry, and that the launcher starts the program.
#   install_test.sh BUILD_DIR
set -uo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: cmake --install"; exit 1; }

status=0
for f in bin/huxlerama libexec/huxlerama/huxlerama share/applications/huxlerama.desktop; do
  [ -e "$prefix/$f" ] || { echo "FAIL: $f is not installed"; status=1; }
done
count=$(find "$prefix/share/huxlerama" -name '*.kyn' -o -name '*.hux' | wc -l)
[ "$count" -eq 23 ] || { echo "FAIL: $count data files installed, not 23"; status=1; }

# Through a link on the PATH, as a distribution would put it, and with no display: the program
# runs, says who it is and why it stops.
ln -s "$prefix/bin/huxlerama" "$prefix/launcher"
out=$(cd / && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$prefix/launcher" 2>&1)
code=$?
[ "$code" -eq 2 ] || { echo "FAIL: the launcher ended with $code, not 2: $out"; status=1; }
case $out in
  "Huxlerama "*) ;;
  *) echo "FAIL: the launcher did not start the game: $out"; status=1 ;;
esac
[ $status -eq 0 ] && echo "installed and started"
exit $status
