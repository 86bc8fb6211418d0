# Installs the build tree twice, once into a prefix and once with DESTDIR,
# and checks that the binary, the man page and the manual land where
# GNUInstallDirs puts them.
#   cmake -DBUILD_DIR=<build> -DSCRATCH=<dir> -DBINDIR=bin -DMANDIR=share/man
#         -DDOCDIR=share/doc/kestron -P check_install.cmake
file(REMOVE_RECURSE "${SCRATCH}")

function(expect_installed root)
  foreach(file "${BINDIR}/kestron" "${MANDIR}/man1/kestron.1"
               "${DOCDIR}/KESTRON.DOC")
    if(NOT EXISTS "${root}/${file}")
      message(FATAL_ERROR "not installed: ${root}/${file}")
    endif()
  endforeach()
  execute_process(COMMAND "${root}/${BINDIR}/kestron" "/?"
                  OUTPUT_VARIABLE help RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT help MATCHES "^KESTRON Version ")
    message(FATAL_ERROR "the installed ${root}/${BINDIR}/kestron does not run")
  endif()
endfunction()

execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}"
                        --prefix "${SCRATCH}/prefix"
                OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install --prefix failed: ${status}")
endif()
expect_installed("${SCRATCH}/prefix")

set(ENV{DESTDIR} "${SCRATCH}/stage")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}"
                        --prefix "/usr/local"
                OUTPUT_QUIET RESULT_VARIABLE status)
unset(ENV{DESTDIR})
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install with DESTDIR failed: ${status}")
endif()
expect_installed("${SCRATCH}/stage/usr/local")
file(REMOVE_RECURSE "${SCRATCH}")
