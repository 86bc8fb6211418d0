# The Windows ZIP as a user unpacks it: made by cpack from this build into
# a scratch directory, it holds the program, the manual in code page 437
# and in UTF-8 (with a byte order mark), the licences with CR LF line
# ends, and in samples\ the sample store files as the source has them (the
# damaged one in samples\damaged\).
#   cmake -DBUILD_DIR=<windows build> -DSOURCE_DIR=<source> -DSCRATCH=<dir>
#         -DCPACK=<cpack> -P check_zip.cmake
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}/unpacked")
execute_process(COMMAND "${CPACK}" --config "${BUILD_DIR}/CPackConfig.cmake"
                        -B "${SCRATCH}" RESULT_VARIABLE status OUTPUT_VARIABLE output
                        ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cpack failed: ${output}")
endif()
file(GLOB zip "${SCRATCH}/kestron-*-win64.zip")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${zip}"
                WORKING_DIRECTORY "${SCRATCH}/unpacked" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${zip} does not unpack")
endif()

function(same actual expected)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${actual}" "${expected}"
                  RESULT_VARIABLE different)
  if(different)
    message(FATAL_ERROR "${actual} is not ${expected}")
  endif()
endfunction()

set(unpacked "${SCRATCH}/unpacked")
file(GLOB_RECURSE packed RELATIVE "${unpacked}" "${unpacked}/*")
list(SORT packed)
file(GLOB_RECURSE samples RELATIVE "${SOURCE_DIR}/samples" "${SOURCE_DIR}/samples/*.DAT")
list(SORT samples)
set(expected KESTRON-UTF8.TXT KESTRON.DOC LICENSE LICENSE.xxHash kestron.exe)
foreach(sample IN LISTS samples)
  list(APPEND expected samples/${sample})
  same("${unpacked}/samples/${sample}" "${SOURCE_DIR}/samples/${sample}")
endforeach()
if(NOT packed STREQUAL expected)
  message(FATAL_ERROR "the ZIP holds [${packed}], not [${expected}]")
endif()
same("${unpacked}/KESTRON.DOC" "${SOURCE_DIR}/KESTRON.DOC")

# Every line end of the licences is CR LF, and their words are the source's.
foreach(licence LICENSE LICENSE.xxHash)
  file(READ "${unpacked}/${licence}" bytes HEX)
  string(REGEX REPLACE "0d0a" "" withoutLineEnds "${bytes}")
  if(withoutLineEnds MATCHES "^(..)*0a" OR withoutLineEnds MATCHES "^(..)*0d")
    message(FATAL_ERROR "${licence} has a line end that is not CR LF")
  endif()
endforeach()
file(READ "${unpacked}/LICENSE" packedLicence)
file(READ "${SOURCE_DIR}/LICENSE" sourceLicence)
if(NOT packedLicence STREQUAL sourceLicence)
  message(FATAL_ERROR "LICENSE in the ZIP has other words than the source's")
endif()

# The UTF-8 manual begins with the byte order mark, and has as many lines
# as the manual.
file(READ "${unpacked}/KESTRON-UTF8.TXT" start LIMIT 3 HEX)
if(NOT start STREQUAL "efbbbf")
  message(FATAL_ERROR "KESTRON-UTF8.TXT does not begin with a byte order mark")
endif()
file(READ "${unpacked}/KESTRON-UTF8.TXT" utf8Text)
file(READ "${unpacked}/KESTRON.DOC" docText)
string(REGEX MATCHALL "\n" utf8Lines "${utf8Text}")
string(REGEX MATCHALL "\n" docLines "${docText}")
list(LENGTH utf8Lines utf8Count)
list(LENGTH docLines docCount)
if(NOT utf8Count EQUAL docCount)
  message(FATAL_ERROR "KESTRON-UTF8.TXT has ${utf8Count} lines, KESTRON.DOC ${docCount}")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
