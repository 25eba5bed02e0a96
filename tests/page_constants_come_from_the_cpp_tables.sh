#!/usr/bin/env bash
# The page's constants (the display's size, the records for the web host,
# the control keys and the two-code keys' scan codes) have one source, the
# C++ tables: web/page.js and its core web/page-core.js hold no copy of
# their own, and each assembled page's script holds exactly what
# web/PageConstants.cpp writes from the tables (as assembled, before it is
# shortened for the page: NAME.html.parts/page.js beside the page).
set -u
BUILD=${1:?build folder}
SRC=${2:?source folder}
WEB_BUILD=${VELMORA_WEB_BUILD:-$SRC/build-web}
passed=0
failed=0
pass() { passed=$((passed + 1)); }
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }

work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
if ! "$BUILD/tests/velmora-page-constants" >"$work/constants.js"; then
  echo "FAIL: velmora-page-constants failed"
  exit 1
fi

# The page script keeps the place for the constants and no copy of them.
page="$SRC/web/page.js"
if grep -qx '  // <page constants>' "$page"; then pass; else fail "web/page.js has no '// <page constants>' line"; fi
for script in "$page" "$SRC/web/page-core.js"; do
  for copy in 'const DisplayWidth' 'const EventPointer' 'const RecordInts' 'const TwoCodeKeys' 'const ControlKeys' \
    'const ActionUndo' 'ArrowLeft: 0x'; do
    if grep -qF "$copy" "$script"; then fail "${script#"$SRC"/} holds a copy of its own: $copy"; else pass; fi
  done
done
# Every fact of the tables is written: each two-code key, each record kind.
for name in F1 F12 ArrowLeft ArrowDown PageUp PageDown Insert Delete; do
  if grep -qE "^    $name: 0x[0-9A-F]{2},\$" "$work/constants.js"; then pass; else fail "no scan code for $name"; fi
done
if node -e "
  $(cat "$work/constants.js")
  const kinds = [EventPointer, EventButtons, EventCharacter, EventTwoCode, EventBreak, EventClose];
  if (new Set(kinds).size !== 6 || RecordInts !== 4 || ControlKeys.Enter !== 13) process.exit(1);
  if (Object.keys(TwoCodeKeys).length !== 22 || new Set(Object.values(TwoCodeKeys)).size !== 22) process.exit(1);
"; then pass; else fail "the written constants do not run as a script, or lose a fact"; fi

# The assembled pages' scripts hold the constants as the tables give them now.
checked=0
for file in index.html.parts/page.js velmora-trackedit.html.parts/page.js; do
  [ -f "$WEB_BUILD/$file" ] || continue
  checked=$((checked + 1))
  if node -e "
    const fs = require('fs');
    const page = fs.readFileSync(process.argv[1], 'utf8');
    process.exit(page.includes(fs.readFileSync(process.argv[2], 'utf8')) ? 0 : 1);
  " "$WEB_BUILD/$file" "$work/constants.js"; then
    pass
  else
    fail "$WEB_BUILD/$file does not hold the constants of the C++ tables (make web assembles it anew)"
  fi
done
[ "$checked" -gt 0 ] || echo "note: no web build in $WEB_BUILD, the assembled pages were not checked"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
