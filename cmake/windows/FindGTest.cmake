# GoogleTest for the Windows build: compiled by the cross compiler from the sources that Debian's
# libgtest-dev ships, with the target names of the host's GTest package (GTest::gtest,
# GTest::gtest_main, GTest::gmock, GTest::gmock_main).

set(GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources, built for the target")

if(EXISTS "${GTEST_SOURCE_DIR}/CMakeLists.txt" AND NOT TARGET gtest)
  set(BUILD_GMOCK ON)
  set(INSTALL_GTEST OFF)
  add_subdirectory("${GTEST_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
  foreach(library gtest gtest_main gmock gmock_main)
    if(NOT TARGET GTest::${library})  # GoogleTest 1.12 makes these names itself
      add_library(GTest::${library} ALIAS ${library})
    endif()
  endforeach()
endif()

# Test discovery runs each test program (when ctest starts) with a time limit of a few seconds;
# making the Wine prefix takes about as long, so it is made now, once.
if(TARGET gtest AND CMAKE_CROSSCOMPILING_EMULATOR)
  execute_process(COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} RESULT_VARIABLE wine_result)
  if(NOT wine_result EQUAL 0)
    message(FATAL_ERROR "Cannot run Windows test programs (${CMAKE_CROSSCOMPILING_EMULATOR}): ${wine_result}. "
                        "Install Wine (apt-get install wine wine64) or configure with -DTEMBROLA_BUILD_TESTS=OFF.")
  endif()
endif()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(GTest REQUIRED_VARS GTEST_SOURCE_DIR)
