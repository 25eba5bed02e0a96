#!/usr/bin/env bash
# Builds the Debian package from what `cmake --install` installs.
#
#   bash packaging/deb/build-deb.sh BUILD SRC OUTDIR
#
# BUILD is a configured and built build folder, SRC the source tree, OUTDIR
# where the .deb goes; the path of the .deb is printed.  The programs are
# installed with `--prefix /usr --strip` into a staging folder (DESTDIR) in a
# temporary folder, so every program, man page and desktop file the install
# rules name comes along without a list here.  The package's version is the
# CMake project's; its dependencies come from the programs' shared libraries
# (dpkg-shlibdeps); the control file, the copyright and the changelog are
# made from the files beside this script.
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 BUILD SRC OUTDIR" >&2; exit 2; }
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
out=$(cd "$3" && pwd)
here="$src/packaging/deb"
package=velmora-trackedit

for tool in cmake dpkg-deb dpkg-shlibdeps dpkg strip gzip; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is missing (dev/install-deps.sh installs it)" >&2; exit 1; }
done
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "$0: $build is not a configured build folder" >&2; exit 1; }
architecture=$(dpkg --print-architecture)

work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT
# dpkg-shlibdeps expects a package's files in debian/PACKAGE.
root="$work/debian/$package"
umask 022

if ! DESTDIR="$root" cmake --install "$build" --prefix /usr --strip >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  exit 1
fi

# One line for each program: its name and the summary its man page gives.
programs=""
for program in "$root"/usr/bin/*; do
  name=$(basename "$program")
  page="$root/usr/share/man/man1/$name.1"
  summary=""
  [ -f "$page" ] && summary=$(sed -n '/^\.SH NAME/{n;p;q}' "$page" | sed 's/^[^ ]* \\- //; s/\\-/-/g; s/\\&//g; s/\\(em/-/g')
  line="$name${summary:+: $summary}"
  # Wrapped to fit the description's width, continuation lines indented.
  programs+=$(printf '%s\n' "$line" | fold -s -w 72 | sed 's/ *$//; 1s/^/  - /; 2,$s/^/    /')$'\n'
done
programs=${programs%$'\n'}

# Debian keeps man pages compressed, and each package's copyright and
# changelog under /usr/share/doc; its notes to lintian are beside them.
find "$root/usr/share/man" -type f -name '*.[0-9]*' ! -name '*.gz' -exec gzip -9n {} +
doc="$root/usr/share/doc/$package"
mkdir -p "$doc"
cp "$here/copyright" "$doc/copyright"
# The changelog's date: the source's own when given (SOURCE_DATE_EPOCH, as
# reproducible builds set it), else the last commit's, else now.
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$src" log -1 --format=%ct 2>/dev/null || date +%s)}
date=$(LC_ALL=C date -u -R -d "@$epoch")
sed -e "s/@VERSION@/$version/g" -e "s/@DATE@/$date/g" "$here/changelog.in" | gzip -9n >"$doc/changelog.gz"
mkdir -p "$root/usr/share/lintian/overrides"
cp "$here/lintian-overrides" "$root/usr/share/lintian/overrides/$package"
find "$root" -type d -exec chmod 0755 {} +
find "$root" -type f -exec chmod go-w {} +

# Dependencies of every program, from the shared libraries it links
# (dpkg-shlibdeps reads the package's name from a debian/control, and finds
# the package's root by its DEBIAN folder).
mkdir -p "$root/DEBIAN"
executables=()
while IFS= read -r -d '' file; do
  [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ] && executables+=("$file")
done < <(find "$root" -type f -perm -u+x -print0 | sort -z)
# Stripped as Debian strips: without the compiler's notes either.
strip --remove-section=.comment --remove-section=.note "${executables[@]}"
printf 'Source: %s\n\nPackage: %s\nArchitecture: any\n' "$package" "$package" >"$work/debian/control"
depends=$(cd "$work" && dpkg-shlibdeps -O "${executables[@]#"$work"/}" | sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "$0: dpkg-shlibdeps found no dependencies" >&2; exit 1; }

installed_size=$(du -sk --apparent-size --exclude=DEBIAN "$root" | cut -f1)
control="$root/DEBIAN/control"
while IFS= read -r line; do
  case "$line" in
    @PROGRAMS@) printf '%s\n' "$programs" ;;
    *) line=${line//@VERSION@/$version}
       line=${line//@ARCHITECTURE@/$architecture}
       line=${line//@INSTALLED_SIZE@/$installed_size}
       printf '%s\n' "${line//@DEPENDS@/$depends}" ;;
  esac
done <"$here/control.in" >"$control"
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
chmod 0644 "$control" "$root/DEBIAN/md5sums"

deb="$out/${package}_${version}_${architecture}.deb"
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
echo "$deb"
