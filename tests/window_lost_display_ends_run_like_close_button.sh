#!/usr/bin/env bash
# The window destroyed from outside (its X client killed, as xdotool
# windowkill and xkill do) in each step that waits in the window, and the X
# server going away, end the run as the close button does: exit status 255,
# no track file written, a file of the same name from an earlier run left as
# it was, the closing questions never asked, and no message from Xlib.
set -u
BUILD=${1:?build folder}
SRC=${2:?source folder}
# shellcheck source=tests/xwin/session.bash
. "$SRC/tests/xwin/session.bash"

earlier="$XS_TMP/earlier.92s"
printf 'a track file from an earlier run\n' >"$earlier"

# How the window goes, and in which step.
cases=(
  "windowkill centre-line"
  "windowkill markers"
  "windowkill start"
  "server-gone centre-line"
  "server-gone markers"
)

for case in "${cases[@]}"; do
  read -r how step <<<"$case"
  echo "$how in the step: $step"
  if [ -z "$XS_XVFB" ] || ! xs_running "$XS_XVFB"; then xs_start_xvfb 1280x1024; fi
  xs_park_pointer
  xs_editor_start || continue
  cp "$earlier" "$XS_RUN/work/OVAL.92s"
  for answer in OVAL 15 118 3 90 "not asked"; do xs_answer "$answer"; done
  if ! xs_editor_window 30 || ! xs_editor_ready 20; then
    xs_fail "$case: the window does not wait for input"
    xs_editor_wait 5
    continue
  fi
  xs_reach_step "$step" "$case"
  xs_window_exists || xs_fail "$case: the window is gone too early"
  case $how in
    windowkill) timeout 5 xdotool windowkill "$XS_WINDOW" || xs_fail "$case: xdotool windowkill failed" ;;
    server-gone)
      kill -KILL "$XS_XVFB"
      wait "$XS_XVFB" 2>/dev/null
      XS_XVFB=""
      ;;
  esac
  xs_editor_wait 20
  [ "$XS_STATUS" = 255 ] || xs_fail "$case: exit status $XS_STATUS, expected 255 ($(tail -3 "$XS_RUN/stderr"))"
  [ "$(ls -A "$XS_RUN/work")" = OVAL.92s ] || xs_fail "$case: files in the folder: $(ls -A "$XS_RUN/work")"
  cmp -s "$earlier" "$XS_RUN/work/OVAL.92s" || xs_fail "$case: the earlier OVAL.92s was changed"
  ! xs_output_has "Number of lap" || xs_fail "$case: the closing questions were asked"
  [ ! -s "$XS_RUN/stderr" ] || xs_fail "$case: messages on standard error: $(head -3 "$XS_RUN/stderr")"
done
xs_finish
