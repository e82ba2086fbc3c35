#!/bin/bash
# run_session_test.sh DEVSERVER FELT SCRIPT DIR SETTINGS RUNNER [DEVSERVER ARGS...]
# Starts felt-devserver on loopback, runs the Lua test file through
# run_lua_test.cmake with --proxy naming it, and stops the server.
set -u
devserver=$1 felt=$2 script=$3 dir=$4 settings=$5 runner=$6
shift 6
# Extra dev server arguments from the file's "-- devserver: ARGS" header line.
read -r -a extra <<< "$(sed -n 's/^-- devserver: //p' "$script")"
mkdir -p "$(dirname "$dir")"
out="$dir.devserver.log"
"$devserver" --proxy-port 0 --quiet "${extra[@]}" "$@" > "$out" 2>&1 &
pid=$!
trap 'kill "$pid" 2> /dev/null; wait "$pid" 2> /dev/null' EXIT
port=""
for _ in $(seq 200); do
  port=$(sed -n 's/^proxy listening on 127.0.0.1:\([0-9]*\)$/\1/p' "$out")
  [ -n "$port" ] && break
  sleep 0.05
done
if [ -z "$port" ]; then
  echo "run_session_test: the dev server did not start"
  cat "$out"
  exit 1
fi
cmake -DFELT="$felt" -DSCRIPT="$script" -DDIR="$dir" -DSETTINGS="$settings" \
  "-DEXTRA_ARGS=--proxy;127.0.0.1:$port" -P "$runner"
