#!/usr/bin/env bash
# The seam stays honest: emscripten is included by the browser host
# (hosts/WebHost.cpp) and the page's own build (web/) only, never by the
# editor, the mouse services, the track file, the machine, the system
# services or the events.
set -u
src=${2:?source folder}
hits=$(grep -rnE '#[[:space:]]*include[[:space:]]*[<"]emscripten' "$src/editor" "$src/mouse" "$src/trackfile" "$src/machine" "$src/system" "$src/events" 2>/dev/null)
if [ -n "$hits" ]; then
  echo "emscripten included outside hosts/ and web/:"
  echo "$hits"
  exit 1
fi
echo "1 passed, 0 failed"
