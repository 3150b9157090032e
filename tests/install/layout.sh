# Sourced by the install tests: checks an installed tree. Sets status=1 on a fault.
#   check_layout ROOT BINDIR DATADIR DATA_FILE...
#     e.g. check_layout "$destdir/usr" games share/games rw0.kyn ...   (the files the game reads)
check_layout() {
  local root=$1 bindir=$2 datadir=$3 f icon
  shift 3
  for f in "$bindir/huxlerama" "$bindir/huxtool" libexec/huxlerama/huxlerama \
           share/applications/io.github.huxlerama.Huxlerama.desktop \
           share/metainfo/io.github.huxlerama.Huxlerama.metainfo.xml \
           share/man/man6/huxlerama.6.gz share/man/man1/huxtool.1.gz \
           share/doc/huxlerama/README.md share/doc/huxlerama/copyright \
           share/doc/huxlerama/changelog.gz; do
    [ -e "$root/$f" ] || { echo "FAIL: $f is not installed"; status=1; }
  done
  # The command on the PATH is the program itself, which finds its data from its own place.
  [ "$root/$bindir/huxlerama" -ef "$root/libexec/huxlerama/huxlerama" ] ||
    { echo "FAIL: $bindir/huxlerama does not lead to libexec/huxlerama/huxlerama"; status=1; }
  [ $# -gt 0 ] || { echo "FAIL: no data files named"; status=1; }
  for f in "$@"; do
    [ -f "$root/$datadir/huxlerama/$f" ] || { echo "FAIL: data file $f is not installed"; status=1; }
  done
  # Only the game's own files go under DATADIR; what a desktop reads stays under share/.
  if [ "$datadir" != share ]; then
    f=$(find "$root/$datadir" -mindepth 1 -maxdepth 1 ! -name huxlerama)
    [ -z "$f" ] || { echo "FAIL: $datadir holds more than the game's data: $f"; status=1; }
  fi
  grep -q 'Copyright: 2026 The Huxlerama developers' "$root/share/doc/huxlerama/copyright" ||
    { echo "FAIL: the copyright file names no copyright"; status=1; }
  zcat "$root/share/doc/huxlerama/changelog.gz" | head -1 | grep -q '^huxlerama (' ||
    { echo "FAIL: the changelog is not a Debian changelog"; status=1; }
  # An icon the desktop entry names must be there, in the theme's folders.
  icon=$(sed -n 's/^Icon=//p' "$root/share/applications/io.github.huxlerama.Huxlerama.desktop")
  if [ -n "$icon" ]; then
    for size in 16 32 48 64 128 256; do
      f=share/icons/hicolor/${size}x${size}/apps/$icon.png
      [ -f "$root/$f" ] || { echo "FAIL: $f is not installed"; status=1; }
    done
  fi
}

# Starts an installed command with no display: it must say who it is and why it stops (exit 2).
check_starts_without_display() {
  local command=$* out code
  out=$(cd / && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$@" 2>&1)
  code=$?
  [ "$code" -eq 2 ] || { echo "FAIL: $command ended with $code, not 2: $out"; status=1; }
  case $out in
    "Huxlerama "*) ;;
    *) echo "FAIL: $command did not start the game: $out"; status=1 ;;
  esac
}
