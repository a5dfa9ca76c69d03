#pragma once
// The reader of Awave text listings: an instrument name and up to 20 layers of waveform entries,
// each entry a key range, a root key and the name of a wave file.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "files/messages.h"
#include "jobui/job_ui.h"

namespace tembrola {

inline constexpr std::size_t kAwaveMaxNameLength = 49;
inline constexpr std::size_t kAwaveMaxLayers = 20;
inline constexpr std::size_t kAwaveMaxWaveforms = 99;  // per layer
inline constexpr std::size_t kAwaveMaxTokenLength = 99;

// Note numbers: C3 is 60, one step per semitone; 0 never stands for a note.
struct AwaveWaveform {
    std::uint8_t rangeLow = 0;
    std::uint8_t rangeHigh = 0;  // may be below rangeLow
    std::uint8_t rootKey = 0;
    std::string waveName;  // without ".wav", exactly as written; may hold a folder part
};

struct AwaveLayer {
    std::vector<AwaveWaveform> waveforms;  // in text order, at most kAwaveMaxWaveforms
    std::size_t waveformCount() const { return waveforms.size(); }
};

struct AwaveInstrument {
    std::string instrumentName;
    std::vector<AwaveLayer> layers;  // layer k is the one the text numbers k; at most kAwaveMaxLayers
};

struct KeyRange {
    std::uint8_t rangeLow;
    std::uint8_t rangeHigh;
};

// A listing as a stream of bytes in which CR LF reads as one line break, whatever the platform
// (listings come from Windows). A lone CR stays a CR.
class ListingStream {
public:
    static constexpr int kEnd = -1;
    explicit ListingStream(std::istream& in);
    int get();   // the next byte (0..255), or kEnd
    int peek();  // the same without taking it

private:
    int fetch();
    std::streambuf* buffer_;
    bool havePending_ = false;
    int pending_ = kEnd;
};

// Reads a whole listing. On failure the message has been shown and nothing of it is returned.
std::optional<AwaveInstrument> readAwaveText(std::istream& text, JobUi& ui);

// Reads a name that opens with a single quote and ends at a quote directly followed by a line
// break (or at the end of input), keeping at most kAwaveMaxNameLength characters. nullopt: a bad
// name, one that does not open with a quote; the rest of its line is then passed over.
std::optional<std::string> readQuotedName(ListingStream& text);

std::uint8_t parseNoteName(std::string_view text);             // 0: not a note
std::optional<KeyRange> parseKeyRange(std::string_view text);  // e.g. C0..B2
std::string sanitizeName(std::string_view text);               // A-Z and 0-9 kept (upper-cased), the rest blanks

}  // namespace tembrola
