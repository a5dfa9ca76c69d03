#pragma once
// The SoundFont conversion: each bank becomes a folder named after it, holding one program per
// preset and one wave per sound those programs play. A sound is a sample as a zone plays it (its
// points after the offsets, its pitch and its loop), so a sample that forty presets play is
// written once, and one played at two pitches twice.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "instrument/instrument_outputs.h"
#include "instrument/instrument_plan.h"
#include "jobui/job_ui.h"
#include "programfile/output_plan.h"
#include "soundfont/soundfont.h"
#include "wave/wave_writer.h"

namespace tembrola {

struct SoundFontOptions {
    std::uint8_t velocity = kDefaultVelocity;  // the zones that hold it are the ones converted
    bool allLayers = false;      // one program per velocity layer rather than the zones of one velocity
    bool stereo = false;         // a stereo pair becomes a two-channel wave rather than their mean
    std::string presetPattern;   // empty: every preset (see presetMatches)
    std::string outputFolder;    // empty: each bank's folder lies beside it
};

// A preset pattern is "BANK:PROGRAM" (numbers), or a name pattern where "*" stands for any text and
// "?" for one character, letter case aside.
bool presetMatches(std::string_view pattern, const SoundFontPreset& preset);

// One wave: a range of the bank's points, or the two halves of a stereo pair, frames points each.
struct PlannedWave {
    std::string sampleName;  // 12 characters, unique in the bank
    std::string path;
    WaveDescription description;
    std::uint64_t frames = 0;
    std::uint64_t offset = 0;  // in the bank's file: the first point of the sample, or of the left half
    std::optional<std::uint64_t> rightOffset;  // the right half of a pair
    bool mixed = false;  // a pair mixed to one channel
    std::vector<std::size_t> samples;  // the bank's samples it is made of
    std::vector<std::string> sources;  // their names
};

struct SoundFontProgramPlan {
    std::size_t preset = 0;
    std::size_t layer = 0, layerCount = 1;  // with allLayers: the preset's layer k of n
    PlannedProgram program;
    std::vector<std::size_t> keygroupWaves;  // into SoundFontBankPlan::waves
};

// What the conversion of one bank writes, made before anything is written.
struct SoundFontBankPlan {
    std::string bankPath;
    std::string outputFolder;
    std::vector<PlannedWave> waves;  // written first, so that every program finds its waves
    std::vector<SoundFontProgramPlan> programs;
    std::vector<std::string> reports;  // what the programs cannot carry: one line per kind and preset
    std::string failure;               // the bank is refused: nothing is written for it
};

// The plan of a bank that has been read; paths lie in outputFolder. Touches no file.
SoundFontBankPlan planSoundFontBank(const SoundFontBank& bank, const std::string& outputFolder, const SoundFontOptions& options);

// Told each bank's plan on a dry run.
using SoundFontPlanHandler = std::function<void(const SoundFontBankPlan& plan)>;

// One object per command: it keeps what the command reads and writes, so that no bank's output
// replaces a bank or a file written earlier for another name.
class SoundFontConverter {
public:
    SoundFontConverter(JobUi& ui, SoundFontOptions options, FileWrittenHandler onFileWritten = {});
    void readsBanks(std::span<const std::string> bankPaths);
    // 0: converted, its reports shown; 1: refused, after its message. Throws FileError when a file
    // cannot be written: that ends the whole command. Before each file it lets the window's events
    // run; when the user has asked to stop, the bank ends there (1), keeping the files written.
    int convertBank(const std::string& bankPath, std::size_t bank = 1, std::size_t bankCount = 1);
    // Whether a bank ended because the user asked to stop: nothing more should be started.
    bool stopped() const { return stopped_; }
    // The folder that the banks converted from now on are made in, as the options' outputFolder
    // (the desktop asks for one when a bank's folder cannot be made beside it).
    void setOutputFolder(std::string folder) { options_.outputFolder = std::move(folder); }
    // The same, writing nothing: the plan goes to onPlan.
    int planBank(const std::string& bankPath, const SoundFontPlanHandler& onPlan);

private:
    std::optional<SoundFontBankPlan> plan(const std::string& bankPath);
    bool stopAsked();  // drains first

    JobUi& ui_;
    SoundFontOptions options_;
    FileWrittenHandler onFileWritten_;
    InstrumentOutputs outputs_;
    bool stopped_ = false;
};

// Convert (or plan) the banks in order; returns how many were refused or, after a stop the user
// asked for, not converted. Throws FileError.
std::size_t convertSoundFontBanks(JobUi& ui, std::span<const std::string> bankPaths, const SoundFontOptions& options,
                                  const FileWrittenHandler& onFileWritten = {});
std::size_t planSoundFontBanks(JobUi& ui, std::span<const std::string> bankPaths, const SoundFontOptions& options, const SoundFontPlanHandler& onPlan);

}  // namespace tembrola
