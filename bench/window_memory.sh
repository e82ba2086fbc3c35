#!/usr/bin/env bash
# Resident memory of felt in the lobby, in a window against headless, in one
# run: VmRSS and its anonymous and file-backed parts (/proc/PID/status) once
# the lobby is static, the same window after a memory warning (sent as a
# phone's would be, by `:memory-warning` on the development console), an
# empty GL window (felt-minimal-frame --hold: the floor of SDL, X and Mesa),
# and the largest anonymous mappings of the window run (/proc/PID/smaps),
# which show where the window's memory goes.
#
#   bench/window_memory.sh [BUILD_DIR] [SETTLE_SECONDS]   (defaults: build, 30)
#
# Each run logs in as a guest to felt-devserver (without its broadcasts) with
# the example modules, waits for the lobby (CCMainScene) and reads the
# figures SETTLE_SECONDS later (after the marquee's 20 s pass). The window
# needs a display: see bench/display.sh.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$source_dir/build}" && pwd)
settle=${2:-30}
# shellcheck source=bench/display.sh
source "$source_dir/bench/display.sh"

# shellcheck source=bench/lobby_devserver.sh
source "$source_dir/bench/lobby_devserver.sh"

kib() { sed -n "s/^$2:[[:space:]]*\([0-9]*\) kB/\1/p" /proc/"$1"/status; }

memory() { echo "$(kib "$1" VmRSS) $(kib "$1" RssAnon) $(kib "$1" RssFile)"; }

# Prints "rss anon file" in KiB for a lobby run, then the same after a
# memory warning; keeps the largest anonymous mappings in $work/$name.maps.
lobby_memory() {
  local name=$1
  shift
  local trace="$work/$name.trace"
  "$build/bin/felt" --settings "$source_dir/settings/dev.json" --modules-dir "$source_dir/modules" \
    --proxy "127.0.0.1:$port" --login guest --writable-dir "$work/$name" --trace "$trace" \
    --console-port 0 --seconds $((settle + 40)) "$@" >"$work/$name.log" 2>&1 &
  felt_pid=$!
  for _ in $(seq 300); do
    grep -q '"kind":"scene","name":"CCMainScene"' "$trace" 2>/dev/null && break
    sleep 0.1
  done
  grep -q '"kind":"scene","name":"CCMainScene"' "$trace" 2>/dev/null || {
    echo "$name: the lobby never came (see $work/$name.log)" >&2
    exit 1
  }
  sleep "$settle"
  local before
  before=$(memory "$felt_pid")
  local console
  console=$(sed -n 's/^console listening on 127.0.0.1:\([0-9]*\).*/\1/p' "$work/$name.log")
  # bash's own TCP, so no client needs installing.
  if exec 3<>"/dev/tcp/127.0.0.1/$console"; then
    printf ':memory-warning\n' >&3
    read -r -t 5 _ <&3 || true
    exec 3>&-
  fi
  for _ in $(seq 50); do
    grep -q '"kind":"memory_warning"' "$trace" 2>/dev/null && break
    sleep 0.1
  done
  sleep 2
  echo "$before $(memory "$felt_pid")"
  awk '/^[0-9a-f]+-[0-9a-f]+ / { name = $6 } /^Anonymous:/ { if ($2 > 1024) printf "%8d KiB %s\n", $2, (name == "" ? "[anonymous]" : name) }' \
    /proc/"$felt_pid"/smaps | sort -rn | head -8 >"$work/$name.maps"
  kill "$felt_pid" 2>/dev/null || true
  wait "$felt_pid" 2>/dev/null || true
  felt_pid=""
}

# The floor: SDL's window with a GL ES context and one frame, nothing else.
floor_memory() {
  "$build/bin/felt-minimal-frame" --hold $((settle + 5)) >/dev/null 2>&1 &
  felt_pid=$!
  sleep 3
  memory "$felt_pid"
  kill "$felt_pid" 2>/dev/null || true
  wait "$felt_pid" 2>/dev/null || true
  felt_pid=""
}

start_display
read -r h_rss h_anon h_file hw_rss hw_anon hw_file < <(lobby_memory headless)
read -r w_rss w_anon w_file ww_rss ww_anon ww_file < <(lobby_memory window --window)
read -r f_rss f_anon f_file < <(floor_memory)
echo "display: $DISPLAY_KIND"
line() {
  awk -v what="$1" -v r="$2" -v a="$3" -v f="$4" 'BEGIN {
    printf "%s: %.1f MiB resident (anonymous %.1f, files %.1f)\n", what, r / 1024, a / 1024, f / 1024 }'
}
line "static lobby in a window" "$w_rss" "$w_anon" "$w_file"
line "the same after a memory warning" "$ww_rss" "$ww_anon" "$ww_file"
line "static lobby headless" "$h_rss" "$h_anon" "$h_file"
line "headless after a memory warning" "$hw_rss" "$hw_anon" "$hw_file"
line "empty GL window (the floor)" "$f_rss" "$f_anon" "$f_file"
awk -v w="$w_rss" -v ww="$ww_rss" -v h="$h_rss" -v f="$f_rss" 'BEGIN {
  printf "window / headless = %.2f; after the warning / before = %.2f; window / floor = %.2f\n",
    (h > 0 ? w / h : 0), (w > 0 ? ww / w : 0), (f > 0 ? w / f : 0) }'
grep -h 'memory warning: freed' "$work/window.log" | sed 's/^.*memory warning/window: memory warning/' | head -1
echo "largest anonymous mappings of the window run:"
cat "$work/window.maps"
