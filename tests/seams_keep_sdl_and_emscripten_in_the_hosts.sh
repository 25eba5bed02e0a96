#!/usr/bin/env bash
# The seam stays honest: SDL is included in hosts/ only, never by the
# editor, the mouse services, the track file, the machine, the system
# services or the events.
set -u
src=${2:?source folder}
hits=$(grep -rnE '#[[:space:]]*include[[:space:]]*[<"]SDL' "$src/editor" "$src/mouse" "$src/trackfile" "$src/machine" "$src/system" "$src/events" 2>/dev/null)
if [ -n "$hits" ]; then
  echo "SDL included outside hosts/:"
  echo "$hits"
  exit 1
fi
echo "1 passed, 0 failed"
