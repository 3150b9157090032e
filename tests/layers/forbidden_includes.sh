#!/usr/bin/env bash
# The layer check catches what it is there for: each forbidden include below, added alone to a
# copy of the sources, makes it fail, and the copy as it is passes.
#   forbidden_includes.sh SOURCE_DIR
set -uo pipefail
src=$1
here=$(dirname "$0")
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
for dir in game display images platform program apps tools; do cp -r "$src/$dir" "$copy/"; done

failures=0
if ! out=$(bash "$here/check_layers.sh" "$copy"); then
  echo "the copy as it is fails:"
  echo "$out"
  failures=1
fi
# FILE and what it must not include.
while read -r file include; do
  [ -f "$copy/$file" ] || { echo "no $file to try"; failures=1; continue; }
  cp "$copy/$file" "$copy/$file.kept"
  echo "#include \"$include\"" >>"$copy/$file"
  if bash "$here/check_layers.sh" "$copy" >/dev/null; then
    echo "not caught: $file including $include"
    failures=1
  fi
  mv "$copy/$file.kept" "$copy/$file"
done <<'CASES'
game/world.h platform/sdl/sdl_host.h
display/display.h program/program.h
images/sprites.h tools/huxplan/sim.h
platform/pc/pc.h game/world.h
platform/runtime.h platform/headless/headless_host.h
platform/sdl/gamepad.h platform/web/web_keys.h
platform/player/bindings.h platform/sdl/settings.h
platform/web/web_host.h platform/sdl/settings.h
platform/headless/headless_host.h platform/sdl/settings.h
platform/demo/script.h platform/sdl/settings.h
platform/capture.h game/world.h
program/program.h platform/headless/headless_host.h
program/state_json.cpp tools/artbuild/formats.h
apps/desktop/main.cpp game/world.h
apps/desktop/main.cpp platform/headless/headless_host.h
apps/web/main.cpp display/display.h
apps/web/main.cpp platform/sdl/settings.h
platform/libretro/retro_host.h platform/sdl/settings.h
platform/libretro/retro_host.h game/world.h
apps/libretro/core.cpp platform/pc/pc.h
CASES
# FILE and a line that gives a host a player's side of its own.
while IFS='|' read -r file line; do
  [ -f "$copy/$file" ] || { echo "no $file to try"; failures=1; continue; }
  cp "$copy/$file" "$copy/$file.kept"
  echo "$line" >>"$copy/$file"
  if bash "$here/check_layers.sh" "$copy" >/dev/null; then
    echo "not caught: $file with $line"
    failures=1
  fi
  mv "$copy/$file.kept" "$copy/$file"
done <<'CASES'
platform/web/web_host.cpp|class KeyRouter {};
platform/sdl/sdl_host.cpp|enum PauseReason : int { byKey = 1 };
apps/web/app.js|function releaseAll() { for (const c of held) held.delete(c); }
CASES
[ "$failures" -eq 0 ] && echo "every forbidden include is caught"
exit "$failures"
