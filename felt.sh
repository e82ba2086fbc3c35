#!/usr/bin/env bash
# Felt's two commands (and a plain build). See README.md.
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  cmake ninja-build g++ pkg-config
  liblua5.4-dev libprotobuf-dev libprotoc-dev protobuf-compiler nlohmann-json3-dev
  libcurl4-openssl-dev libzip-dev libsodium-dev libfmt-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  fonts-dejavu-core fonts-noto-core libcpp-httplib-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
)
BUILD_DIR=${FELT_BUILD_DIR:-build}

usage() {
  cat <<USAGE
usage: ./felt.sh COMMAND [ARGS...]

  run [ARGS]   build, then run the client headless (debug settings) for a few
               seconds, writing a trace to $BUILD_DIR/run/trace.jsonl and
               screenshots to $BUILD_DIR/run/screenshots/; ARGS go to felt
               (try --help; --window opens a real window)
  test [ARGS]  build, then run the whole test suite (ctest); ARGS go to ctest
  build        install missing packages, configure and build into $BUILD_DIR/

Every command installs the Debian packages the build needs when they are
missing (apt-get, non-interactive; needs root or sudo).
Environment: FELT_BUILD_DIR (default build), CXX (compiler), FELT_SANITIZE=1.
USAGE
}

install_missing_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "felt.sh: installing ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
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
  cmake --build "$BUILD_DIR" -j "$(nproc)"
  ln -sf "$BUILD_DIR/compile_commands.json" compile_commands.json
}

run() {
  build
  local run_dir="$BUILD_DIR/run"
  mkdir -p "$run_dir/writable"
  "$BUILD_DIR/bin/felt" --settings settings/dev.json --writable-dir "$run_dir/writable" \
    --trace "$run_dir/trace.jsonl" --screenshots "$run_dir/screenshots" --seconds 3 --demo-ui "$@"
  echo "felt.sh: trace in $run_dir/trace.jsonl, screenshots in $run_dir/screenshots/"
}

run_tests() {
  build
  ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)" "$@"
}

case "${1:-}" in
  run) shift; run "$@" ;;
  test) shift; run_tests "$@" ;;
  build) shift; build ;;
  -h|--help|help) usage ;;
  *) usage >&2; exit 2 ;;
esac
