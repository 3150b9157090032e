#!/usr/bin/env bash
# The source package as Debian builds it: `dpkg-buildpackage -us -uc -b` on a copy of the
# sources, the suite's headless part run by dh_auto_test on the way, the game's .deb and its
# -dbgsym, lintian on the .changes without an error or a warning, and the programs hardened.
# Skipped (exit 77) where the tools are missing.
#   debian_test.sh SOURCE_DIR WORK_DIR
set -uo pipefail
source_dir=$1 work=$2
for tool in dpkg-buildpackage dh lintian hardening-check git; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
rm -rf "$work"
tree=$work/huxlerama-$version
mkdir -p "$tree"
fail() { echo "FAIL: $*"; exit 1; }

# The files of the checkout as they stand, changes not yet committed included; no build tree.
(cd "$source_dir" && git ls-files -z -c -o --exclude-standard --deduplicate |
  while IFS= read -r -d '' f; do [ -e "$f" ] || [ -L "$f" ] && printf '%s\0' "$f"; done |
  tar --null -T - -cf -) | tar -xf - -C "$tree" || fail "copying the sources"

jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 2 ] && jobs=2
log=$work/build.log
(cd "$tree" && DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -us -uc -b) >"$log" 2>&1 ||
  { tail -n 80 "$log"; fail "dpkg-buildpackage"; }

status=0
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
for deb in "huxlerama_${version}_$arch.deb" "huxlerama-dbgsym_${version}_$arch.deb"; do
  [ -f "$work/$deb" ] || { echo "FAIL: no $deb"; status=1; }
done
# dh_auto_test ran the suite, without the window's, the browser's and the packages' tests.
grep -q "tests passed" "$log" || { echo "FAIL: dh_auto_test ran no suite"; status=1; }
grep -qE "Test +#[0-9]+: (sdl_desktop|demo_record_play|install\.|web\.)" "$log" &&
  { echo "FAIL: dh_auto_test ran a test that needs a display, a browser or the packaging tools"; status=1; }

changes=$work/huxlerama_${version}_$arch.changes
tags=$(lintian --info "$changes" 2>&1 | grep -v 'running with root privileges')
[ -n "$tags" ] && echo "$tags"
grep -q '^[EW]: ' <<<"$tags" && { echo "FAIL: lintian found errors or warnings"; status=1; }

dpkg -x "$work/huxlerama_${version}_$arch.deb" "$work/unpacked" || fail "dpkg -x"
hardening-check --nocfprotection "$work/unpacked/usr/libexec/huxlerama/huxlerama" \
  "$work/unpacked/usr/games/huxtool" || { echo "FAIL: hardening-check"; status=1; }

[ $status -eq 0 ] && echo "dpkg-buildpackage: $(cd "$work" && ls ./*.deb | tr '\n' ' ')built, tested, lint-free, hardened"
exit $status
