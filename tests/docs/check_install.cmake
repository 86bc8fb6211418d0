# Installs the build tree three times, into a prefix, with DESTDIR and with
# --strip, and checks that the binary, the man page, the manual and the
# licence land where GNUInstallDirs puts them and that only the --strip
# install drops the binary's symbol table.
#   cmake -DBUILD_DIR=<build> -DSCRATCH=<dir> -DBINDIR=bin -DMANDIR=share/man
#         -DDOCDIR=share/doc/kestron -P check_install.cmake
file(REMOVE_RECURSE "${SCRATCH}")
find_program(FILE_PROGRAM file)

# A stripped ELF file no longer names a .symtab section; `file`, where it
# is installed, has to agree.
function(expect_stripped binary stripped)
  file(STRINGS "${binary}" symtab REGEX "^\\.symtab$")
  set(kind "")
  if(FILE_PROGRAM)
    execute_process(COMMAND "${FILE_PROGRAM}" -b "${binary}" OUTPUT_VARIABLE kind)
  endif()
  if(stripped AND (symtab OR kind MATCHES "not stripped"))
    message(FATAL_ERROR "${binary} is not stripped after --strip: ${kind}")
  elseif(NOT stripped AND (NOT symtab OR kind MATCHES ", stripped"))
    message(FATAL_ERROR "${binary} has lost its symbol table without --strip: ${kind}")
  endif()
endfunction()

function(install_into root stripped)
  execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" ${ARGN}
                  OUTPUT_QUIET RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install ${ARGN} failed: ${status}")
  endif()
  foreach(file "${BINDIR}/kestron" "${MANDIR}/man1/kestron.1.gz"
               "${DOCDIR}/KESTRON.DOC" "${DOCDIR}/LICENSE")
    if(NOT EXISTS "${root}/${file}")
      message(FATAL_ERROR "not installed: ${root}/${file}")
    endif()
  endforeach()
  execute_process(COMMAND "${root}/${BINDIR}/kestron" "/?"
                  OUTPUT_VARIABLE help RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT help MATCHES "^KESTRON Version ")
    message(FATAL_ERROR "the installed ${root}/${BINDIR}/kestron does not run")
  endif()
  expect_stripped("${root}/${BINDIR}/kestron" ${stripped})
endfunction()

install_into("${SCRATCH}/prefix" OFF --prefix "${SCRATCH}/prefix")
set(ENV{DESTDIR} "${SCRATCH}/stage")
install_into("${SCRATCH}/stage/usr/local" OFF --prefix "/usr/local")
unset(ENV{DESTDIR})
install_into("${SCRATCH}/stripped" ON --strip --prefix "${SCRATCH}/stripped")
file(REMOVE_RECURSE "${SCRATCH}")
