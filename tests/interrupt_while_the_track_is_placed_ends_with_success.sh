#!/usr/bin/env bash
# The interrupt key (SIGINT) pressed while the finished track is put in
# place waits for that step, and the run then ends as what happened to the
# files says: the new track is in place and the earlier one its backup, so
# the run reports "wrote" and ends with status 0, without "^C".  The slowing
# library holds that step (the link or rename that names the new file) for a
# while, and the signal (the interrupt key, and a kill) comes meanwhile.
set -u
BUILD=$(cd "${1:?build folder}" && pwd)
SLOW=$BUILD/tests/libvelmora_slow_place.so
[ -f "$SLOW" ] || { echo "no $SLOW"; exit 77; }
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-intplace.XXXXXX")
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
printf 'key Enter\nclick 10 10\nclick 20 20\nclick 30 30\nclick 40 40\nclick 50 50\nclick 60 60\nclick 70 70\nclick 80 80\nclick 100 50\n' >"$work/events"

for signal in INT TERM; do
  dir=$work/$signal
  mkdir "$dir"
  printf 'the earlier track' >"$dir/E.92s"
  printf 'E\n15\n118\n3\n90\nhi\n' >"$work/answers"
  (cd "$dir" && LD_PRELOAD=$SLOW VELMORA_SLOW_PLACE_MS=400 VELMORA_SLOW_PLACE_MARK="$work/mark.$signal" \
    exec "$BUILD/velmora-trackedit-scripted" "$work/events" <"$work/answers" >"$work/out" 2>"$work/err") &
  pid=$!
  for _ in $(seq 1 500); do [ -e "$work/mark.$signal" ] && break; sleep 0.01; done
  kill -"$signal" "$pid"
  wait "$pid"
  status=$?
  problem=""
  [ -e "$work/mark.$signal" ] || problem+=" never reached the last step;"
  [ "$status" = 0 ] || problem+=" status $status, expected 0;"
  grep -q '\^C' "$work/out" && problem+=" ^C written;"
  grep -q "^wrote .*/E.92s, 156 bytes, replaced the earlier file (kept as E.92s~)$" "$work/err" ||
    problem+=" no wrote line: $(head -c 300 "$work/err");"
  [ "$(cat "$dir/E.92s~" 2>/dev/null)" = "the earlier track" ] || problem+=" the earlier track is not the backup;"
  [ "$(stat -c %s "$dir/E.92s" 2>/dev/null)" = 156 ] || problem+=" the new track is not in place;"
  if [ -z "$problem" ]; then
    passed=$((passed + 1))
  else
    echo "FAIL: SIG$signal while placing:$problem"
    failed=$((failed + 1))
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
