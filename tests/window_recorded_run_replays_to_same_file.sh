#!/usr/bin/env bash
# A run of the real window editor with --record BASE (clicks and keys
# through the X server, some of them typed into the window, the answers on
# standard input as they are asked) writes BASE.events and BASE.answers; the
# scripted editor given them makes the same track file, byte for byte, and
# asks the same questions.
set -u
BUILD=${1:?build folder}
SRC=${2:?source folder}
# shellcheck source=tests/xwin/session.bash
. "$SRC/tests/xwin/session.bash"

# An oval around (240, 120) on the 480x240 area, closed on its first point.
centre=("410 120" "360 170" "240 190" "120 170" "70 120" "120 70" "240 50" "360 70" "410 120")
markers=("240 25" "240 75" "45 120" "95 120" "240 165" "240 215" "385 120" "435 120")
start="410 140"

xs_start_xvfb 1280x1024
xs_park_pointer
xs_editor_start --record "$XS_TMP/session" || xs_finish
# A width out of range first: asked again, and recorded as typed.
for answer in OVAL 50 30 240; do xs_answer "$answer"; done
if ! xs_editor_window 30 || ! xs_editor_ready 20; then
  xs_fail "the window does not wait for input ($(tail -3 "$XS_RUN/stderr"))"
  xs_editor_wait 5
  xs_finish
fi
xs_draw_centre_line "${centre[@]}"
xs_step_key Return
xs_wait_until 20 xs_shows "$XS_BLACK" 240 65 || xs_fail "no road shown"
for point in "${markers[@]:0:4}"; do
  # shellcheck disable=SC2086
  xs_step_click $point
done
# A key typed into the window while the markers are placed begins the laps
# answer; the pointer wanders between clicks.
xs_key 1
xs_move 300 100
xs_move 200 150
for point in "${markers[@]:4}"; do
  # shellcheck disable=SC2086
  xs_step_click $point
done
# shellcheck disable=SC2086
xs_click $start
xs_wait_until 20 xs_window_gone || xs_fail "the window stays after the start click"
xs_wait_until 20 xs_output_has "Number of lap in a race : 1" || xs_fail "the key typed in the window does not begin the laps answer"
xs_answer 2
xs_wait_until 20 xs_output_has "start angle (deg) = " || xs_fail "not asked for the angle"
xs_answer 90
xs_wait_until 20 xs_output_has "Comment (appear in var-link's screen) : " || xs_fail "not asked for the comment"
xs_answer "recorded oval"
xs_editor_wait 20
[ "$XS_STATUS" = 0 ] || xs_fail "exit status $XS_STATUS, expected 0 ($(tail -3 "$XS_RUN/stderr"))"
[ -s "$XS_RUN/work/OVAL.92s" ] || xs_fail "no track file"
[ -s "$XS_TMP/session.events" ] || xs_fail "no events recorded"
grep -qx 'key 1' "$XS_TMP/session.events" || xs_fail "the key typed in the window is not in the events"
[ "$(cat "$XS_TMP/session.answers")" = "$(printf 'OVAL\n50\n30\n240\n2\n90\nrecorded oval')" ] ||
  xs_fail "the answers recorded are not the lines typed: $(od -c "$XS_TMP/session.answers" | head -5)"

mkdir "$XS_TMP/replay"
(cd "$XS_TMP/replay" && timeout 60 "$BUILD/velmora-trackedit-scripted" "$XS_TMP/session.events" \
  <"$XS_TMP/session.answers" >"$XS_TMP/replay.out" 2>"$XS_TMP/replay.err")
status=$?
[ "$status" = 0 ] || xs_fail "the replay ended with $status: $(cat "$XS_TMP/replay.err")"
if ! cmp "$XS_RUN/work/OVAL.92s" "$XS_TMP/replay/OVAL.92s"; then
  xs_fail "the replayed track file differs from the window's"
  cat "$XS_TMP/session.events"
fi
cmp -s "$XS_RUN/stdout" "$XS_TMP/replay.out" ||
  xs_fail "the replay's dialogue differs: $(cat "$XS_TMP/replay.out") / $(cat "$XS_RUN/stdout")"
xs_finish
