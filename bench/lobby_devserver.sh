# Sourced by the timed lobby scripts after bench/display.sh: a scratch folder
# ($work), felt-devserver on loopback without its broadcasts ($port), and a
# clean-up on exit that stops felt ($felt_pid, when set), the dev server and
# the display. Needs $build.

work=$(mktemp -d)
dev_pid=""
felt_pid=""
cleanup() {
  [ -n "$felt_pid" ] && kill "$felt_pid" 2>/dev/null || true
  [ -n "$dev_pid" ] && kill "$dev_pid" 2>/dev/null || true
  stop_display
  rm -rf "$work"
}
trap cleanup EXIT

"$build/bin/felt-devserver" --quiet --marquee-every 0 >"$work/devserver.log" 2>&1 &
dev_pid=$!
port=""
for _ in $(seq 100); do
  port=$(sed -n 's/^proxy listening on 127.0.0.1:\([0-9]*\).*/\1/p' "$work/devserver.log")
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "felt-devserver did not start" >&2; exit 1; }
