#!/usr/bin/env bash
# The layers hold: nothing includes a layer above it or beside it, and the shipped game carries
# no headless host. CMake links each target only with what it uses; this catches the #include
# that a shared include folder would let through.
#   check_layers.sh SOURCE_DIR [GAME_PROGRAM]
set -uo pipefail
src=$1
game=${2:-}
failures=0

# forbid FOLDER_OR_FILES... -- PATTERN: no #include in those sources matches PATTERN.
forbid() {
  local paths=() pattern
  while [ "$1" != -- ]; do paths+=("$src/$1"); shift; done
  pattern=$2
  local hits
  hits=$(grep -rnE --include='*.h' --include='*.cpp' "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($pattern)" \
    "${paths[@]}" 2>/dev/null | sed "s|^$src/||")
  if [ -n "$hits" ]; then
    echo "includes across the layers:"
    echo "$hits"
    failures=$((failures + 1))
  fi
}

hosts='platform/(sdl|headless|web|libretro)/|SDL|emscripten|libretro'
# The game's own code knows its platform's services, never a host or the programs around it.
forbid game display images -- "$hosts|program/|tools/"
# The emulated PC and its run-time services know no host and nothing above them.
forbid platform/pc platform/runtime.h platform/runtime.cpp platform/host.h platform/pstring.h -- \
  "$hosts|game/|display/|images/|program/|tools/"
# A host knows the PC's Host interface, not the game.
forbid platform/headless platform/sdl platform/web platform/libretro -- \
  "game/|display/|images/|program/|tools/|apps/"
# No host includes another: what they share lives beside them, in the player's side and the
# records every host keeps.
forbid platform/sdl -- "platform/(headless|web|libretro)/"
forbid platform/web -- "platform/(headless|sdl|libretro)/"
forbid platform/headless -- "platform/(sdl|web|libretro)/"
forbid platform/libretro -- "platform/(headless|sdl|web)/"
# The player's side and the other shared parts are every host's, so they know none.
forbid platform/player platform/demo platform/png platform/capture.h platform/capture.cpp \
  platform/speaker_synth.h platform/speaker_synth.cpp -- \
  "$hosts|game/|display/|images/|program/|tools/|apps/"

# No host keeps a player's side of its own: no key router, no pause, no bindings, no pad
# directions but the shared ones.
own=$(grep -rnE '(class|struct) +(KeyRouter|Bindings|Pause|PauseReason|AxisDirections|Target)\b|enum +(class +)?PauseReason|pauseReasons|by(Focus|Minimise)\b' \
  "$src/platform/sdl" "$src/platform/web" "$src/platform/libretro" 2>/dev/null | sed "s|^$src/||")
if [ -n "$own" ]; then
  echo "a host with a player's side of its own:"
  echo "$own"
  failures=$((failures + 1))
fi
for host in platform/sdl/sdl_host platform/web/web_host; do
  # grep reads the files itself: `cat | grep -q` under pipefail fails whenever grep has found the
  # line and gone before cat has written the rest.
  if [ -f "$src/$host.cpp" ] && ! grep -q '#include "platform/player/player_input.h"' "$src/$host".{h,cpp}; then
    echo "$host does not take its keys and pause from the player's side"
    failures=$((failures + 1))
  fi
done

# Nor does the page's script: it hands every key over as it comes, and shows the pause it is told
# of.
page=$(grep -nE 'held\.(add|delete|has)|releaseAll|takeKey|setPaused\(!paused\)|setPaused\(true\)' \
  "$src"/apps/web/*.js 2>/dev/null | sed "s|^$src/||")
if [ -n "$page" ]; then
  echo "the page with a player's side of its own:"
  echo "$page"
  failures=$((failures + 1))
fi

# The one wiring is the same on every host.
forbid program/program.h program/program.cpp -- "$hosts|tools/"
# Nothing that ships is made of tools: the tools use the game, never the other way round.
forbid game display images platform program apps -- "tools/"

# only FOLDER -- PATTERN: every quoted #include in FOLDER's sources matches PATTERN. A program's
# start picks its host and wires nothing itself: it includes the one wiring, its own host and
# the player's side every host shares.
only() {
  local dir=$1 pattern=$3
  [ -d "$src/$dir" ] || return 0
  local hits
  hits=$(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' \
    "$src/$dir" | grep -vE "#[[:space:]]*include[[:space:]]*\"($pattern)" | sed "s|^$src/||")
  if [ -n "$hits" ]; then
    echo "a program's start includes more than the wiring and its own host:"
    echo "$hits"
    failures=$((failures + 1))
  fi
}
shared='program/|platform/player/|platform/demo/'
only apps/desktop -- "$shared|platform/sdl/|hux_window_icon.h"
only apps/web -- "$shared|platform/web/"
only apps/libretro -- "$shared|platform/libretro/"

if [ -n "$game" ]; then
  symbols=$(nm -C "$game") || { echo "cannot read the symbols of $game"; exit 1; }
  if grep -q 'HeadlessHost' <<<"$symbols"; then
    echo "the shipped game $game carries the headless host"
    failures=$((failures + 1))
  fi
fi

if [ "$failures" -gt 0 ]; then exit 1; fi
echo "the layers hold"
