/*
 * Turns key numbers into note names and back. Names begin at key 24, so keyText falls back on the
 * bare number for lower keys, and keyFromText accepts both forms. One range check at its end
 * covers numbers and names alike.
 */
#include "programfile/note_name.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cstddef>

namespace tembrola {
namespace {

constexpr int kOctaveOfKeyZero = -2;  // key 0 would be C-2
constexpr int kHighestKey = 127;

std::optional<int> wholeNumber(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Parsing stops at the first character that does not fit, so the end is compared too: "60x"
    // would otherwise pass as 60. A number too big for int comes back as an error.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::string> noteName(int key) {
    static constexpr std::array<const char*, kKeysPerOctave> kNotes = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    if (key < kKeyC0) return std::nullopt;
    // Key 61: 61 % 12 = 1 picks "C#", and 61 / 12 - 2 = 3 is the octave.
    return std::string(kNotes[static_cast<std::size_t>(key % kKeysPerOctave)]) + std::to_string(key / kKeysPerOctave + kOctaveOfKeyZero);
}

std::string keyText(int key) { return noteName(key).value_or(std::to_string(key)); }

std::optional<int> keyFromText(std::string_view text) {
    static constexpr std::string_view kLetters = "CDEFGAB";
    static constexpr std::array<int, 7> kSemitones = {0, 2, 4, 5, 7, 9, 11};
    std::optional<int> key;
    if (!text.empty() && std::isdigit(static_cast<unsigned char>(text.front()))) {
        key = wholeNumber(text);
    } else if (!text.empty()) {
        const std::size_t letter = kLetters.find(static_cast<char>(std::toupper(static_cast<unsigned char>(text.front()))));
        if (letter == std::string_view::npos) return std::nullopt;
        text.remove_prefix(1);
        int semitone = kSemitones[letter];
        if (text.starts_with('#')) {
            ++semitone;
            text.remove_prefix(1);
        } else if (text.starts_with('b')) {
            // May reach -1, which crosses into the octave below: "Cb3" is 60 - 1 = 59, the key of
            // "B2".
            --semitone;
            text.remove_prefix(1);
        }
        // An octave number alone: no sign before it, for a key below C0 is named by its number.
        if (text.empty() || !std::isdigit(static_cast<unsigned char>(text.front()))) return std::nullopt;
        // Bounding the octave keeps the multiplication from overflowing. The exact limit is left
        // to the last check: "G8" gives 127 and passes, "G#8" gives 128 and fails.
        if (const std::optional<int> octave = wholeNumber(text); octave && *octave <= kHighestKey) {
            key = (*octave - kOctaveOfKeyZero) * kKeysPerOctave + semitone;
        }
    }
    if (!key || *key < 0 || *key > kHighestKey) return std::nullopt;
    return key;
}

}  // namespace tembrola
