# Tests of the desktop application on real widgets. On Linux each test program runs on a virtual
# display of its own (run_with_display.sh), for discovery as for the tests. The Windows build's run
# under Wine, whose one server and desktop for the whole run show on the one display that
# scripts/windows-test.sh starts (DISPLAY): they take turns on it.
set(tembrola_display_runner ${CMAKE_CURRENT_LIST_DIR}/gui/run_with_display.sh)

add_library(tembrola_gui_test_main STATIC ${CMAKE_CURRENT_LIST_DIR}/gui/gui_test_main.cpp)
target_link_libraries(tembrola_gui_test_main PUBLIC tembrola_gui GTest::gtest)
if(NOT WIN32)
  # The tests read GTK's own widgets and the X display.
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
  target_link_libraries(tembrola_gui_test_main PUBLIC PkgConfig::GTK3 X11)
endif()

# A GUI test program's tests, found by CTest; on Windows one at a time on the run's display.
function(tembrola_gui_tests_of name)
  if(WIN32)
    # A window left waiting for input fails its test in minutes, not after CTest's 25.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES LABELS gui RESOURCE_LOCK wine_display TIMEOUT 120)
  else()
    if(NOT ARGN)
      set(ARGN ${tembrola_display_runner})
    endif()
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${ARGN}")
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES LABELS gui)
  endif()
endfunction()

function(tembrola_gui_test name source)
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE tembrola_gui_test_main)
  tembrola_gui_tests_of(${name} ${ARGN})
endfunction()

tembrola_gui_test(model_dialog_gui_tests ${CMAKE_CURRENT_LIST_DIR}/gui/model_dialog_test.cpp)
tembrola_gui_test(main_window_gui_tests ${CMAKE_CURRENT_LIST_DIR}/gui/main_window_test.cpp)
# The zip's README.txt, whose list of buttons the window's must match.
if(WIN32 AND CMAKE_HOST_UNIX)
  set(readme_drive "Z:")  # under Wine the host's / is drive Z:
endif()
target_compile_definitions(main_window_gui_tests PRIVATE "TEMBROLA_ZIP_README=\"${readme_drive}${CMAKE_BINARY_DIR}/README.txt\"")
add_dependencies(main_window_gui_tests zip_readme)
tembrola_gui_test(soundfont_window_gui_tests ${CMAKE_CURRENT_LIST_DIR}/gui/soundfont_window_test.cpp)
# Long texts on a small screen whose window manager frames the windows (on Windows, the run's screen).
tembrola_gui_test(report_window_gui_tests ${CMAKE_CURRENT_LIST_DIR}/gui/report_window_test.cpp ${tembrola_display_runner} --window-manager
                  --screen 1024x600)

# The key map's keys and Preview: with test sinks, and through PortAudio over ALSA's null device
# (a HOME whose .asoundrc makes it the default) or, on a machine without a sound card, with no
# device at all (the display runner's own empty HOME). Under Wine, PortAudio's WinMM plays through
# Wine's driver to ALSA's null device (cmake/wine-run.sh): there is always one device, and the
# test without one says it skips.
if(TARGET tembrola_portaudio_output)
  set(null_sound_home ${CMAKE_CURRENT_BINARY_DIR}/null-sound-home)
  file(WRITE ${null_sound_home}/.asoundrc "pcm.!default { type null }\n")
  foreach(variant IN ITEMS WITH_FAKE_SINKS ON_NULL_DEVICE WITHOUT_DEVICE)
    string(TOLOWER ${variant} name)
    add_executable(preview_${name}_gui_tests ${CMAKE_CURRENT_LIST_DIR}/gui/preview_window_test.cpp)
    target_link_libraries(preview_${name}_gui_tests PRIVATE tembrola_gui_test_main)
    target_compile_definitions(preview_${name}_gui_tests PRIVATE TEMBROLA_SOUND_${variant})
  endforeach()
  # ALSA keeps a few bytes from a plugin it loads and unloads again; the leak checker of sanitized
  # builds names that library (lsan_suppressions.txt) only when it unwinds each allocation fully.
  set(alsa_unwind env LSAN_OPTIONS=fast_unwind_on_malloc=0)
  tembrola_gui_tests_of(preview_with_fake_sinks_gui_tests)
  tembrola_gui_tests_of(preview_on_null_device_gui_tests ${alsa_unwind} ${tembrola_display_runner} env HOME=${null_sound_home})
  tembrola_gui_tests_of(preview_without_device_gui_tests ${alsa_unwind} ${tembrola_display_runner})
endif()

if(WIN32)
  # The program started as Windows starts it: the command-line path, the main window, its resources.
  add_executable(startup_gui_tests ${CMAKE_CURRENT_LIST_DIR}/gui/startup_windows_test.cpp)
  target_link_libraries(startup_gui_tests PRIVATE tembrola_settings GTest::gtest_main version)
  if(CMAKE_HOST_UNIX)
    set(program_drive "Z:")  # under Wine the host's / is drive Z:
  endif()
  target_compile_definitions(startup_gui_tests PRIVATE "TEMBROLA_PROGRAM=\"${program_drive}$<TARGET_FILE:tembrola>\"")
  add_dependencies(startup_gui_tests tembrola)
  tembrola_gui_tests_of(startup_gui_tests)
  return()
endif()

# The key map window's picture, read from the X display, at the screen's usual scale and at twice
# that, as on a HiDPI screen.
tembrola_gui_test(key_map_window_gui_tests ${CMAKE_CURRENT_LIST_DIR}/gui/key_map_window_test.cpp)
tembrola_gui_test(key_map_window_hidpi_gui_tests ${CMAKE_CURRENT_LIST_DIR}/gui/key_map_window_test.cpp
                  env GDK_SCALE=2 ${tembrola_display_runner})

# What the screen shows, with a window manager framing the windows as on a desktop.
tembrola_gui_test(done_caption_gui_tests ${CMAKE_CURRENT_LIST_DIR}/gui/done_caption_test.cpp ${tembrola_display_runner} --window-manager)

# The program started as a user starts it, with the display of the runner and without one.
add_executable(startup_gui_tests ${CMAKE_CURRENT_LIST_DIR}/gui/startup_test.cpp)
target_link_libraries(startup_gui_tests PRIVATE tembrola_gui GTest::gtest_main X11)
target_compile_definitions(startup_gui_tests PRIVATE TEMBROLA_PROGRAM="$<TARGET_FILE:tembrola>")
add_dependencies(startup_gui_tests tembrola)
tembrola_gui_tests_of(startup_gui_tests)

# `cmake --install` puts the program into the desktop's menus.
add_test(NAME DesktopInstall.EntryAndIcons
         COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} -DPREFIX=${CMAKE_CURRENT_BINARY_DIR}/desktop-install
                 -P ${CMAKE_CURRENT_LIST_DIR}/gui/check_desktop_install.cmake)
set_tests_properties(DesktopInstall.EntryAndIcons PROPERTIES LABELS package)
