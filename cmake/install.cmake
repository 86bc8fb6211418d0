# Installation and the Debian package: the kestron binary goes to bindir,
# its man page to mandir/man1 and the user manual KESTRON.DOC to docdir.
# DESTDIR and CMAKE_INSTALL_PREFIX work as usual; `cpack -G DEB` in the
# build directory makes kestron_<version>_<arch>.deb of the same files.
include(GNUInstallDirs)

install(TARGETS kestron RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/kestron.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/KESTRON.DOC
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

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

set(CPACK_PACKAGE_NAME "kestron")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "KESTRON maintainers")
set(CPACK_PACKAGE_CONTACT "KESTRON maintainers <maintainers@kestron.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "converts message store files into plain CR LF text")
set(CPACK_PACKAGE_DESCRIPTION
    "KESTRON converts the binary message store files of a mail and forum\n"
    "client (e-mail messages, forum messages, forum threads, display\n"
    "articles and ENS stories) into CR LF text files, with re-flowed\n"
    "message text, an optional drawing of a thread's reply tree and an\n"
    "optional index of all converted files.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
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
