# Converts the shipped sample store files in a fresh demo directory with
#   kestron '*.DAT' /T /D /LINDEX.TXT
# and shows the console output, the index and the documents (the large
# thread only in part). Run through the `demo` target.
#   cmake -DKESTRON=<binary> -DSAMPLES=<samples dir> -DDEMO_DIR=<dir> -P demo.cmake
file(REMOVE_RECURSE "${DEMO_DIR}")
file(MAKE_DIRECTORY "${DEMO_DIR}")
file(GLOB samples "${SAMPLES}/*.DAT")
file(COPY ${samples} DESTINATION "${DEMO_DIR}")

# The documents are code page 437 text (the tree lines use its line-drawing
# bytes); where iconv exists they are shown converted to UTF-8 so a modern
# terminal draws the tree. The files themselves are left as written.
find_program(ICONV iconv)

function(show title path)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "===== ${title}")
  if(path AND ICONV)
    execute_process(COMMAND "${ICONV}" -f CP437 -t UTF-8 "${path}")
  elseif(path)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E cat "${path}")
  endif()
endfunction()

show("kestron '*.DAT' /T /D /LINDEX.TXT   (in ${DEMO_DIR})" "")
# No shell here: the pattern reaches kestron as typed, as with the quotes.
execute_process(COMMAND "${KESTRON}" "*.DAT" /T /D /LINDEX.TXT
                WORKING_DIRECTORY "${DEMO_DIR}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "kestron ended with status ${status}")
endif()

show("INDEX.TXT" "${DEMO_DIR}/INDEX.TXT")
foreach(name MAIL FORUM ARTICLE STORY THREAD TREE)
  show("${name}.TXT" "${DEMO_DIR}/${name}.TXT")
endforeach()

# The large thread only in part: its first lines, with the top of the tree.
set(head_lines 60)
show("LARGE.TXT (first ${head_lines} lines; the whole file is ${DEMO_DIR}/LARGE.TXT)" "")
if(ICONV)
  execute_process(COMMAND head -n ${head_lines} "${DEMO_DIR}/LARGE.TXT"
                  COMMAND "${ICONV}" -f CP437 -t UTF-8)
else()
  execute_process(COMMAND head -n ${head_lines} "${DEMO_DIR}/LARGE.TXT")
endif()
if(ICONV)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E echo
                  "\n(The documents are shown through iconv -f CP437 -t UTF-8.)")
endif()
