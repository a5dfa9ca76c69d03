# libsndfile, which decodes the sounds that are not 16-bit PCM WAV files (FLAC, AIFF, Ogg Vorbis,
# WAV files of other sample formats), as one target: tembrola::sndfile. On Linux it is the system's
# (Debian's libsndfile1-dev); the Windows build takes the cross-built library that
# SndFileWindows.cmake describes. Without the target the program still builds, and says to its users
# that it decodes no sounds.
if(WIN32)
  if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/SndFileWindows.cmake)
    include(${CMAKE_CURRENT_LIST_DIR}/SndFileWindows.cmake)
  else()
    message(STATUS "cmake/SndFileWindows.cmake is not there: this Windows build decodes no sounds (FLAC, AIFF, Ogg)")
  endif()
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(TEMBROLA_SNDFILE REQUIRED IMPORTED_TARGET GLOBAL sndfile)
  add_library(tembrola::sndfile ALIAS PkgConfig::TEMBROLA_SNDFILE)
endif()
