# Installation and the Debian package: the kestron binary goes to bindir,
# its man page (gzip -9n) to mandir/man1, the user manual KESTRON.DOC and
# the licence to docdir. DESTDIR, CMAKE_INSTALL_PREFIX and --strip work as
# usual; `cpack -G DEB` in the build directory makes
# kestron_<version>_<arch>.deb of the same files, where the Debian
# copyright file (the licence in machine-readable form) and changelog.gz
# stand in for LICENSE.
include(GNUInstallDirs)

# The licence of the hash library compiled into the program, which goes
# with every binary (LICENSE.xxHash beside LICENSE).
set(KESTRON_XXHASH_LICENSE ${PROJECT_SOURCE_DIR}/cmake/xxhash-license.txt)

# Windows: `cpack` in the build directory makes kestron-<version>-win64.zip
# of kestron.exe (stripped, with its version information), the manual
# KESTRON.DOC in code page 437 and KESTRON-UTF8.TXT, the same in UTF-8 with
# a byte order mark (which Notepad shows right), LICENSE and LICENSE.xxHash
# with CR LF line ends, side by side, and the sample store files the
# manual's examples use in samples\ (the damaged one in samples\damaged\).
# The text files are made from their
# sources when the build runs (cmake/windows_texts.cmake).
if(WIN32)
  set(kestron_windows_texts ${PROJECT_BINARY_DIR}/packaging)
  set(kestron_texts_script ${PROJECT_SOURCE_DIR}/cmake/windows_texts.cmake)
  add_custom_command(
    OUTPUT ${kestron_windows_texts}/KESTRON-UTF8.TXT ${kestron_windows_texts}/LICENSE
           ${kestron_windows_texts}/LICENSE.xxHash
    COMMAND ${CMAKE_COMMAND} -DKIND=utf8 -DSOURCE=${PROJECT_SOURCE_DIR}/KESTRON.DOC
            -DTARGET=${kestron_windows_texts}/KESTRON-UTF8.TXT -P ${kestron_texts_script}
    COMMAND ${CMAKE_COMMAND} -DKIND=crlf -DSOURCE=${PROJECT_SOURCE_DIR}/LICENSE
            -DTARGET=${kestron_windows_texts}/LICENSE -P ${kestron_texts_script}
    COMMAND ${CMAKE_COMMAND} -DKIND=crlf -DSOURCE=${KESTRON_XXHASH_LICENSE}
            -DTARGET=${kestron_windows_texts}/LICENSE.xxHash -P ${kestron_texts_script}
    DEPENDS ${PROJECT_SOURCE_DIR}/KESTRON.DOC ${PROJECT_SOURCE_DIR}/LICENSE
            ${KESTRON_XXHASH_LICENSE} ${kestron_texts_script}
            ${PROJECT_SOURCE_DIR}/src/output/code_page_437.cc
    COMMENT "The manual in UTF-8 and the licences with CR LF for the Windows package")
  add_custom_target(windows_texts ALL
                    DEPENDS ${kestron_windows_texts}/KESTRON-UTF8.TXT
                            ${kestron_windows_texts}/LICENSE
                            ${kestron_windows_texts}/LICENSE.xxHash)
  install(TARGETS kestron RUNTIME DESTINATION . COMPONENT kestron)
  install(FILES ${PROJECT_SOURCE_DIR}/KESTRON.DOC ${kestron_windows_texts}/KESTRON-UTF8.TXT
          ${kestron_windows_texts}/LICENSE ${kestron_windows_texts}/LICENSE.xxHash
          DESTINATION . COMPONENT kestron)
  file(GLOB kestron_samples ${PROJECT_SOURCE_DIR}/samples/*.DAT)
  install(FILES ${kestron_samples} DESTINATION samples COMPONENT kestron)
  file(GLOB kestron_damaged_samples ${PROJECT_SOURCE_DIR}/samples/damaged/*.DAT)
  install(FILES ${kestron_damaged_samples} DESTINATION samples/damaged COMPONENT kestron)
  set(CPACK_PACKAGE_NAME "kestron")
  set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
  set(CPACK_PACKAGE_VENDOR "The KESTRON developers")
  set(CPACK_PACKAGE_FILE_NAME "kestron-${PROJECT_VERSION}-win64")
  set(CPACK_GENERATOR "ZIP")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_STRIP_FILES ON)
  include(CPack)
  return()
endif()

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_PACKAGE_NAME "kestron")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The KESTRON developers")
set(CPACK_PACKAGE_CONTACT "KESTRON developers <kestron@example.org>")

# The compressed and Debian files are made when configuring, so that an
# install works after building any target; editing a source reconfigures.
find_program(KESTRON_GZIP gzip REQUIRED)
set(kestron_generated ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${kestron_generated})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/docs/kestron.1
             ${PROJECT_SOURCE_DIR}/LICENSE
             ${PROJECT_SOURCE_DIR}/cmake/xxhash-license.txt
             ${PROJECT_SOURCE_DIR}/cmake/debian/changelog)

# -n keeps the name and time stamp out of the gzip header, so that the
# package is the same from build to build.
function(kestron_gzip source target)
  execute_process(COMMAND ${KESTRON_GZIP} -9n -c ${source}
                  OUTPUT_FILE ${target} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${source}")
  endif()
endfunction()
kestron_gzip(${PROJECT_SOURCE_DIR}/docs/kestron.1 ${kestron_generated}/kestron.1.gz)
kestron_gzip(${PROJECT_SOURCE_DIR}/cmake/debian/changelog ${kestron_generated}/changelog.gz)

# The copyright file carries LICENSE's permission text as the indented
# paragraphs of its Expat licence, an empty line written as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" _ "${licence}")
set(KESTRON_COPYRIGHT "${CMAKE_MATCH_1}")
string(FIND "${licence}" "Permission is hereby granted" permission_start)
string(SUBSTRING "${licence}" ${permission_start} -1 permission)
string(STRIP "${permission}" permission)
string(REPLACE "\n\n" "\n.\n" permission "${permission}")
string(REPLACE "\n" "\n " KESTRON_LICENSE_PARAGRAPHS " ${permission}")
# The hash library's licence, from its "Redistribution" on, the same way.
file(READ ${KESTRON_XXHASH_LICENSE} xxhash_licence)
string(FIND "${xxhash_licence}" "Redistribution and use" xxhash_start)
string(SUBSTRING "${xxhash_licence}" ${xxhash_start} -1 xxhash_licence)
string(STRIP "${xxhash_licence}" xxhash_licence)
string(REPLACE "\n\n" "\n.\n" xxhash_licence "${xxhash_licence}")
string(REPLACE "\n" "\n " KESTRON_XXHASH_PARAGRAPHS " ${xxhash_licence}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/copyright.in
               ${kestron_generated}/copyright @ONLY)

install(TARGETS kestron RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        COMPONENT kestron)
install(FILES ${kestron_generated}/kestron.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT kestron)
install(FILES ${PROJECT_SOURCE_DIR}/KESTRON.DOC
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT kestron)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT licence)
install(FILES ${KESTRON_XXHASH_LICENSE} DESTINATION ${CMAKE_INSTALL_DOCDIR}
        RENAME LICENSE.xxHash COMPONENT licence)
install(FILES ${kestron_generated}/copyright ${kestron_generated}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)

# `cmake --build <dir> --target demo` converts the shipped samples in
# <dir>/demo and shows the console output and the documents.
add_custom_target(demo
  COMMAND ${CMAKE_COMMAND}
          -DKESTRON=$<TARGET_FILE:kestron>
          -DSAMPLES=${PROJECT_SOURCE_DIR}/samples
          -DDEMO_DIR=${PROJECT_BINARY_DIR}/demo
          -P ${PROJECT_SOURCE_DIR}/cmake/demo.cmake
  DEPENDS kestron
  USES_TERMINAL
  COMMENT "Converting the sample store files in ${PROJECT_BINARY_DIR}/demo")

set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "converts message store files into plain CR LF text")
set(CPACK_PACKAGE_DESCRIPTION
    "KESTRON converts the binary message store files of a mail and forum\n"
    "client (e-mail messages, forum messages, forum threads, display\n"
    "articles and ENS stories) into CR LF text files, with re-flowed\n"
    "message text, an optional drawing of a thread's reply tree and an\n"
    "optional index of all converted files.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
# One package of the program and the Debian files, without LICENSE, whose
# text the copyright file already holds.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL kestron debian)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
find_program(KESTRON_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(KESTRON_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34), libstdc++6 (>= 12), libgcc-s1 (>= 3.0)")
endif()
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR "DEB")
set(CPACK_SOURCE_GENERATOR "TGZ")
set(CPACK_SOURCE_IGNORE_FILES "/build/" "/\\\\.git/")
include(CPack)
