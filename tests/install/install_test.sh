#!/usr/bin/env bash
# Installs the build into a scratch prefix, as `cmake --install` does for a person installing
# the game, and checks that the usual places hold everything and that the game starts: through
# a link on the PATH, and directly from its own folder under a display of its own, where it must
# find its data and show its title picture.
#   install_test.sh BUILD_DIR DATA_FILE...   (the data files the game reads)
set -uo pipefail
build=$1
shift
data_files=("$@")
. "$(dirname "$0")/layout.sh"
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
# The settings file the game writes on its first start goes into the scratch folder too.
export XDG_CONFIG_HOME=$prefix/config
cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: cmake --install"; exit 1; }

status=0
check_layout "$prefix" bin share "${data_files[@]}"
# Through a link on the PATH, as a distribution would put it.
ln -s "$prefix/bin/huxlerama" "$prefix/on-path"
check_starts_without_display "$prefix/on-path"
here=$(cd "$(dirname "$0")" && pwd)
out=$(cd / && env -u HUXLERAMA_DATA SDL_AUDIODRIVER=dummy "$here/../support/with-xvfb.sh" \
  bash "$here/show_title.sh" "$prefix/libexec/huxlerama/huxlerama" 2>&1) ||
  { echo "$out"; echo "FAIL: the program started directly showed no title"; status=1; }
[ $status -eq 0 ] && echo "installed, and started directly and from the PATH"
exit $status
