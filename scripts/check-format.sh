#!/usr/bin/env bash
# Lists the C++ files that clang-format (with the root's .clang-format) would change.
#   scripts/check-format.sh [--strict]
# With --strict (CI, and builds with warnings as errors) an unformatted file fails the check; else
# it is only a warning. Fix them with: clang-format -i FILE...
set -uo pipefail
cd "$(dirname "$0")/.."
strict=false
[ "${1:-}" = --strict ] && strict=true

complain() {
  if $strict; then
    echo "error: $1" >&2
    exit 1
  fi
  echo "warning: $1" >&2
  exit 0
}

command -v clang-format >/dev/null 2>&1 || complain "clang-format is missing: the formatting is not checked"

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
  mapfile -t files < <(find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
fi

unformatted=()
for f in "${files[@]}"; do
  [ -f "$f" ] || continue
  clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || unformatted+=("$f")
done
if [ ${#unformatted[@]} -gt 0 ]; then
  printf '  %s\n' "${unformatted[@]}" >&2
  complain "${#unformatted[@]} file(s) above are not formatted: clang-format -i them"
fi
echo "every C++ file is formatted"
