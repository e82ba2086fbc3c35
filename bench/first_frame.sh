#!/usr/bin/env bash
# Start to first frame: `felt --window --frames 1` against felt-minimal-frame
# (SDL video, a window with a GL ES 2 context, one clear and one present),
# each started RUNS times in turn in the same run; the medians of the wall
# time from start until the process has shown its frame and exited, and
# their ratio. Both end right after their first present, so their exit is
# in both figures.
#
#   bench/first_frame.sh [BUILD_DIR] [RUNS]     (defaults: build, 15)
#
# The window needs a display: see bench/display.sh (Xvfb when installed).
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$source_dir/build}" && pwd)
runs=${2:-15}
# shellcheck source=bench/display.sh
source "$source_dir/bench/display.sh"

work=$(mktemp -d)
trap 'stop_display; rm -rf "$work"' EXIT
start_display

# Wall milliseconds of one run of the command.
wall_ms() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# One untimed start of each, so both find their files in the page cache.
felt=("$build/bin/felt" --window --frames 1 --writable-dir "$work/felt")
minimal=("$build/bin/felt-minimal-frame")
wall_ms "${felt[@]}" >/dev/null
wall_ms "${minimal[@]}" >/dev/null
: >"$work/felt.ms"
: >"$work/minimal.ms"
for _ in $(seq "$runs"); do
  wall_ms "${felt[@]}" >>"$work/felt.ms"
  wall_ms "${minimal[@]}" >>"$work/minimal.ms"
done
felt_ms=$(median <"$work/felt.ms")
minimal_ms=$(median <"$work/minimal.ms")
echo "display: $DISPLAY_KIND"
echo "start to first frame (median of $runs): felt $felt_ms ms, minimal SDL program $minimal_ms ms"
awk -v f="$felt_ms" -v m="$minimal_ms" 'BEGIN { printf "felt / minimal = %.2f\n", (m > 0 ? f / m : 0) }'
