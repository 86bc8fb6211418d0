# The Windows build. Cross-built here, its programs run under wine: every
# test program through the wrapper below, which keeps wine's state (the
# WINEPREFIX) inside the build directory and its messages quiet.
if(NOT WIN32)
  return()
endif()

if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(KESTRON_WINE NAMES wine wine64)
  find_program(KESTRON_WINESERVER NAMES wineserver)
  find_program(KESTRON_WINEBOOT NAMES wineboot)
  if(KESTRON_WINE AND KESTRON_WINESERVER AND KESTRON_WINEBOOT)
    set(KESTRON_WINEPREFIX ${PROJECT_BINARY_DIR}/wineprefix)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/wine_run.sh.in
                   ${PROJECT_BINARY_DIR}/wine_run.sh @ONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
                                    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_BINARY_DIR}/wine_run.sh)
  endif()
endif()

# The version information of kestron.exe (a resource compiled by windres):
# product name, version, description and copyright, from the project and
# from LICENSE.
function(kestron_version_resource target)
  # Four numbers, those the version leaves out 0 (3.6 is 3,6,0,0).
  set(parts "${PROJECT_VERSION_MAJOR}" "${PROJECT_VERSION_MINOR}"
      "${PROJECT_VERSION_PATCH}" "${PROJECT_VERSION_TWEAK}")
  set(numbers)
  foreach(part IN LISTS parts)
    if(part STREQUAL "")
      set(part 0)
    endif()
    list(APPEND numbers ${part})
  endforeach()
  string(REPLACE ";" "," KESTRON_RC_VERSION "${numbers}")
  set(KESTRON_RC_DESCRIPTION "${PROJECT_DESCRIPTION}")
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
  string(REGEX MATCH "Copyright \\(c\\) [^\n]*" KESTRON_RC_COPYRIGHT "${licence}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/cmake/kestron.rc.in)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/kestron.rc.in
                 ${PROJECT_BINARY_DIR}/kestron.rc @ONLY)
  target_sources(${target} PRIVATE ${PROJECT_BINARY_DIR}/kestron.rc)
endfunction()
