#!/usr/bin/env bash
# Closing the window as a window manager's close button does (a
# WM_DELETE_WINDOW message) ends the run with exit status 255 in each step
# that waits in the window: the centre line, the markers, the start.  No
# track file is written and the closing questions are never asked.  While
# each step waits for its click the window draws the cursor at the pointer.
set -u
BUILD=${1:?build folder}
SRC=${2:?source folder}
# shellcheck source=tests/xwin/session.bash
. "$SRC/tests/xwin/session.bash"

xs_start_xvfb 1280x1024

for step in centre-line markers start; do
  echo "closing in the step: $step"
  xs_park_pointer
  xs_editor_start || continue
  for answer in OVAL 15 118 3 90 "not asked"; do xs_answer "$answer"; done
  if ! xs_editor_window 30 || ! xs_editor_ready 20; then
    xs_fail "$step: the window does not wait for input"
    xs_editor_wait 5
    continue
  fi
  xs_reach_step "$step" "$step"
  # Its white inside, one pixel right of and two below its tip, on the grass
  # at (200, 90), a place every step's pointer range holds.
  xs_move 200 90
  xs_wait_until 10 xs_shows "$XS_WHITE" 201 92 || xs_fail "$step: the cursor is not drawn at the pointer"
  xs_window_exists || xs_fail "$step: the window is gone before it was closed"
  xs_close
  xs_editor_wait 20
  [ "$XS_STATUS" = 255 ] || xs_fail "$step: exit status $XS_STATUS, expected 255"
  [ -z "$(ls -A "$XS_RUN/work")" ] || xs_fail "$step: files left: $(ls -A "$XS_RUN/work")"
  ! xs_output_has "Number of lap" || xs_fail "$step: the closing questions were asked"
done
xs_finish
