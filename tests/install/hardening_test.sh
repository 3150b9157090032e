#!/usr/bin/env bash
# The programs carry the hardening distributions build with, as Debian's hardening-check sees
# it. Control-flow protection is left out of the check: Debian 12's own start-up files lack the
# marking it looks for, so no program linked there passes it.
#   hardening_test.sh PROGRAM...
set -uo pipefail
hardening-check --nocfprotection "$@"
