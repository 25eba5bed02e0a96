#!/usr/bin/env bash
# How soon the window shows the track area, and what the window editor costs
# in memory, under Xvfb:
#  - first frame: from the height answer on standard input to the first
#    frame in the window that shows the green area (median and worst of a
#    few runs, on a 1280x1024 screen);
#  - peak resident memory of the editor (VmHWM) with its window open;
#  - on a 1920x1440 screen, the window resized to the whole screen so that
#    the picture is shown at scale 3: from the resize to the first frame at
#    the new scale, and from a pointer move to the cursor shown at its new
#    place (median of a few moves).
# Targets: first frame at most 60 ms, peak memory at most 25 MB.
# Run by hand:  bash bench/window_first_frame.sh [BUILD_DIR] [SOURCE_DIR]
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$here/build}
SRC=${2:-$here}
XS_BUDGET=${XS_BUDGET:-280}
# shellcheck source=tests/xwin/session.bash
. "$SRC/tests/xwin/session.bash"
XS_WAITER=""
trap '[ -n "$XS_WAITER" ] && kill "$XS_WAITER" 2>/dev/null; xs_cleanup' EXIT

limit_first_ms=60
limit_peak_kb=$((25 * 1024))
runs=${RUNS:-5}

now_ns() { date +%s%N; }

# Starts `xwin wait-pixel ARGS...` into FILE and waits until it listens.
start_waiter() {
  local file=$1
  shift
  "$XWIN" wait-pixel "$@" >"$file" 2>&1 &
  XS_WAITER=$!
  xs_wait_until 10 grep -q ready "$file"
}

# Waits for the waiter; sets WAITED to the milliseconds (one decimal) from
# T0 to the time it wrote to FILE; false when it saw nothing.
waited_ms() {
  local file=$1 t0=$2 t1
  WAITED=""
  wait "$XS_WAITER" 2>/dev/null
  XS_WAITER=""
  t1=$(awk 'NR == 2 {print $1}' "$file")
  [ -n "$t1" ] || return 1
  WAITED=$(((t1 - t0) / 1000000)).$(((t1 - t0) / 100000 % 10))
}

peak_kb() { awk '/^VmHWM:/ {print $2}' "/proc/$XS_EDITOR/status"; }

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
worst() { sort -n | tail -1; }

# One run up to the first frame: sets FIRST_MS; the editor waits in the
# centre-line step afterwards.
first_frame_run() {
  FIRST_MS=""
  xs_park_pointer
  xs_editor_start || return 1
  xs_answer OVAL
  xs_answer 15
  xs_wait_until 20 xs_output_has "heigth in pixels" || {
    xs_fail "the height is not asked"
    return 1
  }
  start_waiter "$XS_TMP/first" Velmora 1 1 "$XS_GREEN" 30 || {
    xs_fail "the pixel waiter did not start"
    return 1
  }
  local t0
  t0=$(now_ns)
  xs_answer 118
  waited_ms "$XS_TMP/first" "$t0" || {
    xs_fail "the area was not shown"
    return 1
  }
  FIRST_MS=$WAITED
  xs_editor_window 10 && xs_pick_window
}

end_run() {
  if [ -n "$XS_WINDOW" ]; then
    xs_close
    xs_editor_wait 20
  else
    xs_stop "$XS_EDITOR"
    xs_editor_wait 5
  fi
}

xs_start_xvfb 1280x1024
firsts=()
peak=0
for i in $(seq "$runs"); do
  first_frame_run || {
    end_run
    continue
  }
  firsts+=("$FIRST_MS")
  kb=$(peak_kb)
  [ "${kb:-0}" -gt "$peak" ] && peak=$kb
  end_run
done
if [ "${#firsts[@]}" -gt 0 ]; then
  med=$(printf '%s\n' "${firsts[@]}" | median)
  max=$(printf '%s\n' "${firsts[@]}" | worst)
  printf 'window first frame after the height answer: median %s ms, worst %s ms (%d runs, screen 1280x1024, scale %s)\n' \
    "$med" "$max" "${#firsts[@]}" "$XS_SCALE"
  [ "${max%.*}" -lt "$limit_first_ms" ] || xs_fail "first frame later than $limit_first_ms ms"
fi
printf 'window editor peak resident memory: %d.%d MB\n' $((peak / 1024)) $((peak * 10 / 1024 % 10))
[ "$peak" -le "$limit_peak_kb" ] || xs_fail "peak memory above $((limit_peak_kb / 1024)) MB"

# Scale 3 on a large screen.
xs_start_xvfb 1920x1440
if first_frame_run; then
  echo "screen 1920x1440: first frame after $FIRST_MS ms at scale $XS_SCALE"
  # (200, 100) is green in the area, and black at its place in the window
  # at the old scale: it turns green with the first frame at scale 3.
  timeout 5 xdotool windowmove --sync "$XS_WINDOW" 0 0
  start_waiter "$XS_TMP/resize" "$XS_WINDOW" 200 100 "$XS_GREEN" 20 3
  t0=$(now_ns)
  timeout 5 xdotool windowsize "$XS_WINDOW" 1920 1440
  if waited_ms "$XS_TMP/resize" "$t0"; then
    xs_geometry
    echo "resized to ${XS_WW}x$XS_WH: first frame at scale $XS_SCALE after $WAITED ms"
    [ "$XS_SCALE" = 3 ] || xs_fail "the window does not show the picture at scale 3"
  else
    xs_fail "no frame at scale 3 after the resize"
  fi
  # The cursor moved to a point of the area (the pointer is confined to
  # it): its white inside, one pixel right and two down from its tip, on
  # the green shows it.
  moves=()
  for point in "30 30" "150 60" "60 80" "200 40" "100 50" "40 70" "180 80"; do
    read -r x y <<<"$point"
    read -r sx sy <<<"$(xs_screen_xy "$x" "$y")"
    start_waiter "$XS_TMP/move" "$XS_WINDOW" $((x + 1)) $((y + 2)) "$XS_WHITE" 10 || continue
    t0=$(now_ns)
    timeout 5 xdotool mousemove "$sx" "$sy"
    if waited_ms "$XS_TMP/move" "$t0"; then
      moves+=("$WAITED")
    else
      xs_fail "the cursor was not shown at $x $y"
    fi
  done
  if [ "${#moves[@]}" -gt 0 ]; then
    printf 'scale 3: pointer move to cursor shown: median %s ms, worst %s ms (%d moves)\n' \
      "$(printf '%s\n' "${moves[@]}" | median)" "$(printf '%s\n' "${moves[@]}" | worst)" "${#moves[@]}"
  fi
  kb=$(peak_kb)
  printf 'scale 3: peak resident memory: %d.%d MB\n' $((kb / 1024)) $((kb * 10 / 1024 % 10))
  end_run
fi
xs_finish
