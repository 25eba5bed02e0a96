#!/usr/bin/env bash
# The page's constants (the display's size, the records for the web host,
# the control keys and the two-code keys' scan codes, the run folder, the
# largest track file, the sender's outcomes and wait, the questions' prompts
# and the program's title) have one source, the C++ tables: web/page.js and
# its parts hold no copy of their own, nor do the page's template and its
# manifest hold the title; each assembled page's script holds exactly what
# web/PageConstants.cpp writes from the tables (as assembled, before it is
# shortened for the page: NAME.html.parts/page.js beside the page), and the
# assembled pages and manifest the title it writes.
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
# Every part the page script names is there, and holds no copy either.
parts=("$page" "$SRC/web/page-core.js")
for part in $(sed -n 's|^  // <part \([a-z-]*\.js\)>$|\1|p' "$page"); do
  if [ -f "$SRC/web/$part" ]; then pass; parts+=("$SRC/web/$part"); else fail "web/page.js names a part web/$part that is not there"; fi
done
[ "${#parts[@]}" -gt 2 ] && pass || fail "web/page.js names none of its parts"
if ! "$BUILD/tests/velmora-page-constants" title >"$work/title"; then
  echo "FAIL: velmora-page-constants title failed"
  exit 1
fi
title=$(cat "$work/title")
for script in "${parts[@]}"; do
  for copy in 'const DisplayWidth' 'const EventPointer' 'const RecordInts' 'const TwoCodeKeys' 'const ControlKeys' \
    'const ActionUndo' 'ArrowLeft: 0x' 'const RunFolder' "'/tracks'" 'const TrackFileSizeMax' '65625' \
    'const LinkWaitMs' '5000' 'Sent: 1' 'Name of track' 'Width in words' 'heigth in pixels' 'Number of lap' \
    'start angle' 'Comment (appear' "$title"; do
    if grep -qF -- "$copy" "$script"; then fail "${script#"$SRC"/} holds a copy of its own: $copy"; else pass; fi
  done
done
for template in "$SRC/web/index.html" "$SRC/web/velmora-trackedit.webmanifest"; do
  if grep -qF -- "$title" "$template"; then fail "${template#"$SRC"/} holds the title of its own"; else pass; fi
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
  if (!RunFolder.startsWith('/') || !(TrackFileSizeMax > 0) || !(LinkWaitMs > 0)) process.exit(1);
  const outcomes = Object.values(LinkOutcomes);
  if (outcomes.length !== 5 || new Set(outcomes).size !== 5 || LinkOutcomes.Sending !== 0) process.exit(1);
  const prompts = Object.values(Prompts);
  if (prompts.length !== 6 || new Set(prompts).size !== 6 || prompts.some(p => !p)) process.exit(1);
  if (!ProgramTitle) process.exit(1);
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
for file in index.html velmora-trackedit.html velmora-trackedit.webmanifest; do
  [ -f "$WEB_BUILD/$file" ] || continue
  if grep -qF -- "$title" "$WEB_BUILD/$file" && ! grep -qF '<!-- title -->' "$WEB_BUILD/$file"; then
    pass
  else
    fail "$WEB_BUILD/$file does not carry the program's title \"$title\" (make web assembles it anew)"
  fi
done
[ "$checked" -gt 0 ] || echo "note: no web build in $WEB_BUILD, the assembled pages were not checked"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
