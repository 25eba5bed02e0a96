#!/usr/bin/env bash
# The page's pure core (web/page-core.js: the batches of records, the
# console's bytes, the keys, the console pane's text) passes its tests under
# node's own test runner, with the constants the C++ tables write.
set -u
BUILD=${1:?build folder}
SRC=${2:?source folder}
command -v node >/dev/null || { echo "no node: skipped"; exit 77; }
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
if ! "$BUILD/tests/velmora-page-constants" >"$work/constants.js"; then
  echo "FAIL: velmora-page-constants failed"
  echo "0 passed, 1 failed"
  exit 1
fi
PAGE_CONSTANTS="$work/constants.js" PAGE_CORE="$SRC/web/page-core.js" \
  node --test --test-reporter=tap "$SRC/tests/web/page-core.test.mjs" >"$work/out" 2>&1
status=$?
passed=$(sed -n 's/^# pass \([0-9]*\)$/\1/p' "$work/out")
failed=$(sed -n 's/^# fail \([0-9]*\)$/\1/p' "$work/out")
[ "$status" -eq 0 ] || cat "$work/out"
echo "${passed:-0} passed, ${failed:-1} failed"
[ "$status" -eq 0 ] && [ "${passed:-0}" -gt 0 ]
