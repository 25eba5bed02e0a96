#!/usr/bin/env bash
# With no display server the window cannot be shown: after the three opening
# questions the editor writes the graphics layer's not-initialised message,
# ends with exit status 1, and writes no file.  That line is all it says:
# nothing on standard error, whatever the environment holds of the display
# servers that are not there (no runtime folder for a Wayland socket, a
# DISPLAY that names no X server), and when SDL_VIDEODRIVER names a driver
# that shows nothing (offscreen, dummy) or is empty.
set -u
BUILD=$(cd "${1:?build folder}" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-nodisplay.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/xdg"
chmod 700 "$work/xdg"

# A display number with no server: no socket and no lock file for it.
free_display=""
for n in $(seq 90 199); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
    free_display=":$n"
    break
  fi
done

# What each run takes away from the environment or sets in it.
cases=(
  "runtime-folder|-u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET XDG_RUNTIME_DIR=$work/xdg"
  "no-runtime-folder|-u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u XDG_RUNTIME_DIR"
)
[ -n "$free_display" ] &&
  cases+=("display-without-server|-u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u XDG_RUNTIME_DIR DISPLAY=$free_display")
# SDL's drivers that show nothing to anybody, named in its own variable (an
# empty value lets SDL pick one of them): no display either.
for driver in offscreen dummy ""; do
  cases+=("SDL_VIDEODRIVER='$driver'|-u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET XDG_RUNTIME_DIR=$work/xdg SDL_VIDEODRIVER=$driver")
done

expected='Name of track (8 char max) : Width in words (15-40) :heigth in pixels (118-480) :BGI Error: Graphics not initialized (use InitGraph)
'
failed=0
passed=0
for case in "${cases[@]}"; do
  bad=0
  name=${case%%|*}
  read -r -a environment <<<"${case#*|}"
  rm -rf "$work/run"
  mkdir "$work/run"
  (cd "$work/run" && printf 'OVAL\n15\n118\n3\n90\ncomment\n' |
    env "${environment[@]}" timeout 60 "$BUILD/velmora-trackedit" >"$work/stdout" 2>"$work/stderr")
  status=$?
  if [ "$(cat "$work/stdout"; echo .)" != "$expected." ]; then
    echo "FAIL: $name: standard output differs:"
    od -c "$work/stdout" | head -20
    bad=1
  fi
  if [ -s "$work/stderr" ]; then
    echo "FAIL: $name: messages on standard error:"
    head -5 "$work/stderr"
    bad=1
  fi
  if [ "$status" != 1 ]; then
    echo "FAIL: $name: exit status $status, expected 1"
    bad=1
  fi
  if [ -n "$(ls -A "$work/run")" ]; then
    echo "FAIL: $name: files written: $(ls -A "$work/run")"
    bad=1
  fi
  if [ "$bad" = 0 ]; then passed=$((passed + 1)); else failed=1; fi
done
echo "$passed passed, $((${#cases[@]} - passed)) failed"
exit "$failed"
