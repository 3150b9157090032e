#!/usr/bin/env bash
# The build's packages as a packager and a player meet them: the one list of build dependencies
# (scripts/ensure-packages.sh) is the one debian/control and the README name; ./play asks for
# what the release build needs and nothing more; and where sudo refuses, ./play and ./test still
# end with the apt-get line to run by hand.
#   packages_test.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
status=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# shellcheck source=/dev/null
. "$source_dir/scripts/ensure-packages.sh"
names() { for entry in "$@"; do echo "${entry%%:*}"; done | sort -u; }
names "${RELEASE_PACKAGES[@]}" >"$scratch/release"
names "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" >"$scratch/others"

# Build-Depends, one package a line; those only the suite needs are marked <!nocheck>.
sed -n '/^Build-Depends:/,/^[A-Z]/p' "$source_dir/debian/control" | sed '$d' |
  sed 's/^Build-Depends://' | tr ',' '\n' | sed 's/^ *//; s/ *$//' | grep -v '^$' >"$scratch/control"
grep -v '<!nocheck>' "$scratch/control" | sed 's/ .*//' | grep -v '^debhelper-compat$' | sort -u \
  >"$scratch/control.build"
# g++ is build-essential, which Debian's build machines always have.
if ! diff <(grep -vx 'g++' "$scratch/release") "$scratch/control.build"; then
  echo "FAIL: debian/control's Build-Depends (>) are not the release build's packages (<)"
  status=1
fi
for pkg in $(grep '<!nocheck>' "$scratch/control" | sed 's/ .*//'); do
  grep -qx "$pkg" "$scratch/others" ||
    { echo "FAIL: debian/control's $pkg for the tests is in no list of ensure-packages.sh"; status=1; }
done
# The README's block after the line naming RELEASE_PACKAGES.
awk '/RELEASE_PACKAGES/ { on = 1; next } on && /^    / { print; seen = 1; next } seen { exit }' \
  "$source_dir/README.md" | tr ' ' '\n' | grep -v '^$' | sort -u >"$scratch/readme"
if ! diff "$scratch/release" "$scratch/readme"; then
  echo "FAIL: the README's build dependencies (>) are not the release build's packages (<)"
  status=1
fi

# Nothing installed, not root, and a sudo that refuses.
mkdir -p "$scratch/bin"
printf '#!/bin/sh\nexit 1\n' >"$scratch/bin/dpkg-query"
printf '#!/bin/sh\necho "sudo: a password is required" >&2\nexit 1\n' >"$scratch/bin/sudo"
printf '#!/bin/sh\n[ "$1" = -u ] && { echo 1000; exit 0; }\nexec /usr/bin/id "$@"\n' >"$scratch/bin/id"
chmod +x "$scratch/bin"/*
for script in play test; do
  err=$(cd "$scratch" && PATH=$scratch/bin:$PATH "$source_dir/$script" 2>&1 >/dev/null)
  rc=$?
  line=$(grep -o 'apt-get install .*' <<<"$err" | tail -n1)
  if [ $rc -eq 0 ] || [ -z "$line" ]; then
    echo "FAIL: ./$script with a sudo that refuses: exit $rc and no apt-get line:"
    echo "$err"
    status=1
    continue
  fi
  echo "./$script: $line"
  for pkg in $(cat "$scratch/release"); do
    grep -qw -- "$pkg" <<<"$line" || { echo "FAIL: ./$script does not ask for $pkg"; status=1; }
  done
  if [ "$script" = play ] && grep -qE 'libgtest-dev|libbenchmark-dev' <<<"$line"; then
    echo "FAIL: ./play asks for a test or benchmark library"
    status=1
  fi
done

[ $status -eq 0 ] && echo "one list of build dependencies; ./play and ./test tell what to install"
exit $status
