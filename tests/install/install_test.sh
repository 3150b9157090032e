#!/usr/bin/env bash
# Installs the build into a scratch prefix, as `cmake --install` does for a person installing
# the game, and checks that the usual places hold everything and that the game starts.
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
[ $status -eq 0 ] && echo "installed and started"
exit $status
