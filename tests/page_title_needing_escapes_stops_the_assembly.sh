#!/usr/bin/env bash
# The program's title goes into the page's HTML and its manifest's JSON as
# it is: web/assemble.cmake stops, saying why, at a title holding a
# character either would need escaped, and takes a plain one.
set -u
SRC=${2:?source folder}
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }

# The manifest assembled with TITLE; cmake's status, its words in assemble.log.
assemble() {
  printf '%s\n' "$1" >"$work/title.txt"
  cmake -DWEB="$SRC/web" -DOUT="$work/manifest" -DTITLE="$work/title.txt" -DMANIFEST=1 \
    -P "$SRC/web/assemble.cmake" >"$work/assemble.log" 2>&1
}

assemble "Velmora track editor: draw, place, send (TI-92)" || fail "a plain title refused: $(cat "$work/assemble.log")"
for c in '"' '\' '<' '>' '&' $'\t' $'\n'; do
  shown=$(printf '%q' "$c")
  if assemble "Velmora ${c} editor"; then
    fail "a title holding $shown put in unescaped"
  elif ! grep -q 'need escaped' "$work/assemble.log"; then
    fail "a title holding $shown stops the assembly without saying why: $(cat "$work/assemble.log")"
  fi
done

echo "$failed failed"
[ "$failed" -eq 0 ]
