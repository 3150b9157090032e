#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo as the desktops' own validators read them, the
# two agreeing on the application's id, the newest release of the metainfo and the changelog
# being this version, and the screenshots being the project's own pictures at their sizes.
#   metadata_test.sh PACKAGING_DIR DOCS_DIR VERSION
set -uo pipefail
dir=$1 docs=$2 version=$3
id=io.github.huxlerama.Huxlerama
status=0
desktop-file-validate "$dir/$id.desktop" || { echo "FAIL: desktop-file-validate"; status=1; }
appstreamcli validate --no-net "$dir/$id.metainfo.xml" || { echo "FAIL: appstreamcli validate"; status=1; }
grep -q "<id>$id</id>" "$dir/$id.metainfo.xml" || { echo "FAIL: the metainfo's id is not $id"; status=1; }
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$dir/$id.metainfo.xml" ||
  { echo "FAIL: the metainfo does not launch $id.desktop"; status=1; }

release=$(grep -o -m1 '<release version="[^"]*"' "$dir/$id.metainfo.xml" | cut -d'"' -f2)
[ "$release" = "$version" ] || { echo "FAIL: the metainfo's newest release is $release, not $version"; status=1; }
logged=$(head -1 "$dir/changelog" | sed -n 's/^huxlerama (\([^)]*\)).*/\1/p')
[ "$logged" = "$version" ] || { echo "FAIL: the changelog's newest entry is $logged, not $version"; status=1; }

# <image type="source" width="W" height="H">.../docs/NAME.png</image>
shots=$(sed -n 's|.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)">.*/docs/\([^<]*\)</image>.*|\3 \1x\2|p' \
  "$dir/$id.metainfo.xml")
[ -n "$shots" ] || { echo "FAIL: the metainfo shows no screenshot of docs/"; status=1; }
while read -r name size; do
  [ -n "$name" ] || continue
  actual=$(identify -format '%wx%h' "$docs/$name" 2>/dev/null)
  [ "$actual" = "$size" ] || { echo "FAIL: screenshot docs/$name is '${actual:-missing}', the metainfo says $size"; status=1; }
done <<<"$shots"

# The source package's licence (installed with the game too) is LICENSE, word for word.
licence=$(sed -n '/^License: Expat$/,/^$/p' "$dir/../debian/copyright" | sed '1d; s/^ //; s/^\.$//')
[ "$licence" = "$(cat "$dir/../LICENSE")" ] ||
  { echo "FAIL: debian/copyright's licence is not LICENSE"; status=1; }
# debian/changelog is the project's changelog, not a copy that could fall behind.
[ "$(readlink "$dir/../debian/changelog")" = ../packaging/changelog ] ||
  { echo "FAIL: debian/changelog is not a link to packaging/changelog"; status=1; }

[ $status -eq 0 ] && echo "desktop entry and metainfo valid"
exit $status
