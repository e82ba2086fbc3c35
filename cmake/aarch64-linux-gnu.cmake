# Cross build for arm64 (64-bit ARM Linux) with Debian's cross toolchain
# (crossbuild-essential-arm64) and the :arm64 multiarch -dev packages:
#   cmake -S . -B build-arm64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
# ctest runs the test programs under qemu-aarch64 (qemu-user).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
# The :arm64 libraries' .pc files, not the host's.
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config of the arm64 libraries")
# The arm64 C library and loader are those of the multiarch libc6:arm64
# (/lib/ld-linux-aarch64.so.1), which qemu finds at their usual paths.
find_program(FELT_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${FELT_QEMU_AARCH64})
