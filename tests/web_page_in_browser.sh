#!/usr/bin/env bash
# The editor's web page in real browsers (tests/web/page.test.mjs): whole runs
# through real keys, clicks and taps at 1366x768, 1920x1080 and on a phone,
# compared byte for byte with the scripted editor's file and checked with
# libtifiles; the guide, the kept result, the list after an offline reload,
# dropped files; keys typed during the drawing and typed ahead; run-time
# error 106; Stop; Ctrl+Break; download names; a tiny window; make serve on
# odd paths; the one-file page from file://.  Run once, in the plain build: the sanitizers have nothing to
# watch in a browser.
set -u
BUILD=${1:?build folder}
SRC=${2:?source folder}
WEB_BUILD=${VELMORA_WEB_BUILD:-$SRC/build-web}

if grep -q '^VELMORA_SANITIZE:BOOL=ON' "$BUILD/CMakeCache.txt" 2>/dev/null; then
  echo "SKIP: the browser tests run in the plain build only"
  exit 77
fi
for file in index.html velmora-trackedit.js velmora-trackedit.wasm velmora-trackedit.html; do
  if [ ! -f "$WEB_BUILD/$file" ]; then
    echo "FAIL: $WEB_BUILD/$file is missing (make web builds it; make test does so first)"
    exit 1
  fi
done
for tool in node npm /usr/bin/chromium; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (dev/install-deps.sh installs it)"; exit 1; }
done
cd "$SRC/tests/web" || exit 1
if [ ! -d node_modules/puppeteer-core ]; then
  # The versions pinned in the committed package-lock.json.
  timeout 300 npm ci --no-audit --no-fund || { echo "FAIL: npm ci in tests/web failed"; exit 1; }
fi
exec timeout 280 node page.test.mjs "$BUILD" "$WEB_BUILD"
