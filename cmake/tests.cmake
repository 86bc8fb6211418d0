# Whether the GoogleTest suites are built. KESTRON_BUILD_TESTS is
#   AUTO  (the default) when GoogleTest is found, so that building and
#         converting the samples needs nothing beyond a compiler and CMake;
#   ON    always: a missing GoogleTest stops the configuration, so that a
#         test run can never pass by having no tests;
#   OFF   never.
# Sets KESTRON_TESTS_ENABLED for the top-level CMakeLists.txt.
set(KESTRON_BUILD_TESTS AUTO CACHE STRING
    "Build the GoogleTest suites: AUTO (when GoogleTest is found), ON or OFF")
set_property(CACHE KESTRON_BUILD_TESTS PROPERTY STRINGS AUTO ON OFF)

set(KESTRON_TESTS_ENABLED OFF)
string(TOUPPER "${KESTRON_BUILD_TESTS}" kestron_tests_choice)
if(kestron_tests_choice STREQUAL "AUTO" OR KESTRON_BUILD_TESTS)
  find_package(GTest QUIET)
  set(KESTRON_TESTS_ENABLED ${GTest_FOUND})
  if(NOT GTest_FOUND AND kestron_tests_choice STREQUAL "AUTO")
    message(STATUS "GoogleTest not found: the tests are not built "
                   "(sudo apt-get install libgtest-dev to build them)")
  elseif(NOT GTest_FOUND)
    message(FATAL_ERROR
            "KESTRON_BUILD_TESTS is ON but GoogleTest was not found: install it "
            "(sudo apt-get install libgtest-dev) or configure with "
            "-DKESTRON_BUILD_TESTS=OFF")
  endif()
endif()
