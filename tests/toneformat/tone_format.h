#pragma once
// A format of one line, for the tests: "SOUND LOW HIGH ROOT" in NAME.tone lays the sound SOUND
// (beside the file) on the keys LOW to HIGH, played unshifted at ROOT. It shows what a format
// brings to the instrument conversion, and nothing more: its reader, its one zone and the source
// of its wave.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "instrument/instrument_conversion.h"
#include "instrument/instrument_plan.h"
#include "wave/sound_file.h"

namespace tembrola::testing {

struct ToneRead {
    std::filesystem::path sound;
    std::uint8_t low = 0, high = 0, root = 0;
    std::string failure;
};

struct ToneWave : InstrumentWave {
    SoundSource source;
};

struct ToneFormat : InstrumentFormatTypes<InstrumentOptions, ToneRead, ToneWave> {
    static const InstrumentWords kWords;
    static constexpr ManualEntry kManual{"FILE.tone", "FILE.tone", "Converts the zone", "Converts tone files.\n", ".RE\n"};
    static constexpr std::string_view kExtensions[] = {".tone"};

    static Read read(const std::string& path);
    static std::vector<std::filesystem::path> namedInputs(const std::string&, const Read& read) { return {read.sound}; }
    static std::filesystem::path programSource(const std::string& path) { return toFsPath(path); }
    static std::string outputFolder(const std::string& path, const Read&, const std::string& outer) { return instrumentOutputFolder(path, outer); }
    static InstrumentPlan<ToneWave> plan(const std::string& path, const Read& read, const std::string& folder, const Options& options);

    struct WaveSource {
        explicit WaveSource(const InstrumentPlan<ToneWave>&) {}
        void write(const ToneWave& wave);
    };
};

}  // namespace tembrola::testing
