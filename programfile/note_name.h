#pragma once
// Key numbers as musicians read them: key 60 is C3, key 24 is C0. The sampler names no key below
// C0, so those keys are shown by their numbers.

#include <optional>
#include <string>
#include <string_view>

namespace tembrola {

inline constexpr int kKeyC0 = 24;
inline constexpr int kKeysPerOctave = 12;

std::optional<std::string> noteName(int key);  // "C3" for 60, "C#3" for 61; none below 24
std::string keyText(int key);                  // the note name, or the number where there is none
// The key a user names: a note name as noteName gives it (the letter in either case, "b" for a
// flat: "Db3" is 61) or a key number 0..127; nullopt for anything else.
std::optional<int> keyFromText(std::string_view text);

}  // namespace tembrola
