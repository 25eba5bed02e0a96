#!/usr/bin/env bash
# A whole track drawn in the real window (pointer clicks and a key through
# the X server, the answers on standard input as they are asked) gives the
# same file, byte for byte, as the scripted editor given the same clicks; and
# the window shows the road where it was drawn: black on the centre line and
# within the road's radius, green beside it, black outside the area.  Run
# once at the window's first size (the picture at scale 1), once in a
# window resized to take the picture at scale 2 with a letterbox around it,
# and once in a window as large as a 1920x1440 screen (scale 3).
set -u
BUILD=${1:?build folder}
SRC=${2:?source folder}
# shellcheck source=tests/xwin/session.bash
. "$SRC/tests/xwin/session.bash"

answers=(OVAL 30 240 3 90 "Velmora oval")
# An oval around (240, 120) on the 480x240 area, closed on its first point.
centre=("410 120" "397 147" "360 170" "305 185" "240 190" "175 185" "120 170" "83 147" "70 120"
  "83 93" "120 70" "175 55" "240 50" "305 55" "360 70" "397 93" "410 120")
# Four segments across the road (the fourth on the right, drawn as grass),
# then the start.
markers=("240 25" "240 75" "45 120" "95 120" "240 165" "240 215" "385 120" "435 120")
start="410 140"
# Display pixels and the colour the stamped road gives them.
road_samples=(
  "410 120 $XS_BLACK" "240 50 $XS_BLACK" "70 120 $XS_BLACK" "240 190 $XS_BLACK"
  "240 65 $XS_BLACK" "240 175 $XS_BLACK" "428 120 $XS_BLACK"
  "240 120 $XS_GREEN" "240 25 $XS_GREEN" "240 215 $XS_GREEN" "440 120 $XS_GREEN"
  "0 0 $XS_GREEN" "479 239 $XS_GREEN"
  "480 100 $XS_BLACK" "100 240 $XS_BLACK" "600 400 $XS_BLACK"
)

# The scripted editor, given the same clicks.
mkdir "$XS_TMP/scripted"
{
  for point in "${centre[@]}"; do echo "click $point"; done
  echo "key Enter"
  for point in "${markers[@]}" "$start"; do echo "click $point"; done
} >"$XS_TMP/events"
(cd "$XS_TMP/scripted" && printf '%s\n' "${answers[@]}" |
  timeout 60 "$BUILD/velmora-trackedit-scripted" "$XS_TMP/events" >/dev/null 2>"$XS_TMP/scripted.err")
status=$?
if [ "$status" != 0 ] || [ ! -f "$XS_TMP/scripted/OVAL.92s" ]; then
  xs_fail "the scripted editor ended with $status: $(cat "$XS_TMP/scripted.err")"
  xs_finish
fi

# The letterboxed window at scale 2 shows black around the picture and the
# area at its new place.
letterboxed() {
  xs_geometry && [ "$XS_WW" = 1402 ] && [ "$XS_SCALE" = 2 ] && xs_shows "$XS_GREEN" 1 1 &&
    [ "$(od -An -tx1 -j $((XS_PPM_OFF + (10 * XS_PPM_W + 30) * 3)) -N3 "$XS_TMP/poll.ppm" | tr -d ' \n')" = "$XS_BLACK" ]
}

# The window over the whole 1920x1440 screen shows the picture at scale 3.
scaled_by_3() {
  xs_geometry && [ "$XS_WX" = 0 ] && [ "$XS_WW" = 1920 ] && [ "$XS_SCALE" = 3 ] && xs_shows "$XS_GREEN" 1 1 &&
    xs_shows "$XS_BLACK" 600 400
}

for screen in 1280x1024 1600x1200 1920x1440; do
  echo "screen $screen"
  xs_start_xvfb "$screen"
  xs_park_pointer
  xs_editor_start || continue
  for answer in "${answers[@]:0:3}"; do xs_answer "$answer"; done
  if ! xs_editor_window 30 || ! xs_editor_ready 20; then
    xs_fail "screen $screen: the window does not wait for input"
    xs_editor_wait 5
    continue
  fi
  if [ "$screen" = 1600x1200 ]; then
    timeout 5 xdotool windowsize "$XS_WINDOW" 1402 1003
    xs_wait_until 20 letterboxed || xs_fail "the resized window does not show the picture at scale 2 in a letterbox"
  fi
  if [ "$screen" = 1920x1440 ]; then
    timeout 5 xdotool windowmove --sync "$XS_WINDOW" 0 0
    timeout 5 xdotool windowsize "$XS_WINDOW" 1920 1440
    xs_wait_until 20 scaled_by_3 || xs_fail "the window over the whole screen does not show the picture at scale 3"
  fi
  echo "window ${XS_WW}x$XS_WH at $XS_WX,$XS_WY: scale $XS_SCALE, picture at $XS_OX,$XS_OY"

  xs_draw_centre_line "${centre[@]}"
  xs_step_key Return
  xs_wait_until 20 xs_shows "$XS_BLACK" 240 65 || xs_fail "screen $screen: no road shown"
  xs_shot "$XS_TMP/road-$screen.ppm"
  for sample in "${road_samples[@]}"; do
    read -r x y colour <<<"$sample"
    got=$(xs_pixel "$XS_TMP/road-$screen.ppm" "$x" "$y")
    [ "$got" = "$colour" ] || xs_fail "screen $screen: pixel $x $y is $got, expected $colour"
  done

  for point in "${markers[@]}"; do
    # shellcheck disable=SC2086
    xs_step_click $point
  done
  xs_wait_until 10 xs_shows "$XS_GREEN" 410 124 || xs_fail "screen $screen: segment 4 is not drawn"
  # shellcheck disable=SC2086
  xs_click $start

  # The window closes; the closing questions follow on the console.
  xs_wait_until 20 xs_window_gone || xs_fail "screen $screen: the window stays after the start click"
  for i in 3 4 5; do
    case $i in
      3) prompt="Number of lap in a race : " ;;
      4) prompt="start angle (deg) = " ;;
      5) prompt="Comment (appear in var-link's screen) : " ;;
    esac
    xs_wait_until 20 xs_output_has "$prompt" || xs_fail "screen $screen: not asked \"$prompt\""
    xs_answer "${answers[i]}"
  done
  xs_editor_wait 20
  [ "$XS_STATUS" = 0 ] || xs_fail "screen $screen: exit status $XS_STATUS, expected 0 ($(tail -3 "$XS_RUN/stderr"))"
  if ! cmp "$XS_RUN/work/OVAL.92s" "$XS_TMP/scripted/OVAL.92s"; then
    xs_fail "screen $screen: the track file differs from the scripted editor's"
    od -An -tx1 "$XS_RUN/work/OVAL.92s" | head -12
    od -An -tx1 "$XS_TMP/scripted/OVAL.92s" | head -12
  fi
done
xs_finish
