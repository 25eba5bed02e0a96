#!/usr/bin/env bash
# Two editors that finish with the same name one moment apart give what
# running them one after the other gives: NAME.92s is the later track and
# NAME.92s~ the earlier one, and no track is lost while both report that
# they replaced the earlier file.  Each pair runs in a folder of its own with
# an earlier E.92s there; all pairs run at once.  In the slowed pairs, run A
# is held inside its last step (the earlier file already its backup, its own
# file not yet in place) while run B goes through its whole run; in the
# natural pairs both start together.  Nothing is left behind (no lock file).
set -u
BUILD=$(cd "${1:?build folder}" && pwd)
SLOW=$BUILD/tests/libvelmora_slow_place.so
[ -f "$SLOW" ] || { echo "no $SLOW"; exit 77; }
# The slowing library comes before the sanitizers' run-time library.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-pairs.XXXXXX")
trap 'rm -rf "$work"' EXIT
EDITOR=$BUILD/velmora-trackedit-scripted
passed=0
failed=0

cat >"$work/events" <<'END'
key Enter
click 10 10
click 20 20
click 30 30
click 40 40
click 50 50
click 60 60
click 70 70
click 80 80
click 100 50
END
answers() { printf 'E\n15\n118\n3\n90\n%s\n' "$1"; }

# Each run's track, made alone.
for who in A B; do
  mkdir "$work/ref$who"
  (cd "$work/ref$who" && answers "$who" | "$EDITOR" "$work/events" >/dev/null 2>&1)
  cp "$work/ref$who/E.92s" "$work/$who.92s"
done

run() {  # folder who [slowed]
  local dir=$1 who=$2
  if [ "${3:-}" = slow ]; then
    (cd "$dir" && answers "$who" | LD_PRELOAD=$SLOW VELMORA_SLOW_PLACE_MS=600 VELMORA_SLOW_PLACE_MARK="$dir/../mark.$(basename "$dir")" \
      "$EDITOR" "$work/events" >/dev/null 2>"$dir/../err$who.$(basename "$dir")"; echo $? >"$dir/../status$who.$(basename "$dir")")
  else
    (cd "$dir" && answers "$who" | "$EDITOR" "$work/events" >/dev/null 2>"$dir/../err$who.$(basename "$dir")"
      echo $? >"$dir/../status$who.$(basename "$dir")")
  fi
}

pairs=()
for i in $(seq 1 12); do pairs+=("slow$i"); done
for i in $(seq 1 24); do pairs+=("natural$i"); done
for pair in "${pairs[@]}"; do
  mkdir "$work/$pair"
  printf 'the earlier track' >"$work/$pair/E.92s"
done
for pair in "${pairs[@]}"; do
  case $pair in
    slow*)
      (
        run "$work/$pair" A slow &
        # B starts once A is inside its last step.
        for _ in $(seq 1 500); do [ -e "$work/mark.$pair" ] && break; sleep 0.01; done
        run "$work/$pair" B
        wait
      ) &
      ;;
    natural*)
      (run "$work/$pair" A & run "$work/$pair" B & wait) &
      ;;
  esac
done
wait

for pair in "${pairs[@]}"; do
  dir=$work/$pair
  problem=""
  for who in A B; do
    status=$(cat "$work/status$who.$pair" 2>/dev/null)
    [ "$status" = 0 ] || problem+=" run $who ended with status '$status';"
    grep -q "^wrote .*/E.92s, [0-9]* bytes, replaced the earlier file (kept as E.92s~)$" "$work/err$who.$pair" ||
      problem+=" run $who did not report replacing the earlier file: $(head -1 "$work/err$who.$pair");"
  done
  if cmp -s "$dir/E.92s" "$work/B.92s" && cmp -s "$dir/E.92s~" "$work/A.92s"; then :
  elif cmp -s "$dir/E.92s" "$work/A.92s" && cmp -s "$dir/E.92s~" "$work/B.92s"; then
    case $pair in slow*) problem+=" A was held until after B, yet its track is the newer one;" ;; esac
  else
    problem+=" a track is lost: E.92s is $(cmp -s "$dir/E.92s" "$work/A.92s" && echo A || { cmp -s "$dir/E.92s" "$work/B.92s" && echo B || echo other; }), E.92s~ is $(cmp -s "$dir/E.92s~" "$work/A.92s" && echo A || { cmp -s "$dir/E.92s~" "$work/B.92s" && echo B || echo other; });"
  fi
  left=$(cd "$dir" && ls -A | tr '\n' ' ')
  [ "$left" = "E.92s E.92s~ " ] || problem+=" left in the folder: $left;"
  if [ -z "$problem" ]; then
    passed=$((passed + 1))
  else
    echo "FAIL: $pair:$problem"
    failed=$((failed + 1))
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
