#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks that the usual places hold the game, its
# data, the launcher and the desktop entry, and that the launcher starts the program.
#   install_test.sh BUILD_DIR DATA_FILE...   (the data files the game reads)
set -uo pipefail
build=$1
shift
data_files=("$@")
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: cmake --install"; exit 1; }

status=0
for f in bin/huxlerama libexec/huxlerama/huxlerama share/applications/huxlerama.desktop; do
  [ -e "$prefix/$f" ] || { echo "FAIL: $f is not installed"; status=1; }
done
[ ${#data_files[@]} -gt 0 ] || { echo "FAIL: no data files named"; status=1; }
for f in "${data_files[@]}"; do
  [ -f "$prefix/share/huxlerama/$f" ] || { echo "FAIL: data file $f is not installed"; status=1; }
done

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
