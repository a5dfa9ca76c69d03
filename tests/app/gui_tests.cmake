# Tests of the desktop application on real widgets. Each test program runs on a virtual display
# of its own (run_with_display.sh), for discovery as for the tests.
set(tembrola_display_runner ${CMAKE_CURRENT_LIST_DIR}/gui/run_with_display.sh)

add_library(tembrola_gui_test_main STATIC ${CMAKE_CURRENT_LIST_DIR}/gui/gui_test_main.cpp)
target_link_libraries(tembrola_gui_test_main PUBLIC tembrola_gui GTest::gtest)
if(NOT WIN32)
  # The tests read GTK's own widgets and the X display.
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
  target_link_libraries(tembrola_gui_test_main PUBLIC PkgConfig::GTK3 X11)
endif()

function(tembrola_gui_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE tembrola_gui_test_main)
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR ${tembrola_display_runner})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST)
endfunction()

tembrola_gui_test(model_dialog_gui_tests ${CMAKE_CURRENT_LIST_DIR}/gui/model_dialog_test.cpp)
tembrola_gui_test(main_window_gui_tests ${CMAKE_CURRENT_LIST_DIR}/gui/main_window_test.cpp)
tembrola_gui_test(key_map_window_gui_tests ${CMAKE_CURRENT_LIST_DIR}/gui/key_map_window_test.cpp)

# What the screen shows, with a window manager framing the windows as on a desktop.
tembrola_gui_test(done_caption_gui_tests ${CMAKE_CURRENT_LIST_DIR}/gui/done_caption_test.cpp)
set_target_properties(done_caption_gui_tests PROPERTIES CROSSCOMPILING_EMULATOR "${tembrola_display_runner};--window-manager")

# The program started as a user starts it, with the display of the runner and without one.
add_executable(startup_gui_tests ${CMAKE_CURRENT_LIST_DIR}/gui/startup_test.cpp)
target_link_libraries(startup_gui_tests PRIVATE tembrola_gui GTest::gtest_main X11)
target_compile_definitions(startup_gui_tests PRIVATE TEMBROLA_PROGRAM="$<TARGET_FILE:tembrola>")
add_dependencies(startup_gui_tests tembrola)
set_target_properties(startup_gui_tests PROPERTIES CROSSCOMPILING_EMULATOR ${tembrola_display_runner})
gtest_discover_tests(startup_gui_tests DISCOVERY_MODE PRE_TEST)

# `cmake --install` puts the program into the desktop's menus.
add_test(NAME DesktopInstall.EntryAndIcons
         COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} -DPREFIX=${CMAKE_CURRENT_BINARY_DIR}/desktop-install
                 -P ${CMAKE_CURRENT_LIST_DIR}/gui/check_desktop_install.cmake)
