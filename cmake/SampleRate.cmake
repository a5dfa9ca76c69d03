# libsamplerate, the preview's resampler, as one target: tembrola::samplerate. On Linux it is the
# system's (Debian's libsamplerate0-dev). A Windows build finds it where TEMBROLA_SAMPLERATE_PREFIX
# names a cross-built one; without it that build has no preview (render command, keys that sound).
if(WIN32)
  set(TEMBROLA_SAMPLERATE_PREFIX "" CACHE PATH "Folder of libsamplerate for Windows (bin/, lib/, include/)")
  set(tembrola_samplerate_dll "${TEMBROLA_SAMPLERATE_PREFIX}/bin/libsamplerate-0.dll")
  set(tembrola_samplerate_implib "${TEMBROLA_SAMPLERATE_PREFIX}/lib/libsamplerate.dll.a")
  if(TEMBROLA_SAMPLERATE_PREFIX AND EXISTS "${tembrola_samplerate_dll}" AND EXISTS "${tembrola_samplerate_implib}")
    add_library(tembrola::samplerate SHARED IMPORTED GLOBAL)
    set_target_properties(tembrola::samplerate PROPERTIES
      IMPORTED_LOCATION "${tembrola_samplerate_dll}"
      IMPORTED_IMPLIB "${tembrola_samplerate_implib}"
      INTERFACE_INCLUDE_DIRECTORIES "${TEMBROLA_SAMPLERATE_PREFIX}/include")
    tembrola_install_windows_library("${TEMBROLA_SAMPLERATE_PREFIX}" libsamplerate "${tembrola_samplerate_dll}")
  else()
    message(STATUS "No libsamplerate for Windows (TEMBROLA_SAMPLERATE_PREFIX): this build has no preview")
  endif()
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(TEMBROLA_SAMPLERATE REQUIRED IMPORTED_TARGET GLOBAL samplerate)
  add_library(tembrola::samplerate ALIAS PkgConfig::TEMBROLA_SAMPLERATE)
endif()
