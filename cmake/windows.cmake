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
