# One archive made by make_archive from SET (and the store files INPUTS),
# then held to its manifest by check_archive.py (the command CHECK).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${MAKE} ${OPTIONS} ${WORK}/site ${WORK}/manifest.json ${SET} ${INPUTS}
                RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "make_archive failed: ${made}")
endif()
execute_process(COMMAND ${CHECK} --folder ${WORK}/site --manifest ${WORK}/manifest.json
                RESULT_VARIABLE checked)
if(NOT checked EQUAL 0)
  message(FATAL_ERROR "check_archive.py found faults")
endif()
