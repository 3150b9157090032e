#!/usr/bin/env bash
# A distribution's build (CMAKE_BUILD_TYPE=None, its own -O2, and none of its hardening flags)
# still gets the project's whole hardening: huxtool built so, as hardening-check sees it.
#   hardening_none_test.sh SOURCE_DIR WORK_DIR
set -uo pipefail
source_dir=$1 work=$2
log=$work/build.log
mkdir -p "$work"
{ env -u CFLAGS -u CXXFLAGS -u CPPFLAGS -u LDFLAGS cmake -S "$source_dir" -B "$work/build" -G Ninja \
    -DCMAKE_BUILD_TYPE=None -DCMAKE_C_FLAGS=-O2 -DCMAKE_CXX_FLAGS=-O2 -DHUX_SDL=OFF \
    -DHUX_TESTS=OFF -DHUX_BENCH=OFF -DHUX_WEB=OFF &&
  cmake --build "$work/build" -j 2 --target huxtool; } >"$log" 2>&1 ||
  { cat "$log"; echo "FAIL: the build under CMAKE_BUILD_TYPE=None"; exit 1; }
hardening-check --nocfprotection "$work/build/tools/huxtool/huxtool"
