#!/usr/bin/env bash
# `make install` puts the editor's menu entry, the inspector's entry for
# track files, the icon and the track files' MIME type under PREFIX/share,
# and, installing straight into a prefix, brings that prefix's MIME database
# and its list of programs for each type up to date, so that a file manager
# using it knows track files and opens them with the inspector.  Staged under
# DESTDIR (as for a package, whose installation builds them) it builds no
# cache.
set -u
BUILD=${1:?build folder}
SRC=${2:?source folder}
work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
pass() { passed=$((passed + 1)); }
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }

prefix="$work/prefix"
if ! cmake --install "$BUILD" --prefix "$prefix" >"$work/install.log" 2>&1; then
  echo "FAIL: cmake --install: $(cat "$work/install.log")"
  exit 1
fi
if ! DESTDIR="$work/stage" cmake --install "$BUILD" --prefix /usr >"$work/stage.log" 2>&1; then
  echo "FAIL: cmake --install with DESTDIR: $(cat "$work/stage.log")"
  exit 1
fi
files=(applications/velmora-trackedit.desktop applications/velmora-trackinfo.desktop
  icons/hicolor/scalable/apps/velmora-trackedit.svg mime/packages/velmora-trackedit.xml)
for size in 16 32 48 64 128 256; do
  files+=("icons/hicolor/${size}x${size}/apps/velmora-trackedit.png")
done
for file in "${files[@]}"; do
  [ -f "$prefix/share/$file" ] && pass || fail "make install puts no share/$file"
  [ -f "$work/stage/usr/share/$file" ] && pass || fail "the staged install has no usr/share/$file"
done
# Each PNG is of the size its folder names.
for png in "$prefix"/share/icons/hicolor/*x*/apps/velmora-trackedit.png; do
  size=$(basename "$(dirname "$(dirname "$png")")")
  actual=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]))' "$png")
  [ "$actual" = "$size" ] && pass || fail "$size/velmora-trackedit.png is $actual"
done

for cache in mime/mime.cache applications/mimeinfo.cache; do
  [ -f "$prefix/share/$cache" ] && pass || fail "make install did not build share/$cache"
  [ ! -e "$work/stage/usr/share/$cache" ] && pass || fail "the staged install built usr/share/$cache"
done
if command -v gio >/dev/null; then
  mkdir -p "$work/empty"
  export XDG_DATA_HOME="$work/empty" XDG_DATA_DIRS="$prefix/share:/usr/share" GIO_USE_VFS=local
  cp "$SRC/tests/golden/oval.92s" "$work/OVAL"
  type=$(gio info -a standard::content-type "$work/OVAL" 2>&1 | sed -n 's/^ *standard::content-type: //p')
  [ "$type" = application/x-velmora-track ] && pass || fail "a track file has MIME type '$type' after make install"
  gio mime application/x-velmora-track 2>&1 | grep -q 'Default application.*velmora-trackinfo.desktop' && pass ||
    fail "track files do not open with the inspector after make install"
fi
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
