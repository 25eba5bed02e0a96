#!/usr/bin/env bash
# The window editor waiting for input costs next to nothing: under Xvfb, with
# the window open in the centre-line step and nobody clicking, the editor's
# CPU time (user + system, all its threads, from /proc/PID/stat) over about
# five seconds must stay at or below 1% of one core.  Run by hand:
#   bash bench/window_idle_cpu.sh [BUILD_DIR] [SOURCE_DIR]
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$here/build}
SRC=${2:-$here}
# shellcheck source=tests/xwin/session.bash
. "$SRC/tests/xwin/session.bash"

limit_percent=1
seconds=5

xs_start_xvfb 1280x1024
xs_park_pointer
xs_editor_start || xs_finish
for answer in IDLE 40 480; do xs_answer "$answer"; done
if ! xs_editor_window 30 || ! xs_editor_ready 20; then
  xs_fail "the window does not wait for input"
  xs_finish
fi
# A line on the area, the pointer resting inside the window.
xs_draw_centre_line "100 100" "500 300"
sleep 1

cpu_ticks() { awk '{print $14 + $15}' "/proc/$XS_EDITOR/stat"; }
hz=$(getconf CLK_TCK)
t0=$(date +%s%N)
c0=$(cpu_ticks)
sleep "$seconds"
c1=$(cpu_ticks)
t1=$(date +%s%N)
xs_running "$XS_EDITOR" || xs_fail "the editor ended while it was measured"
# CPU time over wall time, in hundredths of a percent.
used=$(((c1 - c0) * 1000000000 / hz))
wall=$((t1 - t0))
hundredths=$((used * 10000 / wall))
printf 'idle CPU: %d.%02d%% of one core (%d ticks of 1/%d s in %d.%03d s)\n' \
  $((hundredths / 100)) $((hundredths % 100)) $((c1 - c0)) "$hz" $((wall / 1000000000)) $((wall / 1000000 % 1000))
[ "$hundredths" -le $((limit_percent * 100)) ] || xs_fail "idle CPU above $limit_percent% of one core"

xs_close
xs_editor_wait 20
xs_finish
