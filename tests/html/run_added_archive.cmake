# An archive added to: a first run, a second run into the same folder (the
# thread grown, the e-mail again, a new e-mail: four items, nothing twice),
# then the second run again over a catalogue whose checksum no longer
# matches (named damaged, its sound entries kept: still four items).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(run set items expected)
  execute_process(COMMAND ${MAKE} ${WORK}/site ${WORK}/${set}.json ${set}
                  OUTPUT_VARIABLE said RESULT_VARIABLE made)
  string(STRIP "${said}" said)
  if(NOT made EQUAL 0 OR NOT said MATCHES "${expected}")
    message(FATAL_ERROR "make_archive ${set}: ${made}, said '${said}', not '${expected}'")
  endif()
  execute_process(COMMAND ${CHECK} --folder ${WORK}/site --manifest ${WORK}/${set}.json
                          --items ${items}
                  RESULT_VARIABLE checked)
  if(NOT checked EQUAL 0)
    message(FATAL_ERROR "check_archive.py found faults after the ${set} run")
  endif()
endfunction()

run(first 3 "^catalogue: missing$")
run(second 4 "^catalogue: sound$")
file(READ ${WORK}/site/kestron-catalogue.txt catalogue)
string(REGEX REPLACE "[0-9A-F]\n$" "x\n" catalogue "${catalogue}")
file(WRITE ${WORK}/site/kestron-catalogue.txt "${catalogue}")
run(second 4 "^catalogue: damaged 0 [0-9]+$")
