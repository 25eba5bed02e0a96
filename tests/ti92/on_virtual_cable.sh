# Sourced by the link tests.  pair STANDIN-OPTIONS... -- COMMAND...: runs
# the stand-in TI-92 and COMMAND on one virtual cable in an IPC namespace of
# their own (the cable is two SysV shared-memory segments with fixed keys,
# so parallel runs would meet).  Leaves the stand-in's transcript in
# $WORK/transcript, COMMAND's standard error in $WORK/err and its status in
# $status.  Needs BUILD and WORK; standard input is COMMAND's.
# Where no IPC namespace can be made the sourcing test is skipped.
if ! unshare --ipc true 2>/dev/null; then
  echo "unshare --ipc is not available here: skipped"
  exit 77
fi
cat >"$WORK/pair.sh" <<'PAIR'
work=$1 build=$2; shift 2
s=(); while [ "$1" != "--" ]; do s+=("$1"); shift; done; shift
rm -f "$work/ready" "$work/transcript"
"$build/velmora-standin-ti92" --vti --ready "$work/ready" --transcript "$work/transcript" --limit 20 "${s[@]}" </dev/null &
calc=$!
for _ in $(seq 200); do [ -e "$work/ready" ] && break; sleep 0.02; done
timeout 30 "$@" 2>"$work/err"
echo $? >"$work/status"
# The stand-in ends by itself after a whole send; after anything else it is
# stopped (SIGTERM, after which it writes its transcript).
for _ in $(seq 25); do kill -0 $calc 2>/dev/null || break; sleep 0.02; done
kill $calc 2>/dev/null
wait $calc 2>/dev/null
true
PAIR
pair() { unshare --ipc bash "$WORK/pair.sh" "$WORK" "$BUILD" "$@"; status=$(cat "$WORK/status"); }
