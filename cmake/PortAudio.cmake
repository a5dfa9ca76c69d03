# PortAudio, the desktop's sound output, as one target: tembrola::portaudio. On Linux it is the
# system's (Debian's portaudio19-dev). A Windows build finds it where TEMBROLA_PORTAUDIO_PREFIX names
# a cross-built one; without it that build's desktop plays nothing.
if(WIN32)
  set(TEMBROLA_PORTAUDIO_PREFIX "" CACHE PATH "Folder of PortAudio for Windows (bin/, lib/, include/)")
  set(tembrola_portaudio_dll "${TEMBROLA_PORTAUDIO_PREFIX}/bin/libportaudio-2.dll")
  set(tembrola_portaudio_implib "${TEMBROLA_PORTAUDIO_PREFIX}/lib/libportaudio.dll.a")
  if(TEMBROLA_PORTAUDIO_PREFIX AND EXISTS "${tembrola_portaudio_dll}" AND EXISTS "${tembrola_portaudio_implib}")
    add_library(tembrola::portaudio SHARED IMPORTED GLOBAL)
    set_target_properties(tembrola::portaudio PROPERTIES
      IMPORTED_LOCATION "${tembrola_portaudio_dll}"
      IMPORTED_IMPLIB "${tembrola_portaudio_implib}"
      INTERFACE_INCLUDE_DIRECTORIES "${TEMBROLA_PORTAUDIO_PREFIX}/include")
    tembrola_install_windows_library("${TEMBROLA_PORTAUDIO_PREFIX}" portaudio19 "${tembrola_portaudio_dll}")
  else()
    message(STATUS "No PortAudio for Windows (TEMBROLA_PORTAUDIO_PREFIX): this build's desktop plays no sound")
  endif()
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(TEMBROLA_PORTAUDIO REQUIRED IMPORTED_TARGET GLOBAL portaudio-2.0)
  add_library(tembrola::portaudio ALIAS PkgConfig::TEMBROLA_PORTAUDIO)
endif()
