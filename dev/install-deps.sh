#!/usr/bin/env bash
# Installs the Debian packages the project needs that are missing: with
# apt-get as root, through sudo otherwise, or names them and fails.
set -euo pipefail
packages=(
  cmake make g++ pkg-config
  libsdl2-dev libpng-dev libticonv-dev libtifiles-dev
  libticalcs-dev libticables-dev libusb-1.0-0-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool x11-utils imagemagick libx11-dev
  python3
  # make deb and its test: the package tools and lintian, the desktop entry
  # and MIME type checks, and the icon's PNGs drawn from its SVG.
  dpkg-dev lintian desktop-file-utils librsvg2-bin shared-mime-info libglib2.0-bin
  # the web build, and zopfli that packs the one-file page's wasm tighter than zlib.
  emscripten chromium firefox-esr zopfli
)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
# Node and npm for the browser tests (puppeteer-core, installed by npm ci in
# tests/web): Debian's, unless another node (with its own npm) is installed.
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "these Debian packages are missing; install them as root: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
