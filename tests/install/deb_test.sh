#!/usr/bin/env bash
# The Debian package as a packager makes it and a player meets it: the release preset built in a
# folder of its own, `--target package`, lintian on the .deb, hardening-check on its programs,
# the same tree installed into a scratch DESTDIR, and the packaged game started under Xvfb with
# its title on standard output and its title picture in the window; packed again under umask
# 0002, the package is the same file. As root (CI) the package is
# installed with apt-get, started from the PATH and purged again; elsewhere it is unpacked with
# dpkg -x and started from there.
#   deb_test.sh SOURCE_DIR WORK_DIR WERROR DATA_FILE...   (the data files the game reads)
set -uo pipefail
source_dir=$1 work=$2 werror=$3
shift 3
data_files=("$@")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/layout.sh"
build=$work/build-release
log=$work/build.log
mkdir -p "$work"
scratch=$(mktemp -d)
installed=""
cleanup() {
  # This process holds the apt lock from the install on (file descriptor 8).
  if [ -n "$installed" ]; then
    apt-get purge -y -qq huxlerama >/dev/null 2>&1 || echo "FAIL: apt-get purge huxlerama"
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT
# The settings file the game writes on its first start goes into the scratch folder too.
export XDG_CONFIG_HOME=$scratch/config
fail() { echo "FAIL: $*"; exit 1; }
# As a packager makes a reproducible package: the time of the newest changelog entry, and the
# usual umask (the one under 0002 comes below).
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -l "$source_dir/packaging/changelog" -S Timestamp)}
umask 0022

# Two jobs: the test runs beside the rest of the suite.
{ cmake --preset release -S "$source_dir" -B "$build" -DHUX_WERROR="$werror" &&
  cmake --build "$build" -j 2 &&
  cmake --build "$build" --target package; } >"$log" 2>&1 ||
  { cat "$log"; fail "the release build or its package"; }
grep -q "GTest\|benchmark::" "$build/CMakeCache.txt" && fail "the release build looked for a test library"

debs=("$build"/huxlerama_*_amd64.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single huxlerama_VERSION_amd64.deb: ${debs[*]}"
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
[ "$(basename "$deb")" = "huxlerama_${version}_amd64.deb" ] || fail "the package is named $(basename "$deb")"

status=0
# A builder whose umask lets the group write gets the very same package.
(umask 0002 && cd "$build" && cpack -G DEB -B "$work/umask0002") >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack under umask 0002"; }
other=$work/umask0002/$(basename "$deb")
if ! cmp -s "$deb" "$other"; then
  echo "FAIL: the package made under umask 0002 differs:"
  diff <(dpkg-deb -c "$deb" | awk '{ print $1, $6 }') <(dpkg-deb -c "$other" | awk '{ print $1, $6 }')
  status=1
fi
[ "$(dpkg-deb -f "$deb" Section)" = games ] || { echo "FAIL: section is not games"; status=1; }
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libpng16-16 libc6; do
  grep -q "$lib" <<<"$depends" || { echo "FAIL: the package does not depend on $lib: $depends"; status=1; }
done

# Every error and warning lintian has fails the test; the informational tags are shown only.
tags=$(lintian --info "$deb" 2>&1 | grep -v 'running with root privileges')
[ -n "$tags" ] && echo "$tags"
grep -q '^[EW]: ' <<<"$tags" && { echo "FAIL: lintian found errors or warnings"; status=1; }

dpkg -x "$deb" "$scratch/unpacked" || fail "dpkg -x"
hardening-check --nocfprotection "$scratch/unpacked/usr/libexec/huxlerama/huxlerama" \
  "$scratch/unpacked/usr/games/huxtool" || { echo "FAIL: hardening-check"; status=1; }

# The manual page's FILES are where the package puts them (the settings are the player's).
files=$(MANWIDTH=200 man -l "$scratch/unpacked/usr/share/man/man6/huxlerama.6.gz" 2>/dev/null |
  sed -n '/^FILES/,/^SEE ALSO/s|^       \(/[^ ]*\)$|\1|p')
[ -n "$files" ] || { echo "FAIL: huxlerama(6) lists no FILES"; status=1; }
for path in $files; do
  [ -e "$scratch/unpacked$path" ] || { echo "FAIL: huxlerama(6) names $path, which the package lacks"; status=1; }
done

# A Debian-style install of the same tree: games on /usr/games, data under share/games, what the
# desktop reads under share/.
DESTDIR=$scratch/destdir cmake --install "$build" --prefix /usr >/dev/null || fail "cmake --install"
check_layout "$scratch/destdir/usr" games share/games "${data_files[@]}"
diff <(cd "$scratch/destdir" && find . ! -type d | sort) \
     <(cd "$scratch/unpacked" && find . ! -type d | sort) >/dev/null ||
  { echo "FAIL: the .deb and the install hold different files"; status=1; }

# The game as a player starts it: a user's PATH on Debian has the games folder.
user_path=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games
if [ "$(id -u)" -eq 0 ] && ! dpkg-query -W huxlerama >/dev/null 2>&1; then
  # Held across install, start and purge: other installs on this machine wait for it.
  exec 8>/tmp/apt.lock
  flock 8
  installed=yes
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; fail "apt-get install"; }
  [ "$(PATH=$user_path command -v huxlerama)" = /usr/games/huxlerama ] ||
    { echo "FAIL: huxlerama is not on the PATH"; status=1; }
  game=(env PATH=$user_path huxlerama)
  where="installed with apt-get"
else
  game=("$scratch/unpacked/usr/games/huxlerama")
  where="unpacked with dpkg -x"
fi

check_starts_without_display "${game[@]}"
# Under a display of its own: the title line on standard output, then the first picture.
out=$(cd / && env -u HUXLERAMA_DATA SDL_AUDIODRIVER=dummy "$here/../support/with-xvfb.sh" 8>&- \
  bash "$here/show_title.sh" "${game[@]}" 2>&1)
code=$?
echo "$out"
[ $code -eq 0 ] || { echo "FAIL: the packaged game showed no title"; status=1; }

if [ -n "$installed" ]; then
  apt-get purge -y -qq huxlerama >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; status=1; }
  installed=""
  [ -e /usr/games/huxlerama ] && { echo "FAIL: huxlerama is still there after the purge"; status=1; }
  exec 8>&-
fi
[ $status -eq 0 ] && echo "$(basename "$deb"): built, lint-free, hardened, $where and started"
exit $status
