#pragma once
// The SoundFont conversion: each bank becomes a folder named after it, holding one program per
// preset and one wave per sound those programs play. A sound is a sample as a zone plays it (its
// points after the offsets, its pitch and its loop), so a sample that forty presets play is
// written once, and one played at two pitches twice.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "instrument/instrument_conversion.h"
#include "instrument/instrument_plan.h"
#include "soundfont/soundfont.h"
#include "wave/wave_file.h"

namespace tembrola {

struct SoundFontOptions : InstrumentOptions {
    bool stereo = false;         // a stereo pair becomes a two-channel wave rather than their mean
    std::string presetPattern;   // empty: every preset (see presetMatches)
};

// A preset pattern is "BANK:PROGRAM" (numbers), or a name pattern where "*" stands for any text and
// "?" for one character, letter case aside.
bool presetMatches(std::string_view pattern, const SoundFontPreset& preset);

// The presets chosen (indexes into presets) by their bank and program numbers, as a musician finds
// them: the order of the programs a bank gives and of --list.
std::vector<std::size_t> inPresetOrder(std::span<const SoundFontPreset> presets, const std::set<std::size_t>& chosen);

// One wave: a range of the bank's points, or the two halves of a stereo pair, frames points each;
// or the same decoded from compressed samples' streams (decodedFormat names their format).
struct PlannedWave : InstrumentWave {
    std::uint64_t offset = 0;  // in the bank's file: the first point of the sample, or of the left half
    std::optional<std::uint64_t> rightOffset;  // the right half of a pair
    std::vector<std::size_t> samples;  // the bank's samples it is made of
    // Of compressed samples: the streams the halves are decoded from; offset and rightOffset then
    // count their frames.
    std::optional<FileSpan> stream, rightStream;
};

// What the conversion of one bank writes; a program's part is its preset.
using SoundFontBankPlan = InstrumentPlan<PlannedWave>;

// The plan of a bank that has been read; paths lie in outputFolder. Touches no file.
SoundFontBankPlan planSoundFontBank(const SoundFontBank& bank, const std::string& outputFolder, const SoundFontOptions& options);

// SoundFont banks as the instrument conversion takes them.
struct SoundFontFormat : InstrumentFormatTypes<SoundFontOptions, SoundFontRead, PlannedWave> {
    static const InstrumentWords kWords;
    static const ManualEntry kManual;  // in soundfont_manual.cpp
    static constexpr const auto& kExtensions = kSoundFontExtensions;
    static constexpr FormatFlag<Options> kFlags[] = {
        {"--stereo", "Write stereo pairs as two-channel waves rather than mixing them to one", &Options::stereo},
    };
    static constexpr FormatText<Options> kTexts[] = {
        {"--preset", "PATTERN", "Convert only the presets whose name matches (* and ?), or BANK:PROGRAM", &Options::presetPattern},
    };

    static Read read(const std::string& bankPath);
    static std::vector<std::filesystem::path> namedInputs(const std::string&, const Read&) { return {}; }
    static std::filesystem::path programSource(const std::string& bankPath) { return toFsPath(bankPath); }
    static std::string outputFolder(const std::string& bankPath, const Read&, const std::string& outer) { return instrumentOutputFolder(bankPath, outer); }
    // Refuses a bank of which no preset matches the pattern.
    static SoundFontBankPlan plan(const std::string& bankPath, const Read& read, const std::string& folder, const Options& options);

    // The bank's file, from which each wave is cut: its points copied, or decoded from its
    // streams. write throws FileError: a stream that cannot be decoded to the wave's end names the
    // bank and the sample, and leaves nothing at the wave's path.
    class WaveSource {
    public:
        explicit WaveSource(const SoundFontBankPlan& plan);
        void write(const PlannedWave& wave);

    private:
        std::filesystem::path path_;
        std::optional<WaveFile> bank_;
        WriteOptions options_;
    };
};

}  // namespace tembrola
