# Makes the Debian package of the build tree and has lintian check it; any
# error or warning fails. Without lintian it prints the line the test's
# SKIP_REGULAR_EXPRESSION matches.
#   cmake -DBUILD_DIR=<build> -DSCRATCH=<dir> -DCHANGELOG=<cmake/debian/changelog>
#         -DVERSION=<project version> -DCPACK=<cpack> -P check_package.cmake
find_program(LINTIAN_PROGRAM lintian)
if(NOT LINTIAN_PROGRAM)
  message("SKIPPED: lintian is not installed")
  return()
endif()

# lintian does not compare the changelog with the package's version.
file(READ "${CHANGELOG}" changelog)
string(REGEX MATCH "^kestron \\(([^)]*)\\)" _ "${changelog}")
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  message(FATAL_ERROR "the latest changelog entry is for version '${CMAKE_MATCH_1}', not ${VERSION}")
endif()

file(REMOVE_RECURSE "${SCRATCH}")
execute_process(COMMAND "${CPACK}" -G DEB --config "${BUILD_DIR}/CPackConfig.cmake" -B "${SCRATCH}"
                OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
file(GLOB package "${SCRATCH}/kestron_${VERSION}_*.deb")
if(NOT status EQUAL 0 OR NOT package)
  message(FATAL_ERROR "cpack -G DEB failed (${status}):\n${output}")
endif()
execute_process(COMMAND "${LINTIAN_PROGRAM}" --fail-on error,warning ${package}
                OUTPUT_VARIABLE findings RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "lintian finds fault with ${package} (${status}):\n${findings}")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
