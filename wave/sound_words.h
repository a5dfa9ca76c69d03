#pragma once
// The words of sounds decoded into 16-bit waves: why a sound cannot become one.

#include <cstdint>
#include <string>
#include <string_view>

namespace tembrola {

inline constexpr std::string_view kNoSoundDecoding =
    "this build of the program decodes no sounds: only 16-bit PCM WAV files can be taken";
inline constexpr std::string_view kSoundTooLongForWave = "as a 16-bit wave it would pass the 4 GiB a wav file can hold";
std::string soundChannelsRefused(unsigned channels);  // "it has N channels, and a wave of the program has one or two"
std::string soundEndsEarly(std::uint64_t frames);     // "it ends before its N frames"

}  // namespace tembrola
