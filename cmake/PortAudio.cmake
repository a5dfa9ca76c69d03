# PortAudio, the desktop's sound output, as one target: tembrola::portaudio. On Linux it is the
# system's (Debian's portaudio19-dev). A Windows build finds it where TEMBROLA_PORTAUDIO_PREFIX names
# a cross-built one; without it that build's desktop plays nothing.
if(WIN32)
  set(TEMBROLA_PORTAUDIO_PREFIX "" CACHE PATH "Folder of PortAudio for Windows (bin/, lib/, include/)")
  tembrola_import_windows_library(tembrola::portaudio "${TEMBROLA_PORTAUDIO_PREFIX}" portaudio19 libportaudio-2.dll libportaudio.dll.a)
  if(NOT TARGET tembrola::portaudio)
    message(STATUS "No PortAudio for Windows (TEMBROLA_PORTAUDIO_PREFIX): this build's desktop plays no sound")
  endif()
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(TEMBROLA_PORTAUDIO REQUIRED IMPORTED_TARGET GLOBAL portaudio-2.0)
  add_library(tembrola::portaudio ALIAS PkgConfig::TEMBROLA_PORTAUDIO)
endif()
