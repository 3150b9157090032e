#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo as the desktops' own validators read them, and
# the two agreeing on the application's id.
#   metadata_test.sh PACKAGING_DIR
set -uo pipefail
dir=$1
id=io.github.huxlerama.Huxlerama
status=0
desktop-file-validate "$dir/$id.desktop" || { echo "FAIL: desktop-file-validate"; status=1; }
appstreamcli validate --no-net "$dir/$id.metainfo.xml" || { echo "FAIL: appstreamcli validate"; status=1; }
grep -q "<id>$id</id>" "$dir/$id.metainfo.xml" || { echo "FAIL: the metainfo's id is not $id"; status=1; }
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$dir/$id.metainfo.xml" ||
  { echo "FAIL: the metainfo does not launch $id.desktop"; status=1; }
[ $status -eq 0 ] && echo "desktop entry and metainfo valid"
exit $status
