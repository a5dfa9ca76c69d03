# tembrola_add_test_suite(NAME <target> SOURCES <files>... [WINDOWS_SOURCES <files>...]
#                         [POSIX_SOURCES <files>...] [LIBRARIES <libraries>...])
# One GoogleTest program: the sources for every platform plus those of the platform being built,
# linked with the libraries and gtest_main, its tests found by CTest.
function(tembrola_add_test_suite)
  cmake_parse_arguments(PARSE_ARGV 0 suite "" "NAME" "SOURCES;WINDOWS_SOURCES;POSIX_SOURCES;LIBRARIES")
  set(sources ${suite_SOURCES})
  if(WIN32)
    list(APPEND sources ${suite_WINDOWS_SOURCES})
  else()
    list(APPEND sources ${suite_POSIX_SOURCES})
  endif()
  add_executable(${suite_NAME} ${sources})
  target_include_directories(${suite_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${suite_NAME} PRIVATE ${suite_LIBRARIES} GTest::gtest_main)
  gtest_discover_tests(${suite_NAME})
endfunction()
