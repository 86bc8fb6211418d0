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
# A cross build has no GoogleTest library of its system to find: it builds
# one from the sources Debian's googletest package installs.
set(KESTRON_GTEST_SOURCES /usr/src/googletest CACHE PATH
    "GoogleTest sources for cross builds")
if(CMAKE_CROSSCOMPILING AND (kestron_tests_choice STREQUAL "AUTO" OR KESTRON_BUILD_TESTS))
  if(EXISTS ${KESTRON_GTEST_SOURCES}/CMakeLists.txt)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${KESTRON_GTEST_SOURCES} ${PROJECT_BINARY_DIR}/googletest
                     EXCLUDE_FROM_ALL)
    set(KESTRON_TESTS_ENABLED ON)
  elseif(NOT kestron_tests_choice STREQUAL "AUTO")
    message(FATAL_ERROR
            "KESTRON_BUILD_TESTS is ON but there are no GoogleTest sources at "
            "${KESTRON_GTEST_SOURCES} (sudo apt-get install googletest)")
  endif()
elseif(kestron_tests_choice STREQUAL "AUTO" OR KESTRON_BUILD_TESTS)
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
