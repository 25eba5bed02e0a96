#!/usr/bin/env bash
# `make deb`'s package, built once into a temporary folder: it holds every
# program with its man page, the desktop entries, the icon and the MIME type;
# its version is the CMake project's and its dependencies name the shared
# libraries; its programs run; lintian finds no error and no warning; the
# desktop entries are valid, the editor's says it runs in a terminal; the
# MIME type names track files by their name and by their first bytes (and no
# other TI-92 file), and a file manager opens them with the inspector; each
# entry runs its program (the inspector on a file of any name) and waits for
# Enter, so that the terminal does not close on the program's last words.  Run once, in the
# plain build: the package is made from it.
set -u
BUILD=${1:?build folder}
SRC=${2:?source folder}

if grep -q '^VELMORA_SANITIZE:BOOL=ON' "$BUILD/CMakeCache.txt" 2>/dev/null; then
  echo "SKIP: the package is built from the plain build only"
  exit 77
fi
for tool in dpkg-deb dpkg-shlibdeps lintian desktop-file-validate update-mime-database \
            update-desktop-database gio python3; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (dev/install-deps.sh installs it)"; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-deb-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
pass() { passed=$((passed + 1)); }
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }
finish() { echo "$passed passed, $failed failed"; [ "$failed" = 0 ]; exit $?; }

started=$(date +%s%N)
if ! deb=$(bash "$SRC/packaging/deb/build-deb.sh" "$BUILD" "$SRC" "$work" 2>"$work/build.log"); then
  fail "build-deb.sh: $(cat "$work/build.log")"
  finish
fi
echo "package built in $(( ($(date +%s%N) - started) / 1000000 )) ms: $(basename "$deb")"
[ ! -s "$work/build.log" ] && pass || fail "build-deb.sh said: $(cat "$work/build.log")"
root="$work/root"
dpkg-deb -x "$deb" "$root"

# What the package holds.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")
for path in usr/bin/velmora-trackedit usr/bin/velmora-trackedit-scripted usr/bin/velmora-trackinfo \
    usr/share/applications/velmora-trackedit.desktop usr/share/applications/velmora-trackinfo.desktop \
    usr/share/icons/hicolor/scalable/apps/velmora-trackedit.svg \
    usr/share/icons/hicolor/48x48/apps/velmora-trackedit.png \
    usr/share/mime/packages/velmora-trackedit.xml \
    usr/share/doc/velmora-trackedit/copyright usr/share/doc/velmora-trackedit/changelog.gz; do
  [ -f "$root/$path" ] && pass || fail "the package has no /$path"
done
# Every program the install step installs has its man page, and the
# description names it.
description=$(dpkg-deb -f "$deb" Description)
for program in "$root"/usr/bin/*; do
  name=$(basename "$program")
  [ -f "$root/usr/share/man/man1/$name.1.gz" ] && pass || fail "no man page for $name"
  grep -q -- "- $name:" <<<"$description" && pass || fail "the description does not name $name"
done
# The control fields.
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] && pass ||
  fail "Version is '$(dpkg-deb -f "$deb" Version)', the project's is '$version'"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] && pass || fail "Architecture: $(dpkg-deb -f "$deb" Architecture)"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libsdl2-2.0-0 libpng16-16 libticonv9; do
  grep -qE "(^|, )$library( |,|$)" <<<"$depends" && pass || fail "Depends does not name $library: $depends"
done
zcat "$root/usr/share/doc/velmora-trackedit/changelog.gz" | head -1 | grep -qF "velmora-trackedit ($version)" && pass ||
  fail "the changelog's first entry is not version $version"

# The packaged (stripped) programs run.
"$root/usr/bin/velmora-trackinfo" --version 2>&1 | grep -qF "$version" && pass || fail "velmora-trackinfo --version does not say $version"
"$root/usr/bin/velmora-trackinfo" "$SRC/tests/golden/oval.92s" | grep -q 'sound track' && pass || fail "the packaged inspector does not read oval.92s"

started=$(date +%s%N)
if lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1; then
  pass
else
  fail "lintian: $(grep -v '^running with root' "$work/lintian.log")"
fi
echo "lintian ran in $(( ($(date +%s%N) - started) / 1000000 )) ms"

# The desktop entries.
applications="$root/usr/share/applications"
for entry in "$applications"/*.desktop; do
  report=$(desktop-file-validate "$entry" 2>&1) && [ -z "$report" ] && pass || fail "$(basename "$entry"): $report"
done
editor="$applications/velmora-trackedit.desktop"
for line in '^Terminal=true$' '^Comment=.*terminal' '^Icon=velmora-trackedit$'; do
  grep -q "$line" "$editor" && pass || fail "velmora-trackedit.desktop has no line matching $line"
done

# The MIME type, as a file manager sees it: the package's files alone in a
# data folder, with the caches its installation would build.
data="$work/data"
mkdir -p "$data/mime" "$data/empty"
cp -r "$root/usr/share/mime/packages" "$root/usr/share/applications" "$data/"
mv "$data/packages" "$data/mime/"
update-mime-database "$data/mime" 2>/dev/null
update-desktop-database "$data/applications"
export XDG_DATA_HOME="$data/empty" XDG_DATA_DIRS="$data:/usr/share" GIO_USE_VFS=local
cp "$SRC/tests/golden/oval.92s" "$work/OVAL.92s"
cp "$SRC/tests/golden/oval.92s" "$work/track-without-extension"
# A TI-92 file of another type (a program, 12 at offset 72).
{ head -c 72 "$work/OVAL.92s"; printf '\022'; tail -c +74 "$work/OVAL.92s"; } >"$work/program-without-extension"
while read -r file expected; do
  type=$(gio info -a standard::content-type "$work/$file" 2>&1 | sed -n 's/^ *standard::content-type: //p')
  if [ "$expected" = not ]; then
    [ "$type" != application/x-velmora-track ] && pass || fail "$file is taken for a track"
  else
    [ "$type" = "$expected" ] && pass || fail "$file has MIME type '$type', not $expected"
  fi
done <<'CASES'
OVAL.92s application/x-velmora-track
track-without-extension application/x-velmora-track
program-without-extension not
CASES
gio mime application/x-velmora-track 2>&1 | grep -q 'Default application.*velmora-trackinfo.desktop' && pass ||
  fail "track files do not open with the inspector: $(gio mime application/x-velmora-track 2>&1)"

# Each entry as a launcher runs it: its Exec line taken apart by the desktop
# entry rules, %f a track file whose name holds a space, quotes, a dollar
# sign and a backslash; the terminal stays until Enter.  The editor is a
# stand-in here that says it ran.
launch() {  # ENTRY FILE: runs the entry's command on FILE with Enter as its input
  python3 - "$1" "$2" >"$work/argv" <<'PY' || { echo "the Exec line does not parse"; return; }
import sys
exec_line = next(l[5:] for l in open(sys.argv[1], encoding="utf-8").read().splitlines() if l.startswith("Exec="))
# The string escapes first, then the quoting of arguments.
value, i = "", 0
while i < len(exec_line):
    if exec_line[i] == "\\" and i + 1 < len(exec_line):
        value += {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}.get(exec_line[i + 1], "\\" + exec_line[i + 1])
        i += 2
    else:
        value += exec_line[i]
        i += 1
args, arg, quoted, started, i = [], "", False, False, 0
while i < len(value):
    c = value[i]
    if quoted and c == "\\" and i + 1 < len(value) and value[i + 1] in '"`$\\':
        arg += value[i + 1]
        i += 2
        continue
    if c == '"':
        quoted, started = not quoted, True
    elif c == " " and not quoted:
        if started or arg:
            args.append(arg)
        arg, started = "", False
    else:
        arg += c
    i += 1
if quoted:
    sys.exit("unclosed quote")
if started or arg:
    args.append(arg)
sys.stdout.write("\0".join(sys.argv[2] if a == "%f" else a.replace("%%", "%") for a in args))
PY
  printf '\n' | PATH="$work/stand-in:$root/usr/bin:$PATH" xargs -0 -a "$work/argv" timeout 20 2>&1
}
inspector="$applications/velmora-trackinfo.desktop"
grep -q '^NoDisplay=true$' "$inspector" && grep -q '^Terminal=true$' "$inspector" &&
  grep -q '^MimeType=application/x-velmora-track;$' "$inspector" && pass ||
  fail "velmora-trackinfo.desktop lacks NoDisplay=true, Terminal=true or the MIME type"
odd="$work/it's a \"track\" \$HOME \\x.92s"
cp "$SRC/tests/golden/oval.92s" "$odd"
output=$(launch "$inspector" "$odd")
grep -qF "$(basename "$odd"): sound track" <<<"$output" && pass || fail "the inspector's entry does not inspect the file: $output"
grep -q 'Press Enter to close' <<<"$output" && pass || fail "the inspector's entry does not wait for Enter: $output"
mkdir -p "$work/stand-in"
printf '#!/bin/sh\necho "the editor ran with $# arguments"\n' >"$work/stand-in/velmora-trackedit"
chmod +x "$work/stand-in/velmora-trackedit"
output=$(launch "$editor" "$odd")
grep -q 'the editor ran with 0 arguments' <<<"$output" && grep -q 'Press Enter to close' <<<"$output" && pass ||
  fail "the editor's entry does not run the editor and wait for Enter: $output"
finish
