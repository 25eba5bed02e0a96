#!/usr/bin/env bash
# The seams stay honest: SDL and emscripten are included in hosts/ only
# (emscripten also by the page's own build in web/), never by the editor,
# the mouse services, the track file, the machine, the system services or
# the events.
set -u
src=${2:?source folder}
status=0
for library in SDL emscripten; do
  hits=$(grep -rnE "#[[:space:]]*include[[:space:]]*[<\"]$library" "$src/editor" "$src/mouse" "$src/trackfile" \
    "$src/machine" "$src/system" "$src/events" 2>/dev/null)
  if [ -n "$hits" ]; then
    echo "$library included outside hosts/:"
    echo "$hits"
    status=1
  fi
done
[ $status -eq 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit $status
