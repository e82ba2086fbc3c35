#!/usr/bin/env bash
# CPU time of a static lobby in a window against the same lobby headless, in
# one run, as a ratio; and the longest frame around the switches to the
# update scene and to the lobby (the trace's scene_frames rows) of each.
#
#   bench/frame_cpu.sh [BUILD_DIR] [SECONDS]     (defaults: build, 20)
#
# Each run logs in as a guest to felt-devserver with the example modules
# (--modules-dir, a debug build's settings/dev.json), waits for the lobby
# (CCMainScene) and then reads the process's user+system time over SECONDS.
# The window needs a display: see bench/display.sh (Xvfb when installed).
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$source_dir/build}" && pwd)
seconds=${2:-20}
# shellcheck source=bench/display.sh
source "$source_dir/bench/display.sh"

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

"$build/bin/felt-devserver" --quiet >"$work/devserver.log" 2>&1 &
dev_pid=$!
port=""
for _ in $(seq 100); do
  port=$(sed -n 's/^proxy listening on 127.0.0.1:\([0-9]*\).*/\1/p' "$work/devserver.log")
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "felt-devserver did not start" >&2; exit 1; }

ticks_per_second=$(getconf CLK_TCK)
# utime + stime of a process, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# Runs felt (headless, or with --window), prints the CPU seconds it spent
# over $seconds of lobby; leaves its trace in $work/$1.trace.
lobby_cpu() {
  local name=$1
  shift
  local trace="$work/$name.trace"
  "$build/bin/felt" --settings "$source_dir/settings/dev.json" --modules-dir "$source_dir/modules" \
    --proxy "127.0.0.1:$port" --login guest --writable-dir "$work/$name" --trace "$trace" \
    --seconds $((seconds + 15)) "$@" >"$work/$name.log" 2>&1 &
  felt_pid=$!
  for _ in $(seq 300); do
    grep -q '"kind":"scene","name":"CCMainScene"' "$trace" 2>/dev/null && break
    sleep 0.1
  done
  grep -q '"kind":"scene","name":"CCMainScene"' "$trace" 2>/dev/null || {
    echo "$name: the lobby never came (see $work/$name.log)" >&2
    exit 1
  }
  # The lobby's first frames are the scene change's, not the lobby's.
  sleep 1
  local before after
  before=$(cpu_ticks "$felt_pid")
  sleep "$seconds"
  after=$(cpu_ticks "$felt_pid")
  wait "$felt_pid" || true
  felt_pid=""
  awk -v t=$((after - before)) -v hz="$ticks_per_second" 'BEGIN { printf "%.2f", t / hz }'
}

longest_frame() {
  sed -n "s/.*\"kind\":\"scene_frames\",\"name\":\"$2\",\"frames\":\([0-9]*\),\"longest_ms\":\([0-9.]*\).*/\2 ms (over \1 frames)/p" \
    "$work/$1.trace" | head -1
}

start_display
headless=$(lobby_cpu headless)
window=$(lobby_cpu window --window)
echo "display: $DISPLAY_KIND"
echo "static lobby for $seconds s: headless $headless s of CPU, window $window s of CPU"
awk -v w="$window" -v h="$headless" -v s="$seconds" \
  'BEGIN { printf "window / headless = %.2f (window %.1f%% of a core, headless %.1f%%)\n", (h > 0 ? w / h : 0), 100 * w / s, 100 * h / s }'
for run in window headless; do
  echo "$run: longest frame around the switch to UpdateScene $(longest_frame $run UpdateScene)," \
    "to CCMainScene $(longest_frame $run CCMainScene)"
done
