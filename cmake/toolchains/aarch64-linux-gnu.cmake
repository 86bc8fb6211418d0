# Cross-builds kestron for 64-bit ARM Linux with Debian's
# g++-aarch64-linux-gnu:
#   cmake --preset linux-arm64-cross
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(KESTRON_CROSS_PREFIX aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${KESTRON_CROSS_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${KESTRON_CROSS_PREFIX}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${KESTRON_CROSS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program is linked statically: kestron runs on any ARM64 Linux
# without the compiler's libraries, and under qemu-user without a copy of
# the target's system folders.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
