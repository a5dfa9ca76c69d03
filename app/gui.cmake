# The desktop application: the GUI classes as a library (the GUI tests link it too) and the
# program `tembrola`, with its desktop entry and icon.
find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base)

add_library(tembrola_gui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/about_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gui_job_ui.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_map_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/report_window.cpp
)
separate_arguments(tembrola_wx_flags UNIX_COMMAND "${wxWidgets_CXX_FLAGS}")
target_include_directories(tembrola_gui SYSTEM PUBLIC ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(tembrola_gui PUBLIC ${wxWidgets_DEFINITIONS})
target_compile_options(tembrola_gui PUBLIC ${tembrola_wx_flags})
# Whether a program is a window program is the program's own choice (WIN32_EXECUTABLE), not the
# library's: the test programs stay console programs.
list(REMOVE_ITEM wxWidgets_LIBRARIES -mwindows -Wl,--subsystem,windows)
target_link_libraries(tembrola_gui PUBLIC tembrola_core tembrola_settings tembrola_command_line tembrola_desktop_jobs ${wxWidgets_LIBRARIES})
# The key-map window's keys sound where the build has the preview and PortAudio.
if(TARGET tembrola_render)
  target_compile_definitions(tembrola_gui PUBLIC TEMBROLA_HAVE_PREVIEW)
  if(TARGET tembrola_portaudio_output)
    target_link_libraries(tembrola_gui PUBLIC tembrola_portaudio_output)
    target_compile_definitions(tembrola_gui PUBLIC TEMBROLA_HAVE_SOUND)
  endif()
endif()
if(NOT WIN32)
  # The display is synced before a pause; the progress window gets a GTK window group of its own.
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
  target_link_libraries(tembrola_gui PUBLIC X11 PkgConfig::GTK3)
endif()

add_executable(tembrola ${CMAKE_CURRENT_LIST_DIR}/tembrola_app.cpp)
target_link_libraries(tembrola PRIVATE tembrola_gui)

if(WIN32)
  # The icon, string 101, the version information and wx's own resources with the manifest, for
  # the program and for the test programs that make its windows.
  add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/tembrola.ico
                     COMMAND python3 ${PROJECT_SOURCE_DIR}/resources/make_ico.py ${PROJECT_SOURCE_DIR}/resources/tembrola.xpm
                             ${CMAKE_CURRENT_BINARY_DIR}/tembrola.ico
                     DEPENDS ${PROJECT_SOURCE_DIR}/resources/make_ico.py ${PROJECT_SOURCE_DIR}/resources/tembrola.xpm)
  add_library(tembrola_resources OBJECT ${PROJECT_SOURCE_DIR}/resources/tembrola.rc ${CMAKE_CURRENT_BINARY_DIR}/tembrola.ico)
  target_include_directories(tembrola_resources PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR} ${wxWidgets_INCLUDE_DIRS})
  set_property(SOURCE ${PROJECT_SOURCE_DIR}/resources/tembrola.rc APPEND PROPERTY OBJECT_DEPENDS ${PROJECT_SOURCE_DIR}/resources/tembrola.manifest)
  target_compile_definitions(tembrola_resources PRIVATE TEMBROLA_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
                             TEMBROLA_VERSION_MINOR=${PROJECT_VERSION_MINOR} TEMBROLA_VERSION_PATCH=${PROJECT_VERSION_PATCH})
  # Into every program that links the library: an archive's member that no symbol needs is left out.
  target_sources(tembrola_gui INTERFACE $<TARGET_OBJECTS:tembrola_resources>)
  set_target_properties(tembrola PROPERTIES WIN32_EXECUTABLE ON)
  install(TARGETS tembrola RUNTIME DESTINATION bin)
else()
  # The program with its menu entry and icon, the freedesktop way.
  install(TARGETS tembrola RUNTIME DESTINATION bin COMPONENT desktop)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/tembrola.desktop DESTINATION share/applications COMPONENT desktop)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/tembrola.svg DESTINATION share/icons/hicolor/scalable/apps COMPONENT desktop)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/tembrola.xpm DESTINATION share/icons/hicolor/32x32/apps COMPONENT desktop)
endif()
