#!/usr/bin/env bash
# With a display server the editor opens its window, and a complete run ends
# with exit status 0 and the track file: a key ends the centre line and left
# clicks place the markers and the start until the window has gone.
set -u
BUILD=${1:?build folder}
SRC=${2:?source folder}
# shellcheck source=tests/xwin/session.bash
. "$SRC/tests/xwin/session.bash"

xs_start_xvfb 1280x1024
xs_park_pointer
xs_editor_start || xs_finish
for answer in OVAL 15 118 3 90 "first window"; do xs_answer "$answer"; done

# The window shows the area and waits: a key ends the centre line.
if xs_editor_window 30 && xs_editor_ready 10; then
  xs_move 120 60
  sleep "$XS_GAP"
  xs_key Return
  # Eight marker clicks and the start, on a 240x118 area.
  for x in 20 40 60 80 100 120 140 160 180; do
    xs_window_gone && break
    xs_click "$x" 50
  done
else
  xs_fail "no window showing the green area"
fi
xs_editor_wait 30
[ "$XS_STATUS" = 0 ] || xs_fail "exit status $XS_STATUS, expected 0 ($(tail -3 "$XS_RUN/stderr"))"
[ -f "$XS_RUN/work/OVAL.92s" ] || xs_fail "no OVAL.92s written"
xs_finish
