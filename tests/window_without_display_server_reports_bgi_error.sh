#!/usr/bin/env bash
# With no display server the window cannot be shown: after the three opening
# questions the editor writes the graphics layer's not-initialised message,
# ends with exit status 1, and writes no file.
set -u
BUILD=$(cd "${1:?build folder}" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-nodisplay.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/run" "$work/xdg"
chmod 700 "$work/xdg"

(cd "$work/run" && printf 'OVAL\n15\n118\n3\n90\ncomment\n' |
  env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$work/xdg" \
    timeout 60 "$BUILD/velmora-trackedit" >"$work/stdout" 2>"$work/stderr")
status=$?

failed=0
expected='Name of track (8 char max) : Width in words (15-40) :heigth in pixels (118-480) :BGI Error: Graphics not initialized (use InitGraph)
'
if [ "$(cat "$work/stdout"; echo .)" != "$expected." ]; then
  echo "FAIL: standard output differs:"
  od -c "$work/stdout" | head -20
  failed=1
fi
if [ "$status" != 1 ]; then
  echo "FAIL: exit status $status, expected 1"
  cat "$work/stderr"
  failed=1
fi
if [ -n "$(ls -A "$work/run")" ]; then
  echo "FAIL: files written: $(ls -A "$work/run")"
  failed=1
fi
[ "$failed" = 0 ] && echo passed
exit "$failed"
