#!/usr/bin/env bash
# `make install` puts the editor, the scripted editor that replays its
# records, the inspector and the sender into PREFIX/bin, and a man page for each into
# PREFIX/share/man/man1, each of which man renders without a warning.
set -u
BUILD=${1:?build folder}
prefix=$(mktemp -d "${TMPDIR:-/tmp}/velmora-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
failed=0
if ! cmake --install "$BUILD" --prefix "$prefix" >"$prefix.log" 2>&1; then
  echo "FAIL: cmake --install: $(cat "$prefix.log")"
  rm -f "$prefix.log"
  exit 1
fi
rm -f "$prefix.log"
for program in velmora-trackedit velmora-trackedit-scripted velmora-trackinfo velmora-tracksend; do
  [ -x "$prefix/bin/$program" ] || { echo "FAIL: $program is not installed"; failed=1; }
  page="$prefix/share/man/man1/$program.1"
  if [ ! -f "$page" ]; then
    echo "FAIL: no man page for $program"
    failed=1
  elif command -v man >/dev/null; then
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || { echo "FAIL: $program.1: $warnings"; failed=1; }
    MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q "$program" || { echo "FAIL: $program.1 does not render"; failed=1; }
  fi
done
[ "$failed" = 0 ] && echo passed
exit "$failed"
