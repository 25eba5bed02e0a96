#!/usr/bin/env bash
# velmora-tracksend through the link libraries' own drivers for real cables:
# the serial GrayLink's on a pseudo-terminal (a stand-in loaded with
# LD_PRELOAD answers the serial-port ioctl a pty lacks), and the SilverLink's
# USB driver on a stand-in libusb (LD_PRELOAD) whose bulk transfers go to the
# stand-in TI-92.  The packets equal the link libraries' transcripts; the
# cable is configured, claimed, released and closed in order; a refusal, a
# missing cable, a cable without permission and a device that is no serial
# port each give their words.  Both stand-ins refuse to open any real
# serial, parallel or USB device.
set -u
BUILD=$(cd "${1:?build folder}" && pwd)
SRC=$(cd "${2:?source folder}" && pwd)
GOLDEN=$SRC/tests/golden
WORK=$(mktemp -d)
calc=
trap '[ -n "$calc" ] && kill $calc 2>/dev/null; rm -rf "$WORK"' EXIT
passed=0 failed=0
pass() { passed=$((passed + 1)); }
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }
# Under the sanitizers the stand-ins come before their runtime: allowed.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0
PTY_SERIAL=$BUILD/libvelmora-pty-serial.so
FAKE_USB=$BUILD/libvelmora-fake-silverlink.so

# line STANDIN-OPTIONS...: the stand-in TI-92 on a new pty linked at $WORK/line.
line() {
  rm -f "$WORK/ready" "$WORK/transcript" "$WORK/usb.log"
  "$BUILD/velmora-standin-ti92" --pty "$WORK/line" --ready "$WORK/ready" --transcript "$WORK/transcript" \
    --limit 20 "$@" </dev/null &
  calc=$!
  for _ in $(seq 200); do [ -e "$WORK/ready" ] && break; sleep 0.02; done
}
# done_line: the stand-in's end (it ends by itself after a whole send).
done_line() {
  for _ in $(seq 25); do kill -0 $calc 2>/dev/null || break; sleep 0.02; done
  kill $calc 2>/dev/null
  wait $calc 2>/dev/null
  calc=
}
graylink() {
  LD_PRELOAD=$PTY_SERIAL timeout 30 "$BUILD/velmora-tracksend" --cable graylink "$@" 2>"$WORK/err"
  status=$?
}
silverlink() {
  VELMORA_FAKE_SILVERLINK=${USB_LINE-$WORK/line} VELMORA_FAKE_SILVERLINK_LOG=$WORK/usb.log LD_PRELOAD=$FAKE_USB \
    timeout 30 "$BUILD/velmora-tracksend" "$@" 2>"$WORK/err"
  status=$?
}
cable_order_kept() {
  [ "$(grep -v '^open$\|^close$' "$WORK/usb.log" | head -2 | tr '\n' ,)" = "set_configuration 1,claim_interface 0," ] &&
    [ "$(tail -2 "$WORK/usb.log" | tr '\n' ,)" = "release_interface 0,close," ] &&
    ! grep -q 'broken rule' "$WORK/usb.log"
}

# The serial GrayLink on a pty.
for track in oval.92s:oval.92.transcript link/accents.92s:accents.92.transcript; do
  line
  graylink --device "$WORK/line" "$GOLDEN/${track%%:*}"
  done_line
  if [ "$status" = 0 ] && cmp -s "$WORK/transcript" "$GOLDEN/link/${track#*:}"; then pass
  else fail "graylink, ${track%%:*}: status $status, $(cat "$WORK/err")"; fi
done
graylink --device "$WORK/nothing-here" "$GOLDEN/oval.92s"
if [ "$status" = 2 ] && grep -q "no such device: $WORK/nothing-here" "$WORK/err"; then pass
else fail "graylink at a missing device: status $status, $(cat "$WORK/err")"; fi
graylink --device /dev/null "$GOLDEN/oval.92s"
if [ "$status" = 2 ] && grep -q "/dev/null is no serial or parallel port" "$WORK/err"; then pass
else fail "graylink at /dev/null: status $status, $(cat "$WORK/err")"; fi

# The SilverLink through the libraries' USB driver.
line
silverlink "$GOLDEN/scribble.92s"
done_line
if [ "$status" = 0 ] && cmp -s "$WORK/transcript" "$GOLDEN/link/scribble.92.transcript" && cable_order_kept; then pass
else fail "silverlink, scribble.92s: status $status, $(cat "$WORK/err"), cable: $(tr '\n' , <"$WORK/usb.log")"; fi
line --plus
silverlink --calc 92p "$GOLDEN/oval.92s"
done_line
if [ "$status" = 0 ] && cmp -s "$WORK/transcript" "$GOLDEN/link/oval.92p.transcript" && cable_order_kept; then pass
else fail "silverlink, TI-92 Plus: status $status, $(cat "$WORK/err")"; fi
line --refuse
silverlink "$GOLDEN/oval.92s"
done_line
if [ "$status" = 1 ] && grep -q "the calculator refused the variable" "$WORK/err" && cable_order_kept; then pass
else fail "silverlink, refused: status $status, $(cat "$WORK/err"), cable: $(tr '\n' , <"$WORK/usb.log")"; fi
USB_LINE= silverlink "$GOLDEN/oval.92s"
if [ "$status" = 2 ] && grep -q "no SilverLink cable found: is it plugged in?" "$WORK/err"; then pass
else fail "silverlink unplugged: status $status, $(cat "$WORK/err")"; fi
line
VELMORA_FAKE_SILVERLINK_DENY=1 silverlink "$GOLDEN/oval.92s"
done_line
if [ "$status" = 2 ] && grep -q "no permission to use the SilverLink cable: on Linux install the link libraries' udev rule" "$WORK/err" &&
   [ ! -s "$WORK/transcript" ]; then pass
else fail "silverlink without permission: status $status, $(cat "$WORK/err")"; fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
