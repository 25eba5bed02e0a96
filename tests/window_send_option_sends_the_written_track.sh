#!/usr/bin/env bash
# The window editor with --send virtual: after a complete run in the real
# window the track file is written and goes to the stand-in TI-92 on the
# link libraries' virtual cable; the packets equal those of the libraries'
# own sender for the same file, and the run ends with 0.  The whole script
# runs in an IPC namespace of its own (the virtual cable's shared memory,
# and the X server's with it).
set -u
BUILD=$(cd "${1:?build folder}" && pwd)
SRC=$(cd "${2:?source folder}" && pwd)
if [ -z "${VELMORA_IN_IPC_NAMESPACE:-}" ]; then
  if ! unshare --ipc true 2>/dev/null; then
    echo "unshare --ipc is not available here: skipped"
    exit 77
  fi
  VELMORA_IN_IPC_NAMESPACE=1 exec unshare --ipc bash "$0" "$BUILD" "$SRC"
fi
# shellcheck source=tests/xwin/session.bash
. "$SRC/tests/xwin/session.bash"

standin() {  # STANDIN-OPTIONS...: the stand-in TI-92 on the virtual cable
  rm -f "$XS_TMP/ready" "$XS_TMP/transcript"
  "$BUILD/velmora-standin-ti92" --vti --ready "$XS_TMP/ready" --transcript "$XS_TMP/transcript" --limit 60 "$@" </dev/null &
  CALC=$!
  xs_wait_until 5 test -e "$XS_TMP/ready" || xs_fail "the stand-in TI-92 did not start"
}

xs_start_xvfb 1280x1024
xs_park_pointer
standin
xs_editor_start --send virtual || xs_finish
for answer in OVAL 15 118 3 90 "sent from the window"; do xs_answer "$answer"; done
if xs_editor_window 30 && xs_editor_ready 10; then
  xs_move 120 60
  sleep "$XS_GAP"
  xs_key Return
  for x in 20 40 60 80 100 120 140 160 180; do
    xs_window_gone && break
    xs_click "$x" 50
  done
else
  xs_fail "no window showing the green area"
fi
xs_editor_wait 30
xs_wait_until 5 bash -c "! kill -0 $CALC 2>/dev/null" || xs_stop "$CALC"
wait "$CALC" 2>/dev/null
[ "$XS_STATUS" = 0 ] || xs_fail "exit status $XS_STATUS, expected 0 ($(tail -3 "$XS_RUN/stderr"))"
grep -q '^sent main.OVAL ([0-9]* bytes) to the TI-92$' "$XS_RUN/stderr" || xs_fail "no closing line of the sender: $(cat "$XS_RUN/stderr")"
if [ -f "$XS_RUN/work/OVAL.92s" ]; then
  mv "$XS_TMP/transcript" "$XS_TMP/window.transcript"
  standin
  timeout 30 "$BUILD/velmora-link-libraries-send" "$XS_RUN/work/OVAL.92s" 2>"$XS_TMP/libraries.err" ||
    xs_fail "the libraries' sender failed: $(cat "$XS_TMP/libraries.err")"
  wait "$CALC" 2>/dev/null
  cmp -s "$XS_TMP/window.transcript" "$XS_TMP/transcript" ||
    xs_fail "the packets differ from the libraries' for the same file: $(diff "$XS_TMP/window.transcript" "$XS_TMP/transcript" | head -4 | cut -c1-70)"
else
  xs_fail "no OVAL.92s written"
fi
xs_finish
