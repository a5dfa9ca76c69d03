#pragma once
// The Hydrogen kit conversion: each kit becomes a folder named after it, holding one kit program
// (or, with every layer, one per velocity slice) with each instrument on the key the drum machine
// plays it from, and one wave per sound those programs play, with the layer's pitch in its sampler
// chunk: a 16-bit PCM WAV sound copied, any other decoded into 16 bits. What the program cannot
// carry (gain, pan, mute groups ...) is reported, one line per kind.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "instrument/instrument_outputs.h"
#include "hydrogen/hydrogen_kit.h"
#include "instrument/instrument_plan.h"
#include "jobui/job_ui.h"
#include "programfile/output_plan.h"
#include "wave/sound_file.h"
#include "wave/wave_writer.h"

namespace tembrola {

struct HydrogenOptions {
    std::uint8_t velocity = kDefaultVelocity;  // the layers that sound at it are the ones converted
    bool allLayers = false;    // one program per velocity slice rather than the layers of one velocity
    std::string outputFolder;  // empty: each kit's folder lies beside the kit's own
};

// One wave: a sound of the kit, copied or decoded whole, named as the first instrument that plays
// it names it.
struct HydrogenWave {
    std::string path;
    SoundSource source;  // its layout is filled in when the sound has been looked at
    WaveDescription description;  // the unity note and fraction; rate and channels from the sound
    std::size_t instrument = 0;   // into the kit's instruments
    std::size_t layer = 0;        // into that instrument's layers
    std::string sampleName;
};

struct HydrogenProgramPlan {
    std::size_t layer = 0, layerCount = 1;  // with allLayers: slice k of n
    PlannedProgram program;
    std::vector<std::size_t> keygroupWaves;  // into HydrogenKitPlan::waves
};

// What the conversion of one kit writes, made before anything is written.
struct HydrogenKitPlan {
    std::string kitFolder;
    std::string outputFolder;
    std::vector<HydrogenWave> waves;  // written first, so that every program finds its waves
    std::vector<HydrogenProgramPlan> programs;
    std::vector<std::string> reports;  // what the programs leave out: one line per kind
};

// The folder a kit's outputs go to: the kit's name (made file-safe) beside the kit's folder, or
// inside outputFolder; "_programs" follows the name where it would be the kit's folder itself.
std::string hydrogenOutputFolder(const HydrogenKit& kit, const std::string& outputFolder);

// The plan of a kit that has been read; paths lie in outputFolder. Touches no file: the waves'
// formats are left for the converter, which looks at the sounds.
HydrogenKitPlan planHydrogenKit(const HydrogenKit& kit, const std::string& outputFolder, const HydrogenOptions& options);

// Told each kit's plan on a dry run.
using HydrogenPlanHandler = std::function<void(const HydrogenKitPlan& plan)>;

// One object per command: it keeps what the command reads and writes, so that no kit's output
// replaces a sound, a kit file or a file written earlier for another kit.
class HydrogenConverter {
public:
    HydrogenConverter(JobUi& ui, HydrogenOptions options, FileWrittenHandler onFileWritten = {});
    // Every kit's drumkit.xml and the sounds it names become inputs of the command.
    void readsKits(std::span<const std::string> kitFolders);
    // 0: converted, its reports shown; 1: refused, after its message. Throws FileError when a file
    // cannot be written: that ends the whole command.
    int convertKit(const std::string& kitFolder, std::size_t kit = 1, std::size_t kitCount = 1);
    // The same, writing nothing: the plan goes to onPlan.
    int planKit(const std::string& kitFolder, const HydrogenPlanHandler& onPlan);

private:
    std::optional<HydrogenKitPlan> plan(const std::string& kitFolder);

    JobUi& ui_;
    HydrogenOptions options_;
    FileWrittenHandler onFileWritten_;
    InstrumentOutputs outputs_;
};

// Convert (or plan) the kits in order; returns how many were refused. Throws FileError.
std::size_t convertHydrogenKits(JobUi& ui, std::span<const std::string> kitFolders, const HydrogenOptions& options,
                                const FileWrittenHandler& onFileWritten = {});
std::size_t planHydrogenKits(JobUi& ui, std::span<const std::string> kitFolders, const HydrogenOptions& options, const HydrogenPlanHandler& onPlan);

}  // namespace tembrola
