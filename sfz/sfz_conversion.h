#pragma once
// The SFZ conversion: each instrument file becomes a folder named after it, holding its program
// (or one per velocity layer) and one wave per sound its regions play, cut from the sound as the
// region plays it: a range of a 16-bit PCM WAV file copied, any other sound decoded.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "files/path_text.h"
#include "instrument/instrument_conversion.h"
#include "instrument/instrument_plan.h"
#include "sfz/sfz.h"
#include "wave/sound_file.h"

namespace tembrola {

using SfzOptions = InstrumentOptions;

// One wave: frames frames of a sound from its frame first, copied or decoded as the plan's look at
// the sound found it.
struct SfzWave : InstrumentWave {
    SoundSource source;
    std::uint64_t first = 0;
};

// What the conversion of one instrument writes.
using SfzPlan = InstrumentPlan<SfzWave>;

// The plan of the instrument at path as read, its files in outputFolder; reads the headers of its
// sounds, writes nothing. A sound that cannot be had is the plan's failure, as a failed read is.
SfzPlan planSfzInstrument(const std::string& path, const SfzRead& read, const std::string& outputFolder, const LayerChoice& layers);
// The same, reading the instrument first.
SfzPlan planSfzInstrument(const std::string& path, const std::string& outputFolder, const LayerChoice& layers);

// SFZ instruments as the instrument conversion takes them.
struct SfzFormat : InstrumentFormatTypes<SfzOptions, SfzRead, SfzWave> {
    static const InstrumentWords kWords;
    static const ManualEntry kManual;  // in sfz_manual.cpp
    static constexpr std::string_view kExtensions[] = {".sfz"};

    static Read read(const std::string& path) { return readSfzFile(toFsPath(path)); }
    // Every sound the instrument names.
    static std::vector<std::filesystem::path> namedInputs(const std::string&, const Read& read);
    static std::filesystem::path programSource(const std::string& path) { return toFsPath(path); }
    static std::string outputFolder(const std::string& path, const Read&, const std::string& outer) { return instrumentOutputFolder(path, outer); }
    static SfzPlan plan(const std::string& path, const Read& read, const std::string& folder, const Options& options) {
        return planSfzInstrument(path, read, folder, options.layers());
    }

    // The sounds, a range of each copied or decoded.
    struct WaveSource {
        explicit WaveSource(const SfzPlan&) {}
        void write(const SfzWave& wave);
    };
};

}  // namespace tembrola
