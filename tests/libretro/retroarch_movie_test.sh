#!/usr/bin/env bash
# A movie of the core recorded by Debian's RetroArch from a player's keys and played back by it:
# the playback reaches the very picture the recording ended on, which is room 1 after the hero
# has walked (the same movie without the steps ends on another), not an intro picture.
# Usage: retroarch_movie_test.sh CORE HUXSIM DATA WITH_XVFB
set -euo pipefail
core=$1 huxsim=$2 data=$3 with_xvfb=$4
for c in retroarch dbus-run-session xdotool; do
  command -v $c >/dev/null || { echo "SKIP: $c is not installed"; exit 77; }
done

dir=$(mktemp -d)
[ -n "${KEEP:-}" ] || trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/home" "$dir/runtime"
chmod 700 "$dir/runtime"
# As retroarch_test.sh, paced at the core's own rate so that a person's keys fall on frames of
# play; the pad's Start and A on Space and Insert, which the game reads, and no hotkey there.
# shellcheck source=tests/libretro/retroarch_config.sh
. "$(dirname "$0")/retroarch_config.sh"
{
  retroarch_config "$dir"
  cat <<CFG
vrr_runloop_enable = "true"
input_player1_start = "space"
input_player1_a = "insert"
input_toggle_fast_forward = "nul"
input_hold_fast_forward = "nul"
CFG
} >"$dir/test.cfg"
status=0
frames=600
export HOME=$dir/home XDG_RUNTIME_DIR=$dir/runtime
retroarch=(dbus-run-session -- retroarch -v -L "$core" --appendconfig "$dir/test.cfg"
           --max-frames $frames --max-frames-ss)

# The recording: three presses of Start through the intro, then three steps to the right.
cat >"$dir/record.sh" <<SH
set -euo pipefail
$(printf '%q ' "${retroarch[@]}") -R "$dir/recorded.bsv" --max-frames-ss-path "$dir/recorded.png" \
  >"$dir/record.log" 2>&1 &
ra=\$!
win=\$(xdotool search --sync --onlyvisible --class retroarch | head -1)
xdotool windowfocus --sync "\$win"
sleep 1
for _ in 1 2 3; do
  xdotool keydown space; sleep 0.15; xdotool keyup space; sleep 0.6
done
for _ in 1 2 3; do
  xdotool keydown Right; sleep 0.1; xdotool keyup Right; sleep 0.2
done
wait \$ra
SH
"$with_xvfb" bash "$dir/record.sh" || { echo "FAIL: the recording failed"; cat "$dir/record.log"; exit 1; }
[ -s "$dir/recorded.bsv" ] || { echo "FAIL: RetroArch wrote no movie"; cat "$dir/record.log"; exit 1; }

# RetroArch 1.14 writes every input it records twice and reads it back once (its issue 14870,
# mended after 1.14): the movie is taken as it meant to write it. The core asks for the same 11
# inputs every frame, the pad's 9 buttons and then the stick; the pad's Right is the fourth.
perl -e '
  local $/; my $d = <STDIN>;
  # A header of four words, the last the size of the state the movie starts from, then that.
  my $start = 16 + unpack("V", substr($d, 12, 4));
  my @v = unpack("s<*", substr($d, $start));
  my $doubled = @v % 22 == 0;
  for (my $i = 0; $doubled && $i < @v; $i += 2) { $doubled = 0 if $v[$i] != $v[$i + 1] }
  @v = @v[grep { $_ % 2 == 0 } 0 .. $#v] if $doubled;
  die "not whole frames of 11 inputs\n" if @v % 11;
  my ($starts, $rights) = (0, 0);
  for (my $i = 0; $i < @v; $i += 11) {
    $starts++ if $v[$i + 6] && ($i < 11 || !$v[$i - 5]);
    $rights++ if $v[$i + 3] && ($i < 11 || !$v[$i - 8]);
  }
  print STDERR "$starts $rights\n";
  open(my $all, ">", "$ARGV[0]/movie.bsv") or die; print $all substr($d, 0, $start), pack("s<*", @v);
  $v[$_ * 11 + 3] = 0 for 0 .. @v / 11 - 1;
  open(my $no, ">", "$ARGV[0]/standing.bsv") or die; print $no substr($d, 0, $start), pack("s<*", @v);
' "$dir" <"$dir/recorded.bsv" 2>"$dir/presses" || { echo "FAIL: the movie cannot be read"; exit 1; }
[ "$(cat "$dir/presses")" = "3 3" ] ||
  { echo "FAIL: the movie holds $(cat "$dir/presses") presses of Start and Right, not 3 3"; status=1; }

for movie in movie standing; do
  "$with_xvfb" "${retroarch[@]}" -P "$dir/$movie.bsv" --max-frames-ss-path "$dir/$movie.png" \
    >"$dir/$movie.log" 2>&1 || { echo "FAIL: the playback of $movie failed"; cat "$dir/$movie.log"; exit 1; }
done

same() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" = 0 ]; }
same "$dir/recorded.png" "$dir/movie.png" ||
  { echo "FAIL: the movie played back ends on another picture than the recording"; status=1; }
# The walk is in the movie: without its presses of Right the picture is another.
! same "$dir/movie.png" "$dir/standing.png" ||
  { echo "FAIL: the movie without its steps ends on the same picture"; status=1; }
# Not one of the three intro pictures: the movie left them.
printf '1000 tap space\n' >"$dir/second.script"
printf '1000 tap space\n2000 tap space\n' >"$dir/third.script"
"$huxsim" --data "$data" --until-ms 900 --screen "$dir/intro1.png" >/dev/null
"$huxsim" --data "$data" --script "$dir/second.script" --until-ms 1900 --screen "$dir/intro2.png" >/dev/null
"$huxsim" --data "$data" --script "$dir/third.script" --until-ms 2900 --screen "$dir/intro3.png" >/dev/null
for i in 1 2 3; do
  ! same "$dir/recorded.png" "$dir/intro$i.png" ||
    { echo "FAIL: the movie ends on intro picture $i"; status=1; }
done
[ $status -eq 0 ] && echo "PASS: RetroArch plays its movie of the core back to the same picture"
exit $status
