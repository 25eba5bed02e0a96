#!/usr/bin/env bash
# velmora-tracksend on the link libraries' virtual cable, against the
# stand-in TI-92: the packets equal the transcripts recorded from the link
# libraries' own sender (ticalcs_calc_send_var), which is sent again here so
# a change of the libraries shows too; a refusal ends with status 1, silence
# and a lost byte with a timeout message and status 2, and a file too large
# for one packet is refused before any byte goes.  Each run has an IPC
# namespace of its own.  tests/golden/link/accents.92s is the oval of
# tests/golden/oval.events named "ÉtéΣ".
set -u
BUILD=${1:?build folder}
SRC=${2:?source folder}
GOLDEN=$SRC/tests/golden
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
passed=0 failed=0
pass() { passed=$((passed + 1)); }
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }

source "$SRC/tests/ti92/on_virtual_cable.sh"
SEND=("$BUILD/velmora-tracksend" --cable virtual)

# The recorded tracks, TI-92 and TI-92 Plus: the libraries send the
# golden bytes, and so does velmora-tracksend.
while read -r file calc plus transcript shown; do
  [ "$plus" = - ] && plus=
  pair $plus -- "$BUILD/velmora-link-libraries-send" --calc "$calc" "$GOLDEN/$file"
  if [ "$status" = 0 ] && cmp -s "$WORK/transcript" "$GOLDEN/link/$transcript"; then pass
  else fail "$file ($calc): the link libraries no longer send the recorded bytes (status $status)"; fi
  pair $plus -- "${SEND[@]}" --calc "$calc" "$GOLDEN/$file"
  if [ "$status" = 0 ] && cmp -s "$WORK/transcript" "$GOLDEN/link/$transcript" &&
     grep -qx "sent main\\\\$shown ([0-9]* bytes) to the TI-92.*" "$WORK/err"; then pass
  else fail "$file ($calc): status $status, $(cat "$WORK/err"); $(diff "$WORK/transcript" "$GOLDEN/link/$transcript" | head -3 | cut -c1-80)"; fi
done <<'TRACKS'
oval.92s 92 - oval.92.transcript OVAL
scribble.92s 92 - scribble.92.transcript SCRIBBLE
link/accents.92s 92 - accents.92.transcript ÉtéΣ
oval.92s 92p --plus oval.92p.transcript OVAL
TRACKS

# At a terminal a progress bar is redrawn in place on standard error while
# the variable goes (script(1) gives the sender a pseudo-terminal).
pair -- bash -c 'script -qefc "$0" "$1" >/dev/null' "${SEND[*]} $GOLDEN/scribble.92s" "$WORK/typescript"
if [ "$status" = 0 ] && grep -q $'\rsending main.SCRIBBLE \[#*\.*\] *[0-9]*%' "$WORK/typescript" &&
   grep -q 'sending main.SCRIBBLE \[##############################\] 100%' "$WORK/typescript" &&
   grep -q 'sent main.SCRIBBLE (2236 bytes) to the TI-92' "$WORK/typescript"; then pass
else fail "progress at a terminal: status $status, $(tr '\r' '|' <"$WORK/typescript" | head -c 300)"; fi

# Refusal, silence, an answer that comes slowly, a lost byte.
pair --refuse -- "${SEND[@]}" "$GOLDEN/oval.92s"
if [ "$status" = 1 ] && grep -q "main.OVAL not sent: the calculator refused the variable" "$WORK/err" &&
   tail -1 "$WORK/transcript" | grep -qx "PC 09 56 00 00"; then pass
else fail "refusal: status $status, $(cat "$WORK/err")"; fi
pair --silent -- "${SEND[@]}" --timeout 0.3 "$GOLDEN/oval.92s"
if [ "$status" = 2 ] && grep -q "the calculator does not answer: is it on, at the home screen" "$WORK/err"; then pass
else fail "silence: status $status, $(cat "$WORK/err")"; fi
pair --slow 300 -- "${SEND[@]}" --timeout 2 "$GOLDEN/oval.92s"
if [ "$status" = 0 ] && cmp -s "$WORK/transcript" "$GOLDEN/link/oval.92.transcript"; then pass
else fail "a slow calculator: status $status, $(cat "$WORK/err")"; fi
pair --drop 40 -- "${SEND[@]}" --timeout 0.3 "$GOLDEN/oval.92s"
if [ "$status" = 2 ] && grep -q "does not answer" "$WORK/err"; then pass
else fail "a lost byte: status $status, $(cat "$WORK/err")"; fi

# Track files written by hand: the largest variable one packet takes, one
# byte more (refused before any byte), a faulty file, a track the checks
# warn about.
python3 - "$WORK" <<'PY'
import struct, sys
def track(path, name, area_bytes, start=(320, 240)):
    # 640 x 480: runs of 4 pixels, then one run for the rest of the area.
    pixels = 640 * 480
    codes = bytearray(b"\x04" * (area_bytes - 3))
    rest = pixels - 4 * (area_bytes - 3)
    assert 255 <= rest <= 65535
    codes += b"\xff" + struct.pack(">H", rest)
    info = b"SC" + struct.pack(">HH", 80, 480) + struct.pack(">H", 30000) + b"XXX\0" + struct.pack(">H", 999) + b"XXX\0"
    info += struct.pack(">HHHH", 3, start[0] * 64 & 0xFFFF, start[1] * 64 & 0xFFFF, 90) + struct.pack(">16H", *([10] * 16))
    tail = b"\0\0\x2d"
    data_length = len(info) + len(codes) + len(tail)
    body = struct.pack(">H", data_length) + info + codes + tail
    size = 86 + len(body) + 2
    head = b"**TI92**\x01\x00main\0   " + b"Track for Velmora hiding in a string    " + b"\x01\x00" + struct.pack("<I", 82)
    head += name.ljust(8, b"\0") + b"\x0c\x00\x00\x00" + struct.pack("<I", size) + b"\xa5\x5a" + b"\0" * 4
    open(path, "wb").write(head + body + struct.pack("<H", sum(body) & 0xFFFF))
# variable size = 2 + 58 + area + 3
track(sys.argv[1] + "/largest.92s", b"LARGEST", 65531 - 63)
track(sys.argv[1] + "/toolarge.92s", b"TOOLARGE", 65533 - 63 + 1)
PY
pair -- "${SEND[@]}" "$WORK/largest.92s"
if [ "$status" = 0 ] && grep -q "sent main.LARGEST (65531 bytes)" "$WORK/err" &&
   grep -q "warning:" "$WORK/err" && grep -c "^PC" "$WORK/transcript" | grep -qx 4; then pass
else fail "the largest variable: status $status, $(cat "$WORK/err")"; fi
pair -- "${SEND[@]}" "$WORK/toolarge.92s"
if [ "$status" = 2 ] && grep -q "the track is too large to send" "$WORK/err" && [ -e "$WORK/transcript" ] && [ ! -s "$WORK/transcript" ]; then pass
else fail "a variable too large: status $status, $(cat "$WORK/err"), $(head -c 80 "$WORK/transcript")"; fi
cp "$GOLDEN/oval.92s" "$WORK/faulty.92s"
printf '\x00' | dd of="$WORK/faulty.92s" bs=1 seek=1173 conv=notrunc status=none
pair -- "${SEND[@]}" "$WORK/faulty.92s"
if [ "$status" = 2 ] && grep -q "not a sound track file: .*checksum" "$WORK/err" && [ -e "$WORK/transcript" ] &&
   [ ! -s "$WORK/transcript" ]; then pass
else fail "a faulty file: status $status, $(cat "$WORK/err")"; fi
pair -- "${SEND[@]}" --strict "$WORK/largest.92s"
if [ "$status" = 2 ] && grep -q "not sent, the checks warn about it" "$WORK/err" && [ -e "$WORK/transcript" ] && [ ! -s "$WORK/transcript" ]; then pass
else fail "--strict with warnings: status $status, $(cat "$WORK/err")"; fi

# A serial cable is never opened at a port nobody named.
"$BUILD/velmora-tracksend" --cable graylink "$GOLDEN/oval.92s" 2>"$WORK/err"
status=$?
if [ "$status" = 2 ] && grep -q "needs --device PATH" "$WORK/err"; then pass
else fail "graylink without a device: status $status, $(cat "$WORK/err")"; fi

# A cable it does not know is answered with the names of those it knows.
"$BUILD/velmora-tracksend" --cable tin "$GOLDEN/oval.92s" 2>"$WORK/err"
status=$?
if [ "$status" = 2 ] &&
   grep -qxF "velmora-tracksend: unknown cable 'tin' (silverlink, graylink, blacklink, parallel or virtual)" "$WORK/err"; then pass
else fail "an unknown cable: status $status, $(cat "$WORK/err")"; fi

# Names from outside reach the terminal without their control characters.
"$BUILD/velmora-tracksend" $'\e[31mRED.92s' 2>"$WORK/err"
status=$?
if [ "$status" = 2 ] && grep -qF 'velmora-tracksend: \x1B[31mRED.92s: No such file or directory' "$WORK/err"; then pass
else fail "a name with an escape: status $status, $(cat -v "$WORK/err")"; fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
