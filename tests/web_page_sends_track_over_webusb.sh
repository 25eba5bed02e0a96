#!/usr/bin/env bash
# "Send to TI-92" in the page (tests/web/send.test.mjs): chromium with a
# stand-in navigator.usb that keeps WebUSB's rules, carrying the bulk
# transfers to the stand-in TI-92; the packets equal the link libraries'
# transcripts, refusal and unplugging give their words, the cable is let go
# every time; firefox-esr explains instead.  Both pages carry the buttons
# that send through the program's sender.
# Run once, in the plain build.
set -u
BUILD=$(cd "${1:?build folder}" && pwd)
SRC=$(cd "${2:?source folder}" && pwd)
WEB_BUILD=${VELMORA_WEB_BUILD:-$SRC/build-web}

if grep -q '^VELMORA_SANITIZE:BOOL=ON' "$BUILD/CMakeCache.txt" 2>/dev/null; then
  echo "SKIP: the browser tests run in the plain build only"
  exit 77
fi
for file in index.html velmora-trackedit.html; do
  if [ ! -f "$WEB_BUILD/$file" ]; then
    echo "FAIL: $WEB_BUILD/$file is missing (make web builds it; make test does so first)"
    exit 1
  fi
  if ! grep -q _LinkWebStart "$WEB_BUILD/$file"; then
    echo "FAIL: $file does not carry the sender"
    exit 1
  fi
done
for tool in node npm /usr/bin/chromium; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (dev/install-deps.sh installs it)"; exit 1; }
done
cd "$SRC/tests/web" || exit 1
if [ ! -d node_modules/puppeteer-core ]; then
  timeout 300 npm ci --no-audit --no-fund || { echo "FAIL: npm ci in tests/web failed"; exit 1; }
fi
exec timeout 170 node send.test.mjs "$BUILD" "$WEB_BUILD" "$SRC"
