#pragma once
// The SFZ conversion: each instrument file becomes a folder named after it, holding its program
// (or one per velocity layer) and one wave per sound its regions play, cut from the sound as the
// region plays it: a range of a 16-bit PCM WAV file copied, any other sound decoded.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "instrument/instrument_plan.h"
#include "jobui/job_ui.h"
#include "programfile/output_plan.h"
#include "sfz/sfz.h"
#include "wave/sound_file.h"
#include "wave/wave_writer.h"

namespace tembrola {

struct SfzOptions {
    LayerChoice layers;
    std::string outputFolder;  // empty: each instrument's folder lies beside it
};

// One wave: frames frames of a sound from its frame first, copied or decoded as the plan's look at
// the sound found it.
struct SfzWave {
    std::string sampleName;  // 12 characters, unique in the instrument
    std::string path;
    SoundSource source;
    WaveDescription description;
    std::uint64_t first = 0;
    std::uint64_t frames = 0;
};

struct SfzProgramPlan {
    PlannedProgram program;
    std::vector<std::size_t> keygroupWaves;  // into SfzPlan::waves
};

// What the conversion of one instrument writes, made before anything is written.
struct SfzPlan {
    std::string instrumentPath;
    std::string outputFolder;
    std::vector<SfzWave> waves;  // written first, so that every program finds its waves
    std::vector<SfzProgramPlan> programs;
    std::vector<std::string> reports;  // what the programs cannot carry: one line per kind
    std::string failure;               // the instrument is refused: nothing is written for it
};

// The plan of the instrument at path as read, its files in outputFolder; reads the headers of its
// sounds, writes nothing.
SfzPlan planSfzInstrument(const std::string& path, const SfzRead& read, const std::string& outputFolder, const LayerChoice& layers);
// The same, reading the instrument first.
SfzPlan planSfzInstrument(const std::string& path, const std::string& outputFolder, const LayerChoice& layers);

// Told each instrument's plan on a dry run.
using SfzPlanHandler = std::function<void(const SfzPlan& plan)>;

// Convert (or plan) the instruments in order; returns how many were refused, each after its
// message. Throws FileError when a file cannot be written: that ends the whole command.
std::size_t convertSfzInstruments(JobUi& ui, std::span<const std::string> paths, const SfzOptions& options,
                                  const FileWrittenHandler& onFileWritten = {});
std::size_t planSfzInstruments(JobUi& ui, std::span<const std::string> paths, const SfzOptions& options, const SfzPlanHandler& onPlan);

}  // namespace tembrola
