#pragma once
// The key-map picture of a program: a piano keyboard over the keys the program uses, whole
// octaves of it, and one band per keygroup over its key range, stacked in rows so that no band
// hides another. Everything that decides where something goes is computed here, once; the SVG
// writer and the desktop window only draw the shapes and texts in the order given. Lengths are
// pixels of the picture at its natural size, y growing downwards.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "programfile/program_file_reader.h"

namespace tembrola {

inline constexpr int kLowestKey = 0;
inline constexpr int kHighestKey = 127;

struct Colour {
    std::uint8_t red, green, blue;
    bool operator==(const Colour&) const = default;
};

struct KeyMapRect {
    double x, y, width, height;
    double right() const { return x + width; }
    double bottom() const { return y + height; }
};

struct KeyMapPaint {
    Colour fill;
    Colour stroke;
    bool dashed = false;  // the outline of a band that is flagged
};

struct KeyMapKey {
    int key;
    bool black;
    KeyMapRect rect;
    KeyMapPaint paint;
};

struct KeyMapBand {
    std::size_t keygroup;  // its index in the file
    int keyLow, keyHigh;   // as the file holds them
    int firstKey, lastKey; // the keys the band covers on the keyboard
    bool flagged;          // low key above high key, or a key past the keyboard
    std::size_t row;       // 0 is the row next to the keyboard
    KeyMapRect rect;
    KeyMapPaint paint;
    std::vector<std::string> lines;  // zone 1's sample name, the other zones' names, what is flagged
};

enum class TextFont { sans, sansBold, mono };

struct KeyMapText {
    std::string text;
    double x, y;       // the start of the baseline, or its middle when centred
    double size;       // font size in pixels
    TextFont font;
    bool up = false;   // turned a quarter to the left: it reads from the bottom upwards
    bool centred = false;
};

struct KeyMap {
    std::string title;  // "DRUMS - 4 keygroups"
    double width = 0, height = 0;
    int firstKey = 0, lastKey = 0;
    std::vector<KeyMapKey> keys;    // the white keys first, then the black ones drawn over them
    std::vector<KeyMapBand> bands;  // in file order
    std::vector<KeyMapText> texts;  // the title, the names of the Cs, the band labels
    Colour background{255, 255, 255};
    Colour ink{0, 0, 0};
};

// A program without keygroups gets the octave from C3 and no band.
KeyMap layOutKeyMap(const ProgramFileContents& program);

// The key drawn at the point (a black key where it lies over a white one); nullopt off the keyboard.
std::optional<int> keyAt(const KeyMap& map, double x, double y);

}  // namespace tembrola
