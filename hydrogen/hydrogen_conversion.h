#pragma once
// The Hydrogen kit conversion: each kit becomes a folder named after it, holding one kit program
// (or, with every layer, one per velocity slice) with each instrument on the key the drum machine
// plays it from, and one wave per sound those programs play, with the layer's pitch in its sampler
// chunk: a 16-bit PCM WAV sound copied, any other decoded into 16 bits. What the program cannot
// carry (gain, pan, mute groups ...) is reported, one line per kind.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "files/messages.h"
#include "hydrogen/hydrogen_kit.h"
#include "instrument/instrument_conversion.h"
#include "instrument/instrument_plan.h"
#include "wave/sound_file.h"

namespace tembrola {

using HydrogenOptions = InstrumentOptions;

// One wave: a sound of the kit, copied or decoded whole, named as the first instrument that plays
// it names it.
struct HydrogenWave : InstrumentWave {
    SoundSource source;  // its layout is filled in when the sound has been looked at
    std::size_t instrument = 0;   // into the kit's instruments
    std::size_t layer = 0;        // into that instrument's layers
};

// What the conversion of one kit writes: its input is the kit's folder.
using HydrogenKitPlan = InstrumentPlan<HydrogenWave>;

// The folder a kit's outputs go to: the kit's name (made file-safe) beside the kit's folder, or
// inside outputFolder; "_programs" follows the name where it would be the kit's folder itself.
std::string hydrogenOutputFolder(const HydrogenKit& kit, const std::string& outputFolder);

// What the look at a kit's sounds found: each sound that can be taken, and why each other cannot.
struct HydrogenSounds {
    std::map<std::filesystem::path, SoundSource> taken;
    std::set<std::filesystem::path> missing;
    std::map<std::filesystem::path, std::string> undecodable;  // with the decoder's reason
};
// Every sound the kit's layers name, looked at once each.
HydrogenSounds lookAtKitSounds(const HydrogenKit& kit);

// The plan of a kit that has been read, with what the look at its sounds found; paths lie in
// outputFolder. A layer whose sound cannot be taken is left out, as is a muted instrument, each
// reported; the waves take their format from sounds.
HydrogenKitPlan planHydrogenKit(const HydrogenKit& kit, const HydrogenSounds& sounds, const std::string& outputFolder, const HydrogenOptions& options);

// Hydrogen kits (folders) as the instrument conversion takes them.
struct HydrogenFormat : InstrumentFormatTypes<HydrogenOptions, HydrogenKitRead, HydrogenWave> {
    static const InstrumentWords kWords;
    static const ManualEntry kManual;  // in hydrogen_manual.cpp
    static constexpr std::string_view kFolderFile = kHydrogenKitFile;
    static std::string folderQuestion(const std::string& kitFolder) { return hydrogenKitQuestion(kitFolder); }

    static Read read(const std::string& kitFolder);
    // The kit's drumkit.xml and every sound it names.
    static std::vector<std::filesystem::path> namedInputs(const std::string& kitFolder, const Read& read);
    static std::filesystem::path programSource(const std::string& kitFolder) { return toFsPath(kitFolder) / toFsPath(kHydrogenKitFile); }
    // A kit that cannot be read has no name: its own folder, which it is refused before.
    static std::string outputFolder(const std::string& kitFolder, const Read& read, const std::string& outer);
    // Every sound is looked at: the layers of one that is missing or cannot be decoded are left
    // out, and the rest converted.
    static HydrogenKitPlan plan(const std::string& kitFolder, const Read& read, const std::string& folder, const Options& options);

    // The kit's sounds, each copied or decoded whole.
    struct WaveSource {
        explicit WaveSource(const HydrogenKitPlan&) {}
        void write(const HydrogenWave& wave);
    };
};

}  // namespace tembrola
