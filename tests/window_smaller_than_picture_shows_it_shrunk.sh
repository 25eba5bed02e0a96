#!/usr/bin/env bash
# A window made smaller than the picture shows all of it shrunk to the
# largest size that keeps its shape, centred with black bars, and clicks in
# it land on the display pixels they point at: in a 320x300 window the
# picture is 320x240 under a 30-pixel bar, each window pixel two display
# pixels wide and high.
set -u
BUILD=${1:?build folder}
SRC=${2:?source folder}
# shellcheck source=tests/xwin/session.bash
. "$SRC/tests/xwin/session.bash"

xs_start_xvfb 1280x1024
xs_park_pointer
xs_editor_start || xs_finish
for answer in OVAL 15 118; do xs_answer "$answer"; done
if ! xs_editor_window 30 || ! xs_editor_ready 20; then
  xs_fail "the window does not wait for input"
  xs_finish
fi
timeout 5 xdotool windowsize "$XS_WINDOW" 320 300

# The colour at window pixel (x, y) in the last screenshot.
window_pixel() {
  od -An -tx1 -v -j $((XS_PPM_OFF + ($2 * XS_PPM_W + $1) * 3)) -N3 "$XS_TMP/small.ppm" | tr -d ' \n'
}
# Window pixel, colour, what it shows.
samples=(
  "160 10 $XS_BLACK bar above"
  "160 290 $XS_BLACK bar below"
  "2 32 $XS_GREEN the area's top-left corner"
  "100 80 $XS_GREEN the middle of the area"
  "118 50 $XS_GREEN the area's right edge"
  "122 50 $XS_BLACK beside the area"
  "60 90 $XS_BLACK below the area"
)
shows_shrunk() {
  local sample x y colour
  xs_shot "$XS_TMP/small.ppm" && [ "$XS_PPM_W" = 320 ] && [ "$XS_PPM_H" = 300 ] || return 1
  for sample in "${samples[@]}"; do
    read -r x y colour _ <<<"$sample"
    [ "$(window_pixel "$x" "$y")" = "$colour" ] || return 1
  done
}
if ! xs_wait_until 20 shows_shrunk; then
  for sample in "${samples[@]}"; do
    read -r x y colour what <<<"$sample"
    got=$(window_pixel "$x" "$y")
    [ "$got" = "$colour" ] || xs_fail "window pixel $x $y ($what) is $got, expected $colour"
  done
fi

# Two clicks at window (30, 45) and (90, 45): display (60, 30) and (180, 30);
# the line between them shows at window (60, 45), display (120, 30).
eval "$(timeout 5 xdotool getwindowgeometry --shell "$XS_WINDOW")"
for wx in 30 90; do
  timeout 5 xdotool mousemove --sync $((X + wx)) $((Y + 45))
  sleep "$XS_GAP"
  timeout 5 xdotool click 1
  sleep "$XS_GAP"
done
line_shown() { xs_shot "$XS_TMP/small.ppm" && [ "$(window_pixel 60 45)" = "$XS_WHITE" ]; }
xs_wait_until 20 line_shown || xs_fail "the line between the two clicks is not shown where they were"

xs_close
xs_editor_wait 20
[ "$XS_STATUS" = 255 ] || xs_fail "exit status $XS_STATUS, expected 255"
xs_finish
