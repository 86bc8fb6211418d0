# Regenerates the sample store files into a scratch directory and checks
# that they are byte for byte the files committed in samples/, so the
# committed files cannot drift from their generator.
#   cmake -DGENERATOR=<make_samples> -DSAMPLES=<samples dir> -DSCRATCH=<dir> -P check_samples.cmake
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
execute_process(COMMAND "${GENERATOR}" "${SCRATCH}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "make_samples failed: ${status}")
endif()

file(GLOB_RECURSE generated RELATIVE "${SCRATCH}" "${SCRATCH}/*")
file(GLOB_RECURSE committed RELATIVE "${SAMPLES}" "${SAMPLES}/*.DAT")
list(SORT generated)
list(SORT committed)
if(NOT generated STREQUAL committed)
  message(FATAL_ERROR "samples/ holds [${committed}], the generator writes [${generated}]")
endif()
foreach(name IN LISTS generated)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files
                          "${SCRATCH}/${name}" "${SAMPLES}/${name}"
                  RESULT_VARIABLE different)
  if(different)
    message(FATAL_ERROR "samples/${name} differs from what make_samples writes; "
                        "run make_samples samples/ and commit the result")
  endif()
endforeach()
file(REMOVE_RECURSE "${SCRATCH}")
