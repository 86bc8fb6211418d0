# The ARM64 Linux build. Cross-built here, its programs run under
# qemu-user: the test programs as CTest's emulator, and the programs that
# tests and scripts start (the converter, the generators) through a
# script per program in <build>/run/ that starts it under qemu and can
# stand wherever the program would (see kestron_program_path in
# tests/CMakeLists.txt): a machine without a binfmt_misc entry for ARM64
# cannot start them by themselves.
if(NOT CMAKE_CROSSCOMPILING OR WIN32 OR
   NOT CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
  return()
endif()

if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(KESTRON_QEMU_AARCH64 NAMES qemu-aarch64 qemu-aarch64-static)
  if(KESTRON_QEMU_AARCH64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${KESTRON_QEMU_AARCH64})
  endif()
endif()
