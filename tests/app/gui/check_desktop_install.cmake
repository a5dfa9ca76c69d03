cmake_minimum_required(VERSION 3.25)
# Installs the desktop component into a fresh folder and checks that the program, its menu entry
# and its icons land where desktops look for them.
#   cmake -DBUILD=<build folder> -DPREFIX=<empty folder to use> -P check_desktop_install.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --component desktop --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

foreach(file bin/tembrola share/applications/tembrola.desktop share/icons/hicolor/scalable/apps/tembrola.svg
             share/icons/hicolor/32x32/apps/tembrola.xpm)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

file(STRINGS ${PREFIX}/share/applications/tembrola.desktop entry)
foreach(line "[Desktop Entry]" "Type=Application" "Name=Tembrola" "Exec=tembrola" "Icon=tembrola")
  if(NOT line IN_LIST entry)
    message(FATAL_ERROR "the desktop entry lacks ${line}")
  endif()
endforeach()
file(REMOVE_RECURSE ${PREFIX})
