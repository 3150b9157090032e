#!/usr/bin/env bash
# The manual pages render without a warning from man and groff and without a stray underscore of
# scdoc's markup, and name every option and command the programs' own help lists; the README's
# huxtool block names every command too.
#   man_pages_test.sh BUILT_MAN_DIR SOURCE_MAN_DIR HUXLERAMA HUXTOOL README
set -uo pipefail
built=$1 sources=$2 huxlerama=$3 huxtool=$4 readme=$5
status=0

for page in huxlerama.6 huxtool.1; do
  [ -f "$built/$page.gz" ] || { echo "FAIL: $page.gz was not built"; status=1; continue; }
  warnings=$(MANWIDTH=80 man --warnings -l "$built/$page.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "FAIL: $page renders with warnings:"; echo "$warnings"; status=1; }
  text=$(MANWIDTH=80 man -l "$built/$page.gz" 2>/dev/null)
  case $text in *NAME*SYNOPSIS*DESCRIPTION*) ;; *) echo "FAIL: $page lacks its sections"; status=1 ;; esac
  # An underscore at a word's edge is markup scdoc did not take (inside a word, as in
  # XDG_CONFIG_HOME, it is the text's own).
  stray=$(grep -nE '(^|[^[:alnum:]_])_[[:alnum:]/~.]|[[:alnum:]/]_($|[^[:alnum:]_])' <<<"$text")
  [ -z "$stray" ] || { echo "FAIL: $page shows scdoc's underscores:"; echo "$stray"; status=1; }
done

# Every option and command in a program's --help is in its page.
check_names() {
  local source=$1 name
  shift
  for name in "$@"; do
    grep -q -- "\*$name\*" "$source" || { echo "FAIL: $(basename "$source") does not tell of $name"; status=1; }
  done
}
check_names "$sources/huxlerama.6.scd" $("$huxlerama" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
check_names "$sources/huxtool.1.scd" $("$huxtool" --help | grep -o -- '--[a-z][a-z-]*' | sort -u) \
  $("$huxtool" --help | sed -n '/^Subcommands:/,$s/^  \([a-z]\+\) .*/\1/p')
for command in $("$huxtool" --help | sed -n '/^Subcommands:/,$s/^  \([a-z]\+\) .*/\1/p'); do
  check_names "$sources/huxtool.1.scd" $("$huxtool" "$command" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
done

commands=$("$huxtool" --help | sed -n '/^Subcommands:/,$s/^  \([a-z]\+\) .*/\1/p')
for command in $commands; do
  grep -qE "^    huxtool $command " "$readme" ||
    { echo "FAIL: the README's huxtool block lacks $command"; status=1; }
done

[ $status -eq 0 ] && echo "manual pages render cleanly and tell of every option"
exit $status
