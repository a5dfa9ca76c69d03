#pragma once
// What one command of instrument conversions (banks, kits, SFZ files) reads and writes, and the
// look at each instrument's places before any of its files is written: no output replaces an input
// or a file written earlier for another instrument, an instrument whose folder the user may not
// make or write is refused in words that name -o, and the dry run refuses what the real run does.

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "files/command_files.h"
#include "files/parallel_writes.h"
#include "instrument/instrument_report.h"
#include "files/path_text.h"
#include "jobui/job_ui.h"
#include "programfile/output_plan.h"

namespace tembrola {

class InstrumentOutputs {
public:
    // A file the command reads.
    void addInput(const std::filesystem::path& path) { files_.addInput(path); }

    // The output folder taken for input; otherwise the message that refuses input.
    std::optional<std::string> takeFolder(const std::string& input, const std::string& folder);

    // Every path claimed for input, then the folder (inside outer when the user named one) and
    // every path looked at: the message that refuses input, or nullopt. Throws FileError for a
    // place that ends the whole command.
    std::optional<std::string> claimAndLook(const std::string& input, const std::string& outer, const std::string& folder,
                                            std::span<const std::string> paths);

private:
    CommandFiles files_;
    CommandFiles outputFolders_;
};

// The reports of one instrument in one message, a line each; nothing when there are none.
void showReports(JobUi& ui, const std::vector<ReportLine>& reports);

// Makes outer (when named) and folder; false after the message naming -o when the user may not
// make folder. Throws FileError for anything else.
bool makeInstrumentFolder(JobUi& ui, const std::string& input, const std::string& outer, const std::string& folder);

// Writes a plan's files, each shown in the progress as it is started: every wave through
// writeWave, then, once every wave is complete, every program (with programOptions), its image
// built as it is written; several at a time
// (writeInParallel), told to onFileWritten in that order. stop, when given, is asked before each
// file is started: false when it stopped the writing, after the files started are complete.
template <typename Wave, typename Program, typename WriteWave>
bool writePlannedFiles(JobUi& ui, ConversionProgress progress, const std::vector<Wave>& waves, const std::vector<Program>& programs,
                       const WriteWave& writeWave, const WriteOptions& programOptions, const FileWrittenHandler& onFileWritten,
                       const std::function<bool()>& stop = {}) {
    const auto written = [&onFileWritten](const std::string& path) {
        if (onFileWritten) onFileWritten(path);
    };
    const auto mayStart = [&](ConversionStep step, const std::string& item) {
        if (stop && stop()) return false;
        progress.step = step;
        progress.item = item;
        ui.showProgress(progress);
        return true;
    };
    progress.waveCount = waves.size();
    const ParallelWrite waveFiles{
        [&](std::size_t i) {
            progress.wave = i + 1;
            return mayStart(ConversionStep::copyingWave, waves[i].sampleName);
        },
        [&](std::size_t i) { writeWave(waves[i]); },
        [&](std::size_t i) { written(waves[i].path); },
    };
    if (!writeInParallel(waves.size(), waveFiles)) return false;
    const ParallelWrite programFiles{
        [&](std::size_t i) { return mayStart(ConversionStep::writingProgram, programs[i].path); },
        [&](std::size_t i) { writeProgramFile(toFsPath(programs[i].path), programs[i].planned().image, programOptions); },
        [&](std::size_t i) { written(programs[i].path); },
    };
    return writeInParallel(programs.size(), programFiles);
}

}  // namespace tembrola
