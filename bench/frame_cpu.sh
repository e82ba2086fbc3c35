#!/usr/bin/env bash
# CPU time of moving and still frames in a window, in one run, as ratios:
# the lobby with its marquee scrolling and the table with its turn clock
# running against the floor (the same window with only a 4-point square
# moving), and the static lobby in a window against the same lobby
# headless; and the longest frame around the switches to the update scene
# and to the lobby (the trace's scene_frames rows) of each.
#
#   bench/frame_cpu.sh [BUILD_DIR] [SECONDS]     (defaults: build, 20)
#
# Each run logs in as a guest to felt-devserver (without its broadcasts) with
# the example modules (--modules-dir, a debug build's settings/dev.json),
# waits for the lobby
# (CCMainScene) and reads the CPU time of its threads over SECONDS twice:
# while the lobby's marquee scrolls its welcome line (a 20 s pass that
# redraws every frame), and then with the lobby static, once the pass ended.
# The floor and the table are Lua scenes of bench/frame_scenes/ run with
# `felt --script FILE --window`, measured over SECONDS after their first
# second.
# The window needs a display: see bench/display.sh (Xvfb when installed).
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$source_dir/build}" && pwd)
seconds=${2:-20}
# shellcheck source=bench/display.sh
source "$source_dir/bench/display.sh"

# shellcheck source=bench/lobby_devserver.sh
source "$source_dir/bench/lobby_devserver.sh"

# CPU time of every thread of a process so far, in nanoseconds: the
# scheduler's own count, finer than the clock ticks of /proc/PID/stat.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { printf "%.0f", n }'; }

# CPU seconds of felt over $seconds from now.
cpu_over() {
  local before after
  before=$(cpu_ns "$1")
  sleep "$seconds"
  after=$(cpu_ns "$1")
  awk -v b="$before" -v a="$after" 'BEGIN { printf "%.3f", (a - b) / 1e9 }'
}

# The marquee's pass ends this long after the lobby came (its 1 s timer, the
# 20 s pass, slack).
static_after=25

# Runs felt (headless, or with --window) and prints the CPU seconds it spent
# over $seconds of scrolling lobby and over $seconds of static lobby; leaves
# its trace in $work/$1.trace.
lobby_cpu() {
  local name=$1
  shift
  local trace="$work/$name.trace"
  "$build/bin/felt" --settings "$source_dir/settings/dev.json" --modules-dir "$source_dir/modules" \
    --proxy "127.0.0.1:$port" --login guest --writable-dir "$work/$name" --trace "$trace" \
    --seconds $((static_after + seconds + 15)) "$@" >"$work/$name.log" 2>&1 &
  felt_pid=$!
  for _ in $(seq 300); do
    grep -q '"kind":"scene","name":"CCMainScene"' "$trace" 2>/dev/null && break
    sleep 0.1
  done
  grep -q '"kind":"scene","name":"CCMainScene"' "$trace" 2>/dev/null || {
    echo "$name: the lobby never came (see $work/$name.log)" >&2
    exit 1
  }
  local arrived=$SECONDS scrolling still
  # The lobby's first frames are the scene change's, not the lobby's.
  sleep 1
  scrolling=$(cpu_over "$felt_pid")
  sleep $((static_after - (SECONDS - arrived) > 0 ? static_after - (SECONDS - arrived) : 0))
  still=$(cpu_over "$felt_pid")
  wait "$felt_pid" || true
  felt_pid=""
  echo "$scrolling $still"
}

# CPU seconds over $seconds of a Lua scene of bench/frame_scenes in a window.
scene_cpu() {
  local name=$1
  "$build/bin/felt" --script "$source_dir/bench/frame_scenes/$name.lua" --window --writable-dir "$work/$name" \
    --seconds $((seconds + 3)) >"$work/$name.log" 2>&1 &
  felt_pid=$!
  sleep 1
  cpu_over "$felt_pid"
  wait "$felt_pid" || true
  felt_pid=""
}

longest_frame() {
  sed -n "s/.*\"kind\":\"scene_frames\",\"name\":\"$2\",\"frames\":\([0-9]*\),\"longest_ms\":\([0-9.]*\).*/\2 ms (over \1 frames)/p" \
    "$work/$1.trace" | head -1
}

start_display
read -r headless_scrolling headless_static < <(lobby_cpu headless)
read -r window_scrolling window_static < <(lobby_cpu window --window)
floor=$(scene_cpu floor)
table=$(scene_cpu table)
echo "display: $DISPLAY_KIND"
report() {
  awk -v what="$1" -v w="$2" -v h="$3" -v s="$seconds" 'BEGIN {
    printf "%s for %d s: window %.3f s of CPU (%.2f%% of a core), headless %.3f s (%.2f%%); window / headless = %.2f\n",
      what, s, w, 100 * w / s, h, 100 * h / s, (h > 0 ? w / h : 0) }'
}
report "static lobby" "$window_static" "$headless_static"
report "lobby, marquee scrolling" "$window_scrolling" "$headless_scrolling"
against_floor() {
  awk -v what="$1" -v w="$2" -v f="$floor" -v s="$seconds" 'BEGIN {
    printf "%s for %d s: %.3f s of CPU (%.2f%% of a core), the floor (a 4-point square moving) %.3f s (%.2f%%); / floor = %.2f\n",
      what, s, w, 100 * w / s, f, 100 * f / s, (f > 0 ? w / f : 0) }'
}
against_floor "lobby in a window, marquee scrolling" "$window_scrolling"
against_floor "table in a window, turn clock running" "$table"
for run in window headless; do
  echo "$run: longest frame around the switch to UpdateScene $(longest_frame $run UpdateScene)," \
    "to CCMainScene $(longest_frame $run CCMainScene)"
done
