# The first command of the README, on a machine without GoogleTest: the
# default preset configures in a scratch directory with GoogleTest hidden,
# leaves the tests out and builds and runs the demo target. Asking for the
# tests there instead must stop the configuration with a clear message.
#   cmake -DSOURCE_DIR=<source> -DSCRATCH=<dir> -DJOBS=<n> -P check_build_without_gtest.cmake
file(REMOVE_RECURSE "${SCRATCH}")

function(configure dir)
  execute_process(COMMAND "${CMAKE_COMMAND}" --preset default -B "${dir}"
                          -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON ${ARGN}
                  WORKING_DIRECTORY "${SOURCE_DIR}"
                  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
  set(output "${output}" PARENT_SCOPE)
  set(status "${status}" PARENT_SCOPE)
endfunction()

configure("${SCRATCH}/required" -DKESTRON_BUILD_TESTS=ON)
if(status EQUAL 0 OR NOT output MATCHES "KESTRON_BUILD_TESTS is ON but GoogleTest was not found")
  message(FATAL_ERROR "asking for the tests without GoogleTest did not fail clearly:\n${output}")
endif()

configure("${SCRATCH}/demo")
if(NOT status EQUAL 0 OR NOT output MATCHES "GoogleTest not found: the tests are not built")
  message(FATAL_ERROR "configuring without GoogleTest failed (${status}):\n${output}")
endif()
if(EXISTS "${SCRATCH}/demo/tests")
  message(FATAL_ERROR "the tests were configured although GoogleTest is hidden")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${SCRATCH}/demo" --target demo
                        --parallel ${JOBS}
                OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT EXISTS "${SCRATCH}/demo/demo/TREE.TXT")
  message(FATAL_ERROR "building the demo target without GoogleTest failed (${status}):\n${output}")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
