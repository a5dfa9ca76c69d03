/*
 * Turns a key number into a note letter and octave, or into plain digits where no name exists.
 */
#include "programfile/note_name.h"

#include <array>
#include <cstddef>

namespace tembrola {

std::optional<std::string> noteName(int key) {
    static constexpr std::array<const char*, kKeysPerOctave> kNotes = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    constexpr int kOctaveOfKeyZero = -2;  // key 0 would be C-2
    // This also keeps negative keys away from the array index below, where the remainder would be
    // negative.
    if (key < kKeyC0) return std::nullopt;
    return std::string(kNotes[static_cast<std::size_t>(key % kKeysPerOctave)]) + std::to_string(key / kKeysPerOctave + kOctaveOfKeyZero);
}

std::string keyText(int key) { return noteName(key).value_or(std::to_string(key)); }

}  // namespace tembrola
