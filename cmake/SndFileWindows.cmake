# libsndfile for the Windows build, as cmake/SndFile.cmake asks for it: tembrola::sndfile, the DLL
# (libsndfile-1.dll, with FLAC, Ogg Vorbis and Opus inside) that scripts/sndfile-windows.sh builds,
# found in the folder it prints:
#   -DTEMBROLA_SNDFILE_PREFIX=$(bash scripts/sndfile-windows.sh)   (scripts/windows-test.sh does this)
# Every program of the build finds the DLL beside it, and the zip carries it with the licences of
# the libraries inside it.
include_guard(GLOBAL)

set(TEMBROLA_SNDFILE_PREFIX "" CACHE PATH "Folder of libsndfile for Windows, as scripts/sndfile-windows.sh prints it")
set(tembrola_sndfile_dll "${TEMBROLA_SNDFILE_PREFIX}/bin/libsndfile-1.dll")
set(tembrola_sndfile_implib "${TEMBROLA_SNDFILE_PREFIX}/lib/libsndfile.dll.a")
set(tembrola_sndfile_include "${TEMBROLA_SNDFILE_PREFIX}/include")
if(NOT TEMBROLA_SNDFILE_PREFIX OR NOT EXISTS "${tembrola_sndfile_dll}" OR NOT EXISTS "${tembrola_sndfile_implib}"
   OR NOT EXISTS "${tembrola_sndfile_include}/sndfile.h")
  message(FATAL_ERROR "The Windows build needs libsndfile for Windows: run scripts/sndfile-windows.sh and pass the "
                      "folder it prints as -DTEMBROLA_SNDFILE_PREFIX=<folder> (now: '${TEMBROLA_SNDFILE_PREFIX}').")
endif()

add_library(tembrola::sndfile SHARED IMPORTED GLOBAL)
set_target_properties(tembrola::sndfile PROPERTIES
  IMPORTED_LOCATION "${tembrola_sndfile_dll}"
  IMPORTED_IMPLIB "${tembrola_sndfile_implib}"
  INTERFACE_INCLUDE_DIRECTORIES "${tembrola_sndfile_include}")

# Windows looks for a DLL first in the program's own folder: under Wine, as on Windows, each program
# of the build needs a copy beside it. Once every folder is read, the DLL (with those of the preview,
# libsamplerate and PortAudio, where the build has them) goes into each folder that makes a program,
# at configure time (they change only with their prefixes, which configure again).
function(tembrola_dlls_beside_programs directory)
  get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      get_property(binary_dir DIRECTORY "${directory}" PROPERTY BINARY_DIR)
      foreach(library IN ITEMS tembrola::sndfile tembrola::samplerate tembrola::portaudio)
        if(TARGET ${library})
          get_target_property(dll ${library} IMPORTED_LOCATION)
          file(COPY "${dll}" DESTINATION "${binary_dir}")
        endif()
      endforeach()
      break()
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    tembrola_dlls_beside_programs("${subdirectory}")
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" ID tembrola_dlls_beside_programs
               CALL tembrola_dlls_beside_programs "${PROJECT_SOURCE_DIR}")

# The zip: the DLL beside the programs, and in licenses/ the licence of libsndfile (LGPL 2.1) and of
# the codecs linked into it, with SOURCES.txt naming the source packages it was built from.
install(FILES "${tembrola_sndfile_dll}" DESTINATION bin)
install(DIRECTORY "${TEMBROLA_SNDFILE_PREFIX}/licenses/" DESTINATION licenses)

# A library of the preview in the zip, from the folder scripts/preview-windows.sh prints: its DLL
# beside the programs, its licence folder, and its paragraph of that folder's SOURCES.txt added to
# the zip's one.
function(tembrola_install_windows_library prefix package dll)
  install(FILES "${dll}" DESTINATION bin)
  install(DIRECTORY "${prefix}/licenses/${package}" DESTINATION licenses)
  file(READ "${prefix}/licenses/SOURCES.txt" sources)
  string(REGEX MATCH "${package} [^\n]*, built from the source package:\n(  [^\n]*\n)+\n" paragraph "${sources}")
  if(NOT paragraph)
    message(FATAL_ERROR "${prefix}/licenses/SOURCES.txt does not say where ${package} comes from")
  endif()
  set(paragraph_file "${CMAKE_BINARY_DIR}/licenses/SOURCES-${package}.txt")
  file(WRITE "${paragraph_file}" "${paragraph}")
  install(CODE "file(READ \"${paragraph_file}\" paragraph)
file(APPEND \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/licenses/SOURCES.txt\" \"\${paragraph}\")")
endfunction()

# A cross-built library of the preview as the imported target, from the folder
# scripts/preview-windows.sh prints, and in the zip as above; no target when prefix does not hold it.
function(tembrola_import_windows_library target prefix package dll implib)
  if(prefix AND EXISTS "${prefix}/bin/${dll}" AND EXISTS "${prefix}/lib/${implib}")
    add_library(${target} SHARED IMPORTED GLOBAL)
    set_target_properties(${target} PROPERTIES
      IMPORTED_LOCATION "${prefix}/bin/${dll}"
      IMPORTED_IMPLIB "${prefix}/lib/${implib}"
      INTERFACE_INCLUDE_DIRECTORIES "${prefix}/include")
    tembrola_install_windows_library("${prefix}" ${package} "${prefix}/bin/${dll}")
  endif()
endfunction()
