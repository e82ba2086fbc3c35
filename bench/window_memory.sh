#!/usr/bin/env bash
# Resident memory of felt in the lobby, in a window against headless, in one
# run: VmRSS and its anonymous and file-backed parts (/proc/PID/status) once
# the lobby is static, and the largest anonymous mappings of the window run
# (/proc/PID/smaps), which show where the window's memory goes.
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

# Prints "rss anon file" in KiB for a lobby run; with --window also keeps
# the largest anonymous mappings in $work/$name.maps.
lobby_memory() {
  local name=$1
  shift
  local trace="$work/$name.trace"
  "$build/bin/felt" --settings "$source_dir/settings/dev.json" --modules-dir "$source_dir/modules" \
    --proxy "127.0.0.1:$port" --login guest --writable-dir "$work/$name" --trace "$trace" \
    --seconds $((settle + 40)) "$@" >"$work/$name.log" 2>&1 &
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
  echo "$(kib "$felt_pid" VmRSS) $(kib "$felt_pid" RssAnon) $(kib "$felt_pid" RssFile)"
  awk '/^[0-9a-f]+-[0-9a-f]+ / { name = $6 } /^Anonymous:/ { if ($2 > 1024) printf "%8d KiB %s\n", $2, (name == "" ? "[anonymous]" : name) }' \
    /proc/"$felt_pid"/smaps | sort -rn | head -8 >"$work/$name.maps"
  kill "$felt_pid" 2>/dev/null || true
  wait "$felt_pid" 2>/dev/null || true
  felt_pid=""
}

start_display
read -r h_rss h_anon h_file < <(lobby_memory headless)
read -r w_rss w_anon w_file < <(lobby_memory window --window)
echo "display: $DISPLAY_KIND"
awk -v hr="$h_rss" -v ha="$h_anon" -v hf="$h_file" -v wr="$w_rss" -v wa="$w_anon" -v wf="$w_file" 'BEGIN {
  printf "static lobby, resident: window %.1f MiB (anonymous %.1f, files %.1f), headless %.1f MiB (anonymous %.1f, files %.1f); window / headless = %.2f\n",
    wr / 1024, wa / 1024, wf / 1024, hr / 1024, ha / 1024, hf / 1024, (hr > 0 ? wr / hr : 0) }'
echo "largest anonymous mappings of the window run:"
cat "$work/window.maps"
