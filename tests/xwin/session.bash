# Shared by the real-window tests and the idle benchmark (sourced, not run):
# an Xvfb server of their own, the window editor on a FIFO, clicks and keys in
# display pixels, screenshots and their pixels.  Every wait is bounded, and
# everything started here is stopped when the sourcing script exits.
#
# Before sourcing: BUILD (the build folder) and SRC (the source folder).
# shellcheck disable=SC2034  # variables set here are read by the scripts that source it

BUILD=$(cd "$BUILD" && pwd)
SRC=$(cd "$SRC" && pwd)

XS_TMP=$(mktemp -d "${TMPDIR:-/tmp}/velmora-window.XXXXXX")
XS_XVFB=""       # pid of the X server
XS_EDITOR=""     # pid of the editor last started
XS_WATCH=""      # pid of the window watcher
XS_IN=""         # our write end of the editor's standard input
XS_RUN=""        # the folder of the editor's run: stdin, stdout, stderr, work/
XS_WINDOW=""     # its window id
XS_STATUS=""     # its exit status, once it ended
XS_FAILED=0
XS_GAP=${XS_GAP:-0.1}    # seconds between a move and a click, and after a click
XWIN="$BUILD/tests/xwin/xwin"
# Every wait ends by this time at the latest, so that a failing script ends
# well before the test's own time limit, and cleans up after itself.
XS_DEADLINE=$(($(date +%s%N) + ${XS_BUDGET:-200} * 1000000000))

xs_stop() {  # pid: TERM, then KILL if it is still there after a second
  local pid=$1 i
  [ -n "$pid" ] || return 0
  kill -TERM "$pid" 2>/dev/null || return 0
  for i in $(seq 20); do
    xs_running "$pid" || return 0
    sleep 0.05
  done
  kill -KILL "$pid" 2>/dev/null
}

xs_cleanup() {
  [ -n "$XS_IN" ] && eval "exec $XS_IN>&-"
  xs_stop "$XS_WATCH"
  xs_stop "$XS_EDITOR"
  xs_stop "$XS_XVFB"
  wait 2>/dev/null
  rm -rf "$XS_TMP"
}
trap xs_cleanup EXIT
trap 'exit 130' INT TERM HUP

xs_fail() {
  echo "FAIL: $*"
  XS_FAILED=$((XS_FAILED + 1))
}

xs_finish() {
  if [ "$XS_FAILED" -gt 0 ]; then
    echo "$XS_FAILED check(s) failed"
    exit 1
  fi
  echo "passed"
  exit 0
}

# A process that still runs (a zombie has ended).
xs_running() {
  local state
  state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}

# Polls `command...` every 50 ms until it succeeds; false after SECONDS.
xs_wait_until() {
  local seconds=$1 end
  shift
  end=$(($(date +%s%N) + ${seconds%.*} * 1000000000))
  [ "$end" -lt "$XS_DEADLINE" ] || end=$XS_DEADLINE
  while ! "$@"; do
    [ "$(date +%s%N)" -lt "$end" ] || return 1
    sleep 0.05
  done
}

# Xvfb with a screen of SIZE (1280x1024), on a display number it picks
# itself; a server started before is stopped first.
xs_start_xvfb() {
  local tool
  for tool in Xvfb xdpyinfo xwininfo xdotool import "$XWIN"; do
    if ! command -v "$tool" >/dev/null; then
      echo "missing: $tool (dev/install-deps.sh installs the packages; xwin is built with the project)"
      exit 1
    fi
  done
  xs_stop "$XS_XVFB"
  : >"$XS_TMP/display"
  Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 "${1}x24" 3>"$XS_TMP/display" >"$XS_TMP/xvfb.log" 2>&1 &
  XS_XVFB=$!
  if ! xs_wait_until 15 grep -q '[0-9]' "$XS_TMP/display"; then
    echo "Xvfb did not start:"
    cat "$XS_TMP/xvfb.log"
    exit 1
  fi
  DISPLAY=":$(tr -dc 0-9 <"$XS_TMP/display")"
  export DISPLAY
  unset WAYLAND_DISPLAY
  if ! xs_wait_until 15 timeout 5 xdpyinfo >/dev/null 2>&1; then
    echo "Xvfb on $XS_DISPLAY does not answer"
    exit 1
  fi
}

# Starts the window editor in a new folder, its standard input a FIFO that we
# keep open (answers are written with xs_answer whenever they are due), its
# output in $XS_RUN/stdout, its working folder $XS_RUN/work.  The window
# watcher listens before the editor starts, so even a window that is gone at
# once is seen.  Arguments are handed to the editor.
xs_editor_start() {
  xs_stop "$XS_WATCH"
  XS_RUN=$(mktemp -d "$XS_TMP/run.XXXXXX")
  mkdir "$XS_RUN/work"
  XS_WINDOW=""
  XS_STATUS=""
  mkfifo "$XS_RUN/stdin"
  [ -n "$XS_IN" ] && eval "exec $XS_IN>&-"
  exec {XS_IN}<>"$XS_RUN/stdin"
  "$XWIN" watch-map Velmora 120 >"$XS_RUN/window" 2>"$XS_RUN/watch.err" &
  XS_WATCH=$!
  if ! xs_wait_until 10 grep -q ready "$XS_RUN/window"; then
    xs_fail "the window watcher did not start: $(cat "$XS_RUN/watch.err")"
    return 1
  fi
  (cd "$XS_RUN/work" && exec "$BUILD/velmora-trackedit" "$@" {XS_IN}>&-) <"$XS_RUN/stdin" >"$XS_RUN/stdout" 2>"$XS_RUN/stderr" &
  XS_EDITOR=$!
}

xs_answer() {  # one line on the editor's standard input
  printf '%s\n' "$1" >&"$XS_IN"
}

xs_seen_window() { grep -qx '[0-9][0-9]*' "$XS_RUN/window"; }

# Waits until the editor's window has been mapped, even if it is gone again.
xs_editor_window() {
  local seconds=${1:-20}
  # An editor that ended may still have shown a window for a moment.
  xs_wait_until "$seconds" eval 'xs_seen_window || xs_editor_ended'
  xs_editor_ended && xs_wait_until 2 xs_seen_window
  if ! xs_seen_window; then
    xs_fail "no window appeared within $seconds s (editor output: $(cat "$XS_RUN/stdout"); $(tail -3 "$XS_RUN/stderr"))"
    return 1
  fi
}

# The last window mapped, if it is still up; sets XS_WINDOW and its geometry.
xs_pick_window() {
  local id
  id=$(grep -x '[0-9][0-9]*' "$XS_RUN/window" | tail -1)
  [ -n "$id" ] && timeout 5 xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' || return 1
  XS_WINDOW=$id
  xs_geometry
}

# The window is up and shows the green area: the editor has drawn it and
# asks for input (the picture reaches the window when input is read).
xs_area_shown() { xs_pick_window && xs_shows "$XS_GREEN" 1 1; }

xs_editor_ready() {
  local seconds=${1:-20}
  xs_wait_until "$seconds" eval 'xs_area_shown || xs_editor_ended' && ! xs_editor_ended && xs_area_shown
}

xs_window_exists() {
  [ -n "$XS_WINDOW" ] && timeout 5 xwininfo -id "$XS_WINDOW" >/dev/null 2>&1
}

xs_window_gone() { ! xs_window_exists; }

# Waits for the editor to end; sets XS_STATUS.  After SECONDS it is killed
# and the check fails.
xs_editor_ended() { ! xs_running "$XS_EDITOR"; }

xs_editor_wait() {
  local seconds=${1:-20}
  if ! xs_wait_until "$seconds" xs_editor_ended; then
    xs_fail "the editor did not end within $seconds s"
    xs_stop "$XS_EDITOR"
  fi
  wait "$XS_EDITOR" 2>/dev/null
  XS_STATUS=$?
  XS_EDITOR=""
  xs_stop "$XS_WATCH"
  XS_WATCH=""
}

xs_output_has() { grep -qF -- "$1" "$XS_RUN/stdout"; }

# Where display pixel (0, 0) lies: the window's place on the screen, the
# largest whole factor by which the 640x480 picture fits, centred in it.
xs_geometry() {
  local X Y WIDTH HEIGHT SCREEN WINDOW shell
  shell=$(timeout 5 xdotool getwindowgeometry --shell "$XS_WINDOW" 2>/dev/null) || return 1
  eval "$shell"
  XS_WX=$X XS_WY=$Y XS_WW=$WIDTH XS_WH=$HEIGHT
  local sx=$((WIDTH / 640)) sy=$((HEIGHT / 480))
  XS_SCALE=$((sx < sy ? sx : sy))
  if [ "$XS_SCALE" -lt 1 ]; then
    xs_fail "window ${WIDTH}x$HEIGHT is smaller than the picture"
    return 1
  fi
  XS_OX=$(((WIDTH - 640 * XS_SCALE) / 2))
  XS_OY=$(((HEIGHT - 480 * XS_SCALE) / 2))
}

# Window and screen coordinates of the middle of display pixel (x, y).
xs_window_xy() { echo $((XS_OX + $1 * XS_SCALE + XS_SCALE / 2)) $((XS_OY + $2 * XS_SCALE + XS_SCALE / 2)); }
xs_screen_xy() { echo $((XS_WX + XS_OX + $1 * XS_SCALE + XS_SCALE / 2)) $((XS_WY + XS_OY + $2 * XS_SCALE + XS_SCALE / 2)); }

xs_park_pointer() {  # a corner of the screen, outside any window opened centred
  timeout 5 xdotool mousemove 0 0
}

xs_move() {  # display pixel (x, y)
  local sx sy
  read -r sx sy <<<"$(xs_screen_xy "$1" "$2")"
  # --sync waits for the pointer to move, so not when it is there already.
  [ "$(timeout 5 xdotool getmouselocation 2>/dev/null | cut -d' ' -f1,2)" = "x:$sx y:$sy" ] && return 0
  timeout 5 xdotool mousemove --sync "$sx" "$sy" || timeout 5 xdotool mousemove "$sx" "$sy"
}

xs_click() {  # left click at display pixel (x, y)
  xs_move "$1" "$2"
  sleep "$XS_GAP"
  timeout 5 xdotool click 1
  sleep "$XS_GAP"
}

xs_key() {  # a key (xdotool's name) to the editor's window
  timeout 5 xdotool windowfocus --sync "$XS_WINDOW" 2>/dev/null || timeout 5 xdotool windowfocus "$XS_WINDOW"
  timeout 5 xdotool key --clearmodifiers "$1"
}

xs_title() { timeout 5 xdotool getwindowname "$XS_WINDOW" 2>/dev/null; }

xs_title_changed_from() { [ "$(xs_title)" != "$1" ]; }

# A click or a key that ends a step: the window's title names the next step
# (or the window is gone) once the editor has taken it.
xs_step_click() {
  local before
  before=$(xs_title)
  xs_click "$1" "$2"
  xs_wait_until 20 xs_title_changed_from "$before" || xs_fail "the click at $1 $2 did not end the step \"$before\""
}

xs_step_key() {
  local before
  before=$(xs_title)
  xs_key "$1"
  xs_wait_until 20 xs_title_changed_from "$before" || xs_fail "the key $1 did not end the step \"$before\""
}

# Clicks the points of a centre line, "x y" each, and waits after each one
# until the window shows it in white: the point itself for the first one,
# the middle of the new line for the others (the pointer moves on to the
# next point first, so that the cursor does not hide them).
xs_draw_centre_line() {
  local point x y px="" py="" next i=0 points=("$@")
  for point in "${points[@]}"; do
    read -r x y <<<"$point"
    xs_click "$x" "$y"
    next=${points[i + 1]:-}
    if [ -n "$next" ]; then
      # shellcheck disable=SC2086
      xs_move $next
    else
      xs_move $(((x + ${px:-$x}) / 2 + 30)) $(((y + ${py:-$y}) / 2 + 30))
    fi
    if [ -z "$px" ]; then
      xs_wait_until 20 xs_shows "$XS_WHITE" "$x" "$y" || xs_fail "the point $x $y is not shown"
    else
      xs_wait_until 20 xs_shows "$XS_WHITE" $(((x + px) / 2)) $(((y + py) / 2)) near ||
        xs_fail "the line from $px $py to $x $y is not shown"
    fi
    px=$x py=$y i=$((i + 1))
  done
}

# The editor waiting in STEP (centre-line, markers or start) of a small run:
# a two-point centre line, then for the later steps the key that ends it and
# the marker clicks before that step.  LABEL names the case in a failure.
XS_STEP_MARKERS=("30 30" "30 90" "60 30" "60 90" "180 30" "180 90" "120 40" "120 80")
xs_reach_step() {  # step label
  local step=$1 label=$2 point
  case $step in
    centre-line)
      xs_draw_centre_line "60 60"
      ;;
    markers)
      xs_draw_centre_line "60 60" "180 60"
      xs_step_key Return
      xs_step_click 30 30
      ;;
    start)
      xs_draw_centre_line "60 60" "180 60"
      xs_step_key Return
      for point in "${XS_STEP_MARKERS[@]}"; do
        # shellcheck disable=SC2086
        xs_step_click $point
      done
      xs_wait_until 10 xs_shows "$XS_GREEN" 124 60 || xs_fail "$label: segment 4 is not drawn"
      ;;
  esac
}

xs_close() {  # the window manager's close button
  "$XWIN" close "$XS_WINDOW" || xs_fail "could not ask the window to close"
}

# Screenshot of the editor's window as a binary PPM; sets XS_PPM_W, _H, _OFF.
xs_shot() {
  local file=$1 magic size depth lines=3
  timeout 20 import -silent -window "$(printf '0x%x' "$XS_WINDOW")" -depth 8 "ppm:$file" 2>/dev/null || return 1
  {
    read -r magic
    read -r size
    while [ "${size#\#}" != "$size" ]; do
      read -r size
      lines=$((lines + 1))
    done
    read -r depth
  } <"$file"
  [ "$magic" = P6 ] && [ "$depth" = 255 ] || return 1
  XS_PPM_W=${size% *}
  XS_PPM_H=${size#* }
  XS_PPM_OFF=$(head -n "$lines" "$file" | wc -c)
}

# The colour (rrggbb) of display pixel (x, y) in the screenshot FILE.
xs_pixel() {
  local file=$1 wx wy
  read -r wx wy <<<"$(xs_window_xy "$2" "$3")"
  od -An -tx1 -v -j $((XS_PPM_OFF + (wy * XS_PPM_W + wx) * 3)) -N3 "$file" | tr -d ' \n'
}

# The window shows colour C at display pixel (x, y), or, with a fourth
# argument "near", somewhere in the 3x3 pixels around it.
xs_shows() {
  local colour=$1 x=$2 y=$3 near=${4:-} dx dy
  xs_shot "$XS_TMP/poll.ppm" || return 1
  if [ -z "$near" ]; then
    [ "$(xs_pixel "$XS_TMP/poll.ppm" "$x" "$y")" = "$colour" ]
    return
  fi
  for dy in -1 0 1; do
    for dx in -1 0 1; do
      [ "$(xs_pixel "$XS_TMP/poll.ppm" $((x + dx)) $((y + dy)))" = "$colour" ] && return 0
    done
  done
  return 1
}

XS_BLACK=000000
XS_GREEN=00aa00
XS_WHITE=ffffff
