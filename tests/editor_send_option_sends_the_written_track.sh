#!/usr/bin/env bash
# velmora-trackedit-scripted --send CABLE writes the track file first and then
# sends it through velmora-tracksend: on the virtual cable against the
# stand-in TI-92 the packets equal the link libraries' transcript; when the
# calculator refuses, or the send cannot start, the file is there all the
# same, and the run ends with the sender's status (1 refused, 2 otherwise).
set -u
BUILD=$(cd "${1:?build folder}" && pwd)
SRC=$(cd "${2:?source folder}" && pwd)
GOLDEN=$SRC/tests/golden
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
passed=0 failed=0
pass() { passed=$((passed + 1)); }
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }
source "$SRC/tests/ti92/on_virtual_cable.sh"

while read -r calc_options status_wanted words; do
  [ "$calc_options" = - ] && calc_options=
  rm -rf "$WORK/run" && mkdir "$WORK/run"
  cd "$WORK/run" && pair $calc_options -- "$BUILD/velmora-trackedit-scripted" --send virtual "$GOLDEN/oval.events" \
     <"$GOLDEN/oval.answers" >/dev/null
  cd "$WORK"
  if [ "$status" = "$status_wanted" ] && cmp -s "$WORK/run/OVAL.92s" "$GOLDEN/oval.92s" &&
     grep -q "^wrote .*OVAL.92s, 1175 bytes" "$WORK/err" && grep -q "$words" "$WORK/err"; then pass
  else fail "--send virtual, stand-in ${calc_options:-as a TI-92}: status $status, $(cat "$WORK/err")"; fi
  if [ -z "$calc_options" ] && ! cmp -s "$WORK/transcript" "$GOLDEN/link/oval.92.transcript"; then
    fail "--send virtual: the packets differ from the link libraries' ($(diff "$WORK/transcript" "$GOLDEN/link/oval.92.transcript" | head -2 | cut -c1-60))"
  fi
done <<'CASES'
- 0 sent main.OVAL (1087 bytes) to the TI-92
--refuse 1 the calculator refused the variable
CASES

# A send that cannot even start (a serial cable without its device) ends
# the run with 2, the file written all the same.
rm -rf "$WORK/run" && mkdir "$WORK/run"
cd "$WORK/run" && "$BUILD/velmora-trackedit-scripted" --send graylink "$GOLDEN/oval.events" \
  <"$GOLDEN/oval.answers" >/dev/null 2>"$WORK/err"
status=$?
cd "$WORK"
if [ "$status" = 2 ] && cmp -s "$WORK/run/OVAL.92s" "$GOLDEN/oval.92s" && grep -q "needs --device PATH" "$WORK/err"; then pass
else fail "--send graylink without a device: status $status, $(cat "$WORK/err")"; fi

# Without --send nothing is sent and the run ends with 0 as always.
rm -rf "$WORK/run" && mkdir "$WORK/run"
cd "$WORK/run" && pair -- "$BUILD/velmora-trackedit-scripted" "$GOLDEN/oval.events" <"$GOLDEN/oval.answers" >/dev/null
cd "$WORK"
if [ "$status" = 0 ] && [ -e "$WORK/transcript" ] && [ ! -s "$WORK/transcript" ]; then pass
else fail "without --send: status $status, transcript $(head -c 60 "$WORK/transcript")"; fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
