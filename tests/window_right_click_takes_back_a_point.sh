#!/usr/bin/env bash
# In the window a right click takes back the last centre-line point: its
# line is gone from the window, the next left click joins the point before
# it, and the track file is the one of the run without the mistaken point.
set -u
BUILD=${1:?build folder}
SRC=${2:?source folder}
# shellcheck source=tests/xwin/session.bash
. "$SRC/tests/xwin/session.bash"

xs_start_xvfb 1280x1024
xs_park_pointer
xs_editor_start || xs_finish
for answer in OVAL 30 240 3 90 "right click"; do xs_answer "$answer"; done

if xs_editor_window 30 && xs_editor_ready 10; then
  xs_draw_centre_line "60 60" "180 60"
  # A mistaken point, then the right button alone.
  xs_draw_centre_line "180 100"
  xs_move 120 100
  sleep "$XS_GAP"
  timeout 5 xdotool click 3
  xs_wait_until 20 xs_shows "$XS_GREEN" 180 95 || xs_fail "the mistaken line is still shown after the right click"
  xs_shows "$XS_WHITE" 120 60 near || xs_fail "the line before the mistaken point is gone too"
  # The next point joins the point before the one taken back.
  xs_draw_centre_line "100 90"
  xs_key Return
  for x in 20 40 60 80 100 120 140 160 180; do
    xs_window_gone && break
    xs_click "$x" 50
  done
else
  xs_fail "no window showing the green area"
fi
xs_editor_wait 30
[ "$XS_STATUS" = 0 ] || xs_fail "exit status $XS_STATUS, expected 0 ($(tail -3 "$XS_RUN/stderr"))"
# The same clicks without the mistaken point, in the scripted editor.
mkdir -p "$XS_TMP/scripted"
printf 'click 60 60\nclick 180 60\nclick 100 90\nkey Enter\n' >"$XS_TMP/scripted/events"
for x in 20 40 60 80 100 120 140 160 180; do echo "click $x 50"; done >>"$XS_TMP/scripted/events"
(cd "$XS_TMP/scripted" && printf 'OVAL\n30\n240\n3\n90\nright click\n' | "$BUILD/velmora-trackedit-scripted" events >/dev/null 2>&1)
cmp -s "$XS_RUN/work/OVAL.92s" "$XS_TMP/scripted/OVAL.92s" ||
  xs_fail "the window's file differs from the scripted run without the mistaken point"
xs_finish
