#!/usr/bin/env bash
# The seam stays honest: SDL is included in platform/hosts/ only, never by
# the editor, the mouse services, the track file or the shared platform code.
set -u
src=${2:?source folder}
hits=$(grep -rnE '#[[:space:]]*include[[:space:]]*[<"]SDL' "$src/editor" "$src/mouse" "$src/trackfile" "$src"/platform/*.h "$src"/platform/*.cpp 2>/dev/null)
if [ -n "$hits" ]; then
  echo "SDL included outside platform/hosts/:"
  echo "$hits"
  exit 1
fi
echo "1 passed, 0 failed"
