# Renders the man page and fails on any warning. When neither man nor groff
# is installed it prints the line the test's SKIP_REGULAR_EXPRESSION matches.
#   cmake -DMAN_PAGE=<docs/kestron.1> -P check_man_page.cmake
find_program(MAN_PROGRAM man)
find_program(GROFF_PROGRAM groff)
if(MAN_PROGRAM)
  set(ENV{MANWIDTH} "80")
  execute_process(COMMAND "${MAN_PROGRAM}" --warnings -E UTF-8 -l "${MAN_PAGE}"
                  OUTPUT_VARIABLE rendered ERROR_VARIABLE warnings
                  RESULT_VARIABLE status)
elseif(GROFF_PROGRAM)
  execute_process(COMMAND "${GROFF_PROGRAM}" -man -ww -z "${MAN_PAGE}"
                  OUTPUT_VARIABLE rendered ERROR_VARIABLE warnings
                  RESULT_VARIABLE status)
else()
  message("SKIPPED: neither man nor groff is installed")
  return()
endif()
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "rendering ${MAN_PAGE} failed (${status}):\n${warnings}")
endif()
