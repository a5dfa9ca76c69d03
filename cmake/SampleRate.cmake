# libsamplerate, the preview's resampler, as one target: tembrola::samplerate. On Linux it is the
# system's (Debian's libsamplerate0-dev). A Windows build finds it where TEMBROLA_SAMPLERATE_PREFIX
# names a cross-built one; without it that build has no preview (render command, keys that sound).
if(WIN32)
  set(TEMBROLA_SAMPLERATE_PREFIX "" CACHE PATH "Folder of libsamplerate for Windows (bin/, lib/, include/)")
  tembrola_import_windows_library(tembrola::samplerate "${TEMBROLA_SAMPLERATE_PREFIX}" libsamplerate libsamplerate-0.dll libsamplerate.dll.a)
  if(NOT TARGET tembrola::samplerate)
    message(STATUS "No libsamplerate for Windows (TEMBROLA_SAMPLERATE_PREFIX): this build has no preview")
  endif()
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(TEMBROLA_SAMPLERATE REQUIRED IMPORTED_TARGET GLOBAL samplerate)
  add_library(tembrola::samplerate ALIAS PkgConfig::TEMBROLA_SAMPLERATE)
endif()
