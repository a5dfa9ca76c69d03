#pragma once
// The batch tool's own words: how a command is run again to do what it left undone.

#include <string>
#include <string_view>

namespace tembrola {

inline constexpr std::string_view kUniqueNamesHint = "Run the kit command again with --unique-names to make the kit from copies with unique names.";
inline constexpr std::string_view kConvertSoundsHint = "Run the command again with --convert-sounds to decode them into 16-bit waves.";
inline constexpr std::string_view kConvertSoundHint = "--convert-sounds decodes it into a 16-bit wave";

}  // namespace tembrola
