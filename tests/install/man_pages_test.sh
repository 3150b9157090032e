#!/usr/bin/env bash
# The manual pages render without a warning from man and groff.
#   man_pages_test.sh BUILT_MAN_DIR SOURCE_MAN_DIR HUXLERAMA HUXTOOL
set -uo pipefail
built=$1 sources=$2 huxlerama=$3 huxtool=$4
status=0

for page in huxlerama.6 huxtool.1; do
  [ -f "$built/$page.gz" ] || { echo "FAIL: $page.gz was not built"; status=1; continue; }
  warnings=$(MANWIDTH=80 man --warnings -l "$built/$page.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "FAIL: $page renders with warnings:"; echo "$warnings"; status=1; }
  text=$(MANWIDTH=80 man -l "$built/$page.gz" 2>/dev/null)
  case $text in *NAME*SYNOPSIS*DESCRIPTION*) ;; *) echo "FAIL: $page lacks its sections"; status=1 ;; esac
done

[ $status -eq 0 ] && echo "manual pages render cleanly"
exit $status
