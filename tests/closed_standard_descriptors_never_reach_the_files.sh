#!/usr/bin/env bash
# A program started with standard input, output or error closed writes
# nothing of its dialogue or its messages into the files it makes: each
# missing descriptor is the null device before any file is opened.  Every
# case gives the same files and status as the same run with that descriptor
# on /dev/null.
set -u
BUILD=$(cd "${1:?build folder}" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-closedfd.XXXXXX")
trap 'rm -rf "$work"' EXIT
EDITOR=$BUILD/velmora-trackedit-scripted
INSPECTOR=$BUILD/velmora-trackinfo
passed=0
failed=0
printf 'key Enter\nclick 10 10\nclick 20 20\nclick 30 30\nclick 40 40\nclick 50 50\nclick 60 60\nclick 70 70\nclick 80 80\nclick 100 50\n' >"$work/events"
# Rejected laps answers: the laps prompt again and again once the file exists.
printf 'G\n15\n118\nx\nx\nx\nx\nx\nx\nx\nx\n3\n90\nhi\n' >"$work/answers"

# name | command run in the folder, with CLOSE standing for the redirection
cases=(
  "editor, output closed|\"$EDITOR\" \"$work/events\" <\"$work/answers\" CLOSE1 2>/dev/null"
  "editor, output closed, record|\"$EDITOR\" \"$work/events\" --record r <\"$work/answers\" CLOSE1 2>/dev/null"
  "editor, error closed, record|\"$EDITOR\" \"$work/events\" --record r <\"$work/answers\" >/dev/null CLOSE2"
  "editor, input closed, record|\"$EDITOR\" \"$work/events\" --record r CLOSE0 >/dev/null 2>/dev/null"
  "inspector, output closed, picture|cp \"$work/G.92s\" . && \"$INSPECTOR\" --png p.png G.92s CLOSE1 2>/dev/null"
  "inspector, error closed, picture of a faulty file|printf junk >F.92s && \"$INSPECTOR\" --png p.png F.92s >/dev/null CLOSE2"
)

# The track the inspector cases look at.
(cd "$work" && "$EDITOR" "$work/events" <"$work/answers" >/dev/null 2>&1)

for case in "${cases[@]}"; do
  name=${case%%|*}
  command=${case#*|}
  rm -rf "$work/closed" "$work/null"
  mkdir "$work/closed" "$work/null"
  closed=$(printf '%s' "$command" | sed -e 's/CLOSE0/<\&-/; s/CLOSE1/>\&-/; s/CLOSE2/2>\&-/')
  null=$(printf '%s' "$command" | sed -e 's|CLOSE0|</dev/null|; s|CLOSE1|>/dev/null|; s|CLOSE2|2>/dev/null|')
  (cd "$work/closed" && eval "$closed")
  closed_status=$?
  (cd "$work/null" && eval "$null")
  null_status=$?
  problem=""
  [ "$closed_status" = "$null_status" ] || problem+=" status $closed_status, with /dev/null $null_status;"
  files=$(cd "$work/null" && ls -A | tr '\n' ' ')
  [ "$(cd "$work/closed" && ls -A | tr '\n' ' ')" = "$files" ] ||
    problem+=" files $(cd "$work/closed" && ls -A | tr '\n' ' '), with /dev/null $files;"
  for file in $files; do
    cmp -s "$work/closed/$file" "$work/null/$file" || problem+=" $file differs;"
  done
  if [ -z "$problem" ]; then
    passed=$((passed + 1))
  else
    echo "FAIL: $name:$problem"
    failed=$((failed + 1))
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
