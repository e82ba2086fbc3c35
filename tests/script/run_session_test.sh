#!/bin/bash
# run_session_test.sh DEVSERVER FELT SCRIPT DIR SETTINGS RUNNER [DEVSERVER ARGS...]
# Starts felt-devserver on loopback, runs the Lua test file through
# run_lua_test.cmake with --proxy naming it, and stops the server.
# A "-- update-site: MODULE..." header line also has the dev server offer
# those example modules, packed and signed with a key of the test's own
# (FELT_PACK: felt-pack; FELT_SOURCE: the source tree), and the client trust
# that key and fetch its updates there.
set -u
devserver=$1 felt=$2 script=$3 dir=$4 settings=$5 runner=$6
shift 6
# Extra dev server arguments from the file's "-- devserver: ARGS" header line.
read -r -a extra <<< "$(sed -n 's/^-- devserver: //p' "$script")"
read -r -a modules <<< "$(sed -n 's/^-- update-site: //p' "$script")"
mkdir -p "$(dirname "$dir")"
if [ ${#modules[@]} -gt 0 ]; then
  site="$dir.site" keys="$dir.keys"
  rm -rf "$site" "$keys"
  mkdir -p "$site/0"
  "$FELT_PACK" keygen --out-dir "$keys" > /dev/null || exit 1
  for module in "${modules[@]}"; do
    "$FELT_PACK" pack --module "$module" --version "1.0.$(date +%s)" --source "$FELT_SOURCE/modules/$module" \
      --key "$keys/release.key" --out-dir "$site/0/$module" > /dev/null || exit 1
  done
  printf '{"defaultApk": "", "apkVersion": "1.1.2"}\n' > "$site/0/config"
  cp -r "$FELT_SOURCE/tools/devserver/site/." "$site/"
  extra+=(--update-dir "$site")
fi
out="$dir.devserver.log"
"$devserver" --proxy-port 0 --quiet "${extra[@]}" "$@" > "$out" 2>&1 &
pid=$!
trap 'kill "$pid" 2> /dev/null; wait "$pid" 2> /dev/null' EXIT
port="" update_port=""
for _ in $(seq 200); do
  port=$(sed -n 's/^proxy listening on 127.0.0.1:\([0-9]*\)$/\1/p' "$out")
  update_port=$(sed -n 's/^update server listening on 127.0.0.1:\([0-9]*\)$/\1/p' "$out")
  [ -n "$port" ] && { [ ${#modules[@]} -eq 0 ] || [ -n "$update_port" ]; } && break
  sleep 0.05
done
if [ -z "$port" ] || { [ ${#modules[@]} -gt 0 ] && [ -z "$update_port" ]; }; then
  echo "run_session_test: the dev server did not start"
  cat "$out"
  exit 1
fi
if [ ${#modules[@]} -gt 0 ]; then
  # Every back-end address of the settings names the dev server.
  python3 - "$settings" "$keys/release.pub" "http://127.0.0.1:$update_port" "$dir.settings.json" << 'PY' || exit 1
import json, sys
source, pub, base, target = sys.argv[1:]
settings = json.load(open(source))
settings.update({"OSS_URL": base, "OSS_AWS_URL": base, "geolocationServiceBase": base,
                 "externalPayHost": base, "sharePageUrl": base + "/share.php",
                 "razorpayLogoUrl": base + "/logo.png", "updatePublicKey": open(pub).read().strip()})
json.dump(settings, open(target, "w"), indent=2)
PY
  settings="$dir.settings.json"
fi
cmake -DFELT="$felt" -DSCRIPT="$script" -DDIR="$dir" -DSETTINGS="$settings" \
  "-DEXTRA_ARGS=--proxy;127.0.0.1:$port" -P "$runner"
