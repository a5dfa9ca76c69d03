# tembrola_add_test_suite(NAME <target> SOURCES <files>... [WINDOWS_SOURCES <files>...]
#                         [POSIX_SOURCES <files>...] [LIBRARIES <libraries>...] [LABELS <labels>...])
# One GoogleTest program: the sources for every platform plus those of the platform being built,
# linked with the libraries and gtest_main, its tests found by CTest with the labels (unit when none
# is given), so that `ctest -L KIND` runs one kind:
#   unit     the program's parts and the batch tool on files the tests make
#   gui      the desktop program on real widgets (tests/app/gui_tests.cmake)
#   faults   the batch tool on full and failing file systems, interrupted, as another user
#   package  the installed program: the Debian package, the desktop entry
#   system   Debian's own banks and kits, as the system's packages install them
#   threads  suites that write files on several threads at once, which the ThreadSanitizer
#            configuration builds (target tembrola_thread_tests) and runs (scripts/test.sh)
function(tembrola_add_test_suite)
  cmake_parse_arguments(PARSE_ARGV 0 suite "" "NAME" "SOURCES;WINDOWS_SOURCES;POSIX_SOURCES;LIBRARIES;LABELS")
  if(NOT suite_LABELS)
    set(suite_LABELS unit)
  endif()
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
  if("threads" IN_LIST suite_LABELS)
    if(NOT TARGET tembrola_thread_tests)
      add_custom_target(tembrola_thread_tests)
    endif()
    add_dependencies(tembrola_thread_tests ${suite_NAME})
  endif()
  # The labels go on the tests once CTest has read the discovered list (a list of labels would not
  # pass whole through the discovery's own arguments).
  set(labels_file ${CMAKE_CURRENT_BINARY_DIR}/${suite_NAME}_labels.cmake)
  file(WRITE ${labels_file} "if(${suite_NAME}_TESTS)\n  set_tests_properties(\${${suite_NAME}_TESTS} PROPERTIES LABELS \"${suite_LABELS}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_file})
endfunction()
