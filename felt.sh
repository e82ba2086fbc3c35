#!/usr/bin/env bash
# Felt's two commands (and a plain build). See README.md.
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  cmake ninja-build g++ pkg-config python3 python3-protobuf
  liblua5.4-dev lua5.4 libprotobuf-dev libprotoc-dev protobuf-compiler nlohmann-json3-dev
  libcurl4-openssl-dev libssl-dev libzip-dev libsodium-dev libfmt-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libpng-dev
  libgles-dev libegl-dev libegl-mesa0 libgl1-mesa-dri
  fonts-dejavu-core fonts-noto-core libcpp-httplib-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils
)
BUILD_DIR=${FELT_BUILD_DIR:-build}
JOBS=${FELT_JOBS:-$(nproc)}
SANITIZED_DIR=${FELT_SANITIZED_BUILD_DIR:-build-asan}
# The suites of the layers that take outside input, and the end-to-end ones,
# which `test` runs a second time under the address and undefined-behaviour
# sanitizers.
SANITIZED_SUITES=(base platform http net net_codec web update fuzz_regressions script app session replay)
# The arm64 pass: a cross build (cmake/aarch64-linux-gnu.cmake) whose tests
# run under qemu-user. Debian's cross toolchain and the arm64 builds of the
# libraries the shell links, installed beside the host's (multiarch).
# libsdl2-mixer-dev:arm64 cannot be installed beside the host's; SDL_mixer is
# opened at run time, so its header serves and sound falls back to silence.
ARM64_PACKAGES=(
  crossbuild-essential-arm64 qemu-user
  libsdl2-dev:arm64 libsdl2-ttf-dev:arm64 libsdl2-image-dev:arm64 libpng-dev:arm64
  liblua5.4-dev:arm64 libprotobuf-dev:arm64 libprotoc-dev:arm64 libfmt-dev:arm64
  libcurl4-openssl-dev:arm64 libssl-dev:arm64 libzip-dev:arm64 libsodium-dev:arm64 libcpp-httplib-dev:arm64
  libgtest-dev:arm64 libgmock-dev:arm64 libbenchmark-dev:arm64
)
ARM64_DIR=${FELT_ARM64_BUILD_DIR:-build-arm64}
# The suites the arm64 pass builds and runs, as many as CI's time allows,
# and the recorded sessions (label replays), which replay there a tape
# recorded on the host.
ARM64_SUITES=(base platform engine core util native ui net net_codec session replay web shop update pack
  fuzz_regressions script script_services)

usage() {
  cat <<USAGE
usage: ./felt.sh COMMAND [ARGS...]

  run [ARGS]   build, sign the example modules, start felt-devserver (game
               proxy and update server on loopback) and run the client
               headless for about 110 seconds: logo, module update, the Lua
               login scene and a guest login, the lobby, a round at each
               table (Teen Patti, Rummy, Hold'em, Dragon Tiger, Poker War,
               the treasure draw) and back (FELT_RUN_SECONDS shortens the
               run); prints a short transcript, writes
               $BUILD_DIR/run/trace.jsonl, the handler coverage in
               $BUILD_DIR/run/coverage.txt and screenshots in
               $BUILD_DIR/run/screenshots/. ARGS go to felt (try --help;
               --window opens a real window)
  test [ARGS]  build, then run the whole test suite (ctest); then build
               $SANITIZED_DIR/ with the address and undefined-behaviour
               sanitizers and run the suites of the layers that take
               outside input and the end-to-end tests again there (the
               first report fails the run); then the arm64 pass (below);
               ARGS go to every ctest run
  test --arch arm64 [ARGS]
               only the arm64 pass (which plain test runs last): install
               Debian's cross toolchain, qemu-user and the arm64 libraries
               (adding the arm64 architecture to dpkg), cross-build the
               tools and the suites
$(echo "${ARM64_SUITES[*]}" | fold -s -w 58 | sed 's/ *$//; s/^/               /')
               into $ARM64_DIR/ and run them and the recorded sessions
               (replays) under qemu-aarch64
               (docs/porting.md, "arm64", says what does not run there);
               ARGS go to ctest
  build        install missing packages, configure and build into $BUILD_DIR/

Every command installs the Debian packages the build needs when they are
missing (apt-get, non-interactive; needs root or sudo).
Environment: FELT_BUILD_DIR (default build), FELT_SANITIZED_BUILD_DIR
(default build-asan), FELT_JOBS (build and test jobs at once, default all
cores), CXX (compiler), FELT_SANITIZE=1 (the main build is a sanitizer
build), FELT_SANITIZED_PASS=0 (test skips the second run),
FELT_ARM64_BUILD_DIR (default build-arm64), FELT_ARM64_PASS=0 (test skips
the arm64 pass).
USAGE
}

# install_missing_packages [PACKAGE...]: the given ones, PACKAGES by default.
install_missing_packages() {
  local wanted=("$@") missing=()
  [ ${#wanted[@]} -eq 0 ] && wanted=("${PACKAGES[@]}")
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "felt.sh: installing ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  # Packages of another architecture (name:arm64) need it added to dpkg first.
  local arch
  for arch in $(printf '%s\n' "${missing[@]}" | sed -n 's/.*:\([a-z0-9]*\)$/\1/p' | sort -u); do
    dpkg --print-foreign-architectures | grep -qx "$arch" || $sudo dpkg --add-architecture "$arch"
  done
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

build() {
  install_missing_packages
  local sanitize=OFF
  [ "${FELT_SANITIZE:-0}" = 1 ] && sanitize=ON
  if [ ! -f "$BUILD_DIR/build.ninja" ]; then
    cmake -S . -B "$BUILD_DIR" -G Ninja -DFELT_SANITIZE=$sanitize
  fi
  cmake --build "$BUILD_DIR" -j "$JOBS"
  ln -sf "$BUILD_DIR/compile_commands.json" compile_commands.json
}

run() {
  build
  local run_dir="$BUILD_DIR/run" bin="$BUILD_DIR/bin"
  # Nothing of an earlier run may pass for this one's.
  rm -rf "$run_dir/writable" "$run_dir/update-site" "$run_dir/screenshots" "$run_dir/trace.jsonl" "$run_dir/felt.log"
  mkdir -p "$run_dir/writable" "$run_dir/update-site/0"
  # A release key of this run's own, and the example modules signed with it.
  [ -f "$run_dir/keys/release.key" ] || "$bin/felt-pack" keygen --out-dir "$run_dir/keys" >/dev/null
  for module in common login util main hall; do
    "$bin/felt-pack" pack --module "$module" --version "1.0.$(date +%s)" --source "modules/$module" \
      --key "$run_dir/keys/release.key" --out-dir "$run_dir/update-site/0/$module" >/dev/null
  done
  printf '{"defaultApk": "", "apkVersion": "1.1.2"}\n' > "$run_dir/update-site/0/config"
  # The dev server's own files (the player's avatar).
  cp -r tools/devserver/site/. "$run_dir/update-site/"

  "$bin/felt-devserver" --proxy-port 0 --update-dir "$run_dir/update-site" --marquee-every 4 --bet-seconds 4 \
    --bot-seconds 0.4 --draw-seconds 6 > "$run_dir/devserver.out" 2>&1 &
  DEVSERVER_PID=$!
  # A background job of a script ignores Ctrl-C: the dev server is stopped
  # with the client, however the run ends.
  trap 'kill "$DEVSERVER_PID" 2>/dev/null || true' EXIT
  trap 'kill "$DEVSERVER_PID" 2>/dev/null; exit 130' INT TERM
  local proxy_port="" update_port=""
  for _ in $(seq 50); do
    proxy_port=$(sed -n 's/^proxy listening on 127.0.0.1:\([0-9]*\)$/\1/p' "$run_dir/devserver.out")
    update_port=$(sed -n 's/^update server listening on 127.0.0.1:\([0-9]*\)$/\1/p' "$run_dir/devserver.out")
    [ -n "$update_port" ] && [ -n "$proxy_port" ] && break
    sleep 0.1
  done
  if [ -z "$update_port" ]; then
    echo "felt.sh: the dev server did not start:" >&2; cat "$run_dir/devserver.out" >&2; exit 1
  fi
  python3 - "$run_dir" "$update_port" <<'PY'
import json, sys
run_dir, port = sys.argv[1], sys.argv[2]
settings = json.load(open("settings/dev.json"))
base = "http://127.0.0.1:" + port
settings.update({"OSS_URL": base, "OSS_AWS_URL": base, "geolocationServiceBase": base,
                 "externalPayHost": base, "sharePageUrl": base + "/share.php",
                 "razorpayLogoUrl": base + "/logo.png",
                 "updatePublicKey": open(run_dir + "/keys/release.pub").read().strip()})
json.dump(settings, open(run_dir + "/settings.json", "w"), indent=2)
PY
  echo "felt.sh: dev server: proxy 127.0.0.1:$proxy_port, update server 127.0.0.1:$update_port"
  # A failed run still gets its transcript; its status is the script's.
  local status=0
  "$bin/felt" --settings "$run_dir/settings.json" --writable-dir "$run_dir/writable" \
    --proxy "127.0.0.1:$proxy_port" --login guest --tour --trace "$run_dir/trace.jsonl" \
    --screenshots "$run_dir/screenshots" --seconds "${FELT_RUN_SECONDS:-110}" "$@" > "$run_dir/felt.log" || status=$?
  kill "$DEVSERVER_PID" 2>/dev/null || true
  python3 tools/run_transcript.py "$run_dir"
  # Which handlers and senders the run reached; it never fails the run.
  python3 tools/handler_coverage.py "$run_dir/trace.jsonl" > "$run_dir/coverage.txt" || true
  echo "felt.sh: trace in $run_dir/trace.jsonl, console in $run_dir/felt.log, dev server in $run_dir/devserver.out,"
  echo "felt.sh: screenshots in $run_dir/screenshots/, handler coverage in $run_dir/coverage.txt"
  if [ "$status" -ne 0 ]; then
    echo "felt.sh: felt exited with status $status (see docs/command-line.md)" >&2
    return "$status"
  fi
}

run_tests() {
  if [ "${1:-}" = --arch ]; then
    [ "${2:-}" = arm64 ] || { echo "felt.sh: test --arch: only arm64 is known" >&2; exit 2; }
    shift 2
    run_arm64_tests "$@"
    return
  fi
  build
  ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" "$@"
  [ "${FELT_SANITIZE:-0}" = 1 ] || [ "${FELT_SANITIZED_PASS:-1}" = 0 ] || run_sanitized_tests "$@"
  [ "${FELT_ARM64_PASS:-1}" = 0 ] || run_arm64_tests "$@"
}

run_arm64_tests() {
  install_missing_packages
  install_missing_packages "${ARM64_PACKAGES[@]}"
  if [ ! -f "$ARM64_DIR/build.ninja" ]; then
    # No debug information: it adds about a third to the compile time.
    cmake -S . -B "$ARM64_DIR" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
      -DCMAKE_BUILD_TYPE=Release
  fi
  local targets=(felt felt-devserver felt-pack felt-shots) labels
  for suite in "${ARM64_SUITES[@]}"; do targets+=("felt-tests-$suite"); done
  cmake --build "$ARM64_DIR" -j "$JOBS" --target "${targets[@]}"
  labels=$(IFS="|"; echo "${ARM64_SUITES[*]}|replays")
  echo "felt.sh: the arm64 build's suites under qemu-aarch64: ${ARM64_SUITES[*]} replays"
  ctest --test-dir "$ARM64_DIR" --output-on-failure -j "$JOBS" -L "^($labels)\$" "$@"
}

run_sanitized_tests() {
  if [ ! -f "$SANITIZED_DIR/build.ninja" ]; then
    cmake -S . -B "$SANITIZED_DIR" -G Ninja -DFELT_SANITIZE=ON
  fi
  # The end-to-end tests (label e2e) and the recorded sessions (replays) run the tools themselves.
  local targets=(felt felt-devserver felt-pack felt-e2e-picture felt-shots) labels
  for suite in "${SANITIZED_SUITES[@]}"; do targets+=("felt-tests-$suite"); done
  cmake --build "$SANITIZED_DIR" -j "$JOBS" --target "${targets[@]}"
  labels=$(IFS="|"; echo "${SANITIZED_SUITES[*]}|e2e|replays")
  echo "felt.sh: the same suites under the sanitizers: ${SANITIZED_SUITES[*]} e2e replays"
  ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    LSAN_OPTIONS=suppressions=$PWD/tests/sanitizers/lsan.supp \
    ctest --test-dir "$SANITIZED_DIR" --output-on-failure -j "$JOBS" -L "^($labels)\$" "$@"
}

case "${1:-}" in
  run) shift; run "$@" ;;
  test) shift; run_tests "$@" ;;
  build) shift; build ;;
  -h|--help|help) usage ;;
  *) usage >&2; exit 2 ;;
esac
