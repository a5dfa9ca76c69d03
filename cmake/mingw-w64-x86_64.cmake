# Cross build for 64-bit Windows with Debian's mingw-w64 compilers (the posix thread model, which
# std::thread and std::mutex need). The test programs run under Wine.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TEMBROLA_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TEMBROLA_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TEMBROLA_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TEMBROLA_MINGW_TRIPLET}-windres)

# Libraries and headers come from the mingw-w64 tree only, never from the host's /usr, and from
# the Windows build of wxWidgets that wxWidgets_CONFIG_EXECUTABLE names (scripts/wx-windows.sh).
set(CMAKE_FIND_ROOT_PATH /usr/${TEMBROLA_MINGW_TRIPLET})
if(wxWidgets_CONFIG_EXECUTABLE)
  get_filename_component(tembrola_wx_prefix "${wxWidgets_CONFIG_EXECUTABLE}" DIRECTORY)
  get_filename_component(tembrola_wx_prefix "${tembrola_wx_prefix}" DIRECTORY)
  list(APPEND CMAKE_FIND_ROOT_PATH "${tembrola_wx_prefix}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes and winpthread linked in, so the .exe needs no DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# GoogleTest (built from the host's sources) and the header-only CLI11 and nlohmann-json come
# through the find modules in cmake/windows.
if(NOT "${CMAKE_CURRENT_LIST_DIR}/windows" IN_LIST CMAKE_MODULE_PATH)
  list(APPEND CMAKE_MODULE_PATH "${CMAKE_CURRENT_LIST_DIR}/windows")
endif()

# CTest and test discovery run the .exe files through Wine, in a Wine prefix of the build folder's
# own, so nothing in the user's home is touched.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh;${CMAKE_BINARY_DIR}/wine")

# Test discovery runs each program under Wine with a limit of 5 seconds; while the build keeps
# every core busy, Wine can take longer to start. Discovery waits for ctest instead.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
