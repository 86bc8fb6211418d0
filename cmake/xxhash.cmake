# XXH3, the hash of the Message-IDs, from Debian's libxxhash-dev (BSD-2),
# used header-only: xxhash.h is compiled into the one source file that
# makes the IDs (XXH_INLINE_ALL), so that the Linux, ARM64 and Windows
# programs run the same code and give the same bytes, and nothing is
# linked. A cross build's root has no copy of the header, so it is taken
# from the build machine's include folder; but that folder also holds the
# machine's C library headers, which a cross build must never see. The
# target kestron_xxhash therefore exposes a folder of its own in the build
# tree that holds nothing but a link to xxhash.h.
find_path(KESTRON_XXHASH_INCLUDE_DIR xxhash.h
          PATHS /usr/include /usr/local/include
          NO_CMAKE_FIND_ROOT_PATH
          DOC "Folder of xxhash.h (Debian: apt-get install libxxhash-dev)")
if(NOT KESTRON_XXHASH_INCLUDE_DIR)
  message(FATAL_ERROR "xxhash.h not found: install libxxhash-dev "
                      "(apt-get install libxxhash-dev)")
endif()
set(KESTRON_XXHASH_LINK_DIR ${PROJECT_BINARY_DIR}/xxhash)
file(MAKE_DIRECTORY ${KESTRON_XXHASH_LINK_DIR})
file(CREATE_LINK ${KESTRON_XXHASH_INCLUDE_DIR}/xxhash.h
     ${KESTRON_XXHASH_LINK_DIR}/xxhash.h SYMBOLIC)
add_library(kestron_xxhash INTERFACE)
# A system folder: the library's own code is not held to our warnings.
target_include_directories(kestron_xxhash SYSTEM INTERFACE ${KESTRON_XXHASH_LINK_DIR})
