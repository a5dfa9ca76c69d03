#pragma once
// One command of instrument conversions (banks, kits, instrument files), the same for every
// format: each input is read once, then in its turn planned, its outputs claimed and their places
// looked at, its folder made, the plan's files written (waves first, then programs) and its
// reports shown. A stop the user asks for ends the command between two files, keeping what is
// written. A format brings what differs: its reader, the plan of what it reads and the source of
// its waves (see InstrumentFormat below).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/atomic_file.h"
#include "files/file_error.h"
#include "files/input_file.h"
#include "files/messages.h"
#include "files/new_outputs.h"
#include "files/output_record.h"
#include "files/path_text.h"
#include "instrument/instrument_outputs.h"
#include "instrument/instrument_plan.h"
#include "instrument/instrument_report.h"
#include "jobui/job_ui.h"
#include "programfile/output_plan.h"
#include "wave/wave_writer.h"

namespace tembrola {

// The words a format's command and job use: the batch tool's command, its help, and the names of
// its inputs.
struct InstrumentWords {
    std::string_view command;        // the batch tool's subcommand
    std::string_view inputName;      // the inputs in the usage line (BANK)
    std::string_view one, many;      // an input and several, as the desktop's messages count them
    std::string_view caption;        // the desktop's progress window's
    std::string_view description;    // the command's line in the tool's help
    std::string_view inputHelp;
    std::string_view outputHelp;     // -o
    std::string_view velocityHelp;   // --velocity
    std::string_view allLayersHelp;  // --all-layers
    // What of an input the reports count, where an input has several (a bank's presets); empty:
    // the inputs themselves.
    std::string_view part = {}, parts = {};

    ReportNouns reportNouns() const { return part.empty() ? ReportNouns{one, many, one, many} : ReportNouns{one, many, part, parts}; }
};

// A format's entry in the batch tool's manual page, in roff: its inputs as the synopsis names them
// ("BANK.sf2 | BANK.sf3") and as the entry's heading does ("BANK.sf2"), what --velocity takes
// ("Converts the zones": whose velocity range holds N), the entry's text under the heading, and
// its options after -o and --velocity, to the list's end. The synopsis comes from its options, -o's
// words from kWords.
struct ManualEntry {
    std::string_view synopsisInputs;
    std::string_view headingInput;
    std::string_view velocityTaken;
    std::string_view text;
    std::string_view options;
};

// An option of a format's own, set by a flag (--stereo) or by a text (--preset PATTERN).
template <typename Options>
struct FormatFlag {
    std::string_view name, help;
    bool Options::*member;
};
template <typename Options>
struct FormatText {
    std::string_view name, optionText, help;
    std::string Options::*member;
};

// What every instrument conversion is asked for; a format's options add their own.
struct InstrumentOptions {
    std::uint8_t velocity = kDefaultVelocity;  // the zones that hold it are the ones converted
    bool allLayers = false;    // one program per velocity layer rather than the zones of one velocity
    std::string outputFolder;  // empty: each input's folder lies beside it
    VelocityOffer velocityOffer;  // how the client takes another velocity: the reports' hints
    bool verbose = false;      // each input's reports shown in detail, not only in its REPORT.txt

    LayerChoice layers() const { return {velocity, allLayers, velocityOffer}; }
};

// A wave of a plan as a dry run lists it; a format's wave adds what its source needs to write it.
struct InstrumentWave {
    std::string sampleName;  // 12 characters, unique in the instrument
    std::string path;
    WaveDescription description;
    std::uint64_t frames = 0;
    std::vector<std::string> sources;  // the names of what it is made of
    bool mixed = false;                // two halves of a pair mixed to one channel
    std::string decodedFormat;         // empty: its samples are copied
};

// What the conversion of one input writes, made before anything is written.
template <typename Wave>
struct InstrumentPlan {
    std::string input;
    std::string outputFolder;
    std::vector<Wave> waves;  // written first, so that every program finds its waves
    std::vector<InstrumentProgramPlan> programs;
    std::vector<ReportLine> reports;  // what the programs cannot carry or leave out
    std::size_t parts = 1;            // what of the input the reports count (a bank's presets converted)
    std::string failure;              // the input is refused with this message: nothing is written for it
};

// The paths of a plan's files, in the order they are written: its waves, its programs, its report.
template <typename Wave>
std::vector<std::string> plannedPaths(const InstrumentPlan<Wave>& plan) {
    std::vector<std::string> paths;
    for (const Wave& wave : plan.waves) paths.push_back(wave.path);
    for (const InstrumentProgramPlan& program : plan.programs) paths.push_back(program.path);
    paths.push_back(reportFilePath(plan.outputFolder));
    return paths;
}

// Gives each wave of a plan its sample name and file, from the name of what it is made of (one
// per wave), then makes its programs: named once every wave is named, each distinct in the plan.
template <typename Wave>
void nameInstrumentFiles(InstrumentPlan<Wave>& plan, const LaidPrograms& laid, std::span<const std::string> waveSourceNames,
                         const std::function<ProgramTitle(std::size_t part)>& titleOf) {
    const std::vector<WaveName> named = waveNames(waveSourceNames, plan.outputFolder);
    std::vector<NamedWave> waves;
    for (std::size_t w = 0; w < plan.waves.size(); ++w) {
        plan.waves[w].sampleName = named[w].sampleName;
        plan.waves[w].path = named[w].path;
        waves.push_back({plan.waves[w].sampleName, plan.waves[w].description.unityNote});
    }
    plan.programs = laid.programs(plan.outputFolder, waves, titleOf);
}

// The types a format names for the conversion.
template <typename OptionsType, typename ReadType, typename WaveType>
struct InstrumentFormatTypes {
    using Options = OptionsType;
    using Read = ReadType;
    using Wave = WaveType;
};

// A format, as the conversion uses it (a struct of types and static functions; its types from
// InstrumentFormatTypes):
//   Options      its options, an InstrumentOptions with its own after
//   Read         what reading an input gives; its failure is empty when the input was read
//   Wave         a planned wave: an InstrumentWave with what WaveSource needs
//   kWords       its InstrumentWords (a static const); kFlags and kTexts, where it has them, its own options
//   kManual      its ManualEntry (a static const)
//   kExtensions  the endings of its files (".sf2"), for a format of files; for one of folders,
//   kFolderFile  the file such a folder holds, and folderQuestion(folder), whether to read it so
//   static Read read(const std::string& input);
//   static std::vector<std::filesystem::path> namedInputs(const std::string& input, const Read& read);
//       the files beside input that the command reads (a kit's file, the sounds it names)
//   static std::filesystem::path programSource(const std::string& input);
//       the file the programs come from (the bank, the instrument file, the kit's file), whose
//       permission bits they take; each wave takes those of what it is made from
//   static std::string outputFolder(const std::string& input, const Read& read, const std::string& outer);
//       where the input's files go, beside it or inside outer; for a read that failed, too
//   static InstrumentPlan<Wave> plan(const std::string& input, const Read& read, const std::string& folder, const Options&);
//       the plan of what was read, its files in folder, or its failure; touches no file but what it reads
//   class WaveSource { WaveSource(const InstrumentPlan<Wave>&); void write(const Wave&); };
//       opened once the folder is made; each write makes one wave file (throws FileError)

// One object per command: it reads every input once, and keeps what the command reads and writes
// so that no input's output replaces an input or a file written earlier for another.
template <typename Format>
class InstrumentConversion {
public:
    using Options = typename Format::Options;
    using Wave = typename Format::Wave;
    using Plan = InstrumentPlan<Wave>;

    InstrumentConversion(JobUi& ui, Options options, std::span<const std::string> inputs, FileWrittenHandler onFileWritten = {})
        : ui_(ui), options_(std::move(options)), inputs_(inputs.begin(), inputs.end()), onFileWritten_(std::move(onFileWritten)) {
        for (const std::string& input : inputs_) {
            outputs_.addInput(toFsPath(input));
            // An input that cannot be read is refused when its turn comes; what it names is unknown till then.
            const typename Format::Read& read = reads_.emplace_back(Format::read(input));
            for (const std::filesystem::path& named : Format::namedInputs(input, read)) outputs_.addInput(named);
        }
    }

    std::size_t size() const { return inputs_.size(); }

    // Where input i's files go with outer as the output folder ("" beside it).
    std::string outputFolderOf(std::size_t i, const std::string& outer) const { return Format::outputFolder(inputs_[i], reads_[i], outer); }

    // The folder that the inputs converted from now on are made in, as the options' outputFolder.
    void setOutputFolder(std::string folder) { options_.outputFolder = std::move(folder); }

    // Input i converted (true), its report written (and shown with verbose), or refused after its message. Throws FileError
    // when a file cannot be written: that ends the whole command. Before each file it lets the
    // window's events run; when the user has asked to stop, the input ends there (false), keeping
    // the files written.
    bool convert(std::size_t i) {
        ConversionProgress progress;
        progress.inputNoun = Format::kWords.one;
        progress.input = i + 1;
        progress.inputCount = inputs_.size();
        ui_.showProgress(progress);
        const std::optional<Plan> planned = plan(i);
        if (!planned) return false;
        // A write that fails (a sound that stops decoding, a full disk) takes away what this input
        // made: the command ends with nothing of it half there, and a rerun finds the places as
        // they were. A stop the user asks for keeps what is written.
        // The folder's record lists what this input wrote there, as each run leaves it.
        const std::vector<std::string> paths = plannedPaths(*planned);
        const RecordedRun record(toFsPath(planned->outputFolder), inputs_[i], paths);
        std::vector<std::string> made = paths;
        for (std::string& own : record.ownFiles()) made.push_back(std::move(own));
        const std::string folders[] = {options_.outputFolder, planned->outputFolder};
        const NewOutputs newOutputs(folders, made);
        const WriteOptions programOptions = WriteOptions::copyOf(permissionsOf(Format::programSource(inputs_[i])));
        std::vector<std::string> written;
        const FileWrittenHandler onWritten = [&](const std::string& path) {
            written.push_back(path);
            if (onFileWritten_) onFileWritten_(path);
        };
        try {
            if (!makeInstrumentFolder(ui_, inputs_[i], options_.outputFolder, planned->outputFolder)) return false;
            record.begin(programOptions);
            typename Format::WaveSource source(*planned);
            const auto writeOne = [&source](const Wave& wave) { source.write(wave); };
            if (!writePlannedFiles(ui_, progress, planned->waves, planned->programs, writeOne, programOptions, onWritten, [this] { return stopAsked(); })) {
                record.end(written, programOptions);
                return false;
            }
            const std::string reportPath = reportFilePath(planned->outputFolder);
            const std::string text = reportFileText(inputs_[i], planned->reports, planned->parts, Format::kWords.reportNouns());
            writeFileAtomically(toFsPath(reportPath), std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), programOptions);
            onWritten(reportPath);
            record.finish(written, programOptions);
        } catch (...) {
            newOutputs.undo();
            record.end(written, programOptions);
            throw;
        }
        if (options_.verbose) showReports(ui_, planned->reports);
        summary_.add(planned->reports, planned->parts);
        if (!heardLines(planned->reports).empty()) reportFolders_.push_back(planned->outputFolder);
        return true;
    }

    // What the inputs converted (or planned) so far reported: a line per kind, then where the
    // details are; empty when nothing was reported.
    std::string summaryText() const {
        if (summary_.empty()) return {};
        std::string text;
        for (const std::string& line : summary_.lines(Format::kWords.reportNouns())) text += line + "\n";
        return text + reportFilesNamed(reportFolders_);
    }
    void showSummary() {
        if (const std::string text = summaryText(); !text.empty()) ui_.showMessage(text);
    }

    // Whether an input ended because the user asked to stop: nothing more should be started.
    bool stopped() const { return stopped_; }

    // Input i planned with every output claimed and its places looked at, writing nothing; nullopt
    // after the message that refuses it.
    std::optional<Plan> plan(std::size_t i) {
        const std::string& input = inputs_[i];
        const typename Format::Read& read = reads_[i];
        const auto refuse = [this](const std::string& message) -> std::optional<Plan> {
            ui_.showMessage(message);
            return std::nullopt;
        };
        if (!read.failure.empty()) return refuse(read.failure);
        const std::string folder = Format::outputFolder(input, read, options_.outputFolder);
        if (const std::optional<std::string> taken = outputs_.takeFolder(input, folder)) return refuse(*taken);
        Plan plan = Format::plan(input, read, folder, options_);
        plan.input = input;
        plan.outputFolder = folder;
        // An input of which nothing would be written is refused, with the reports that say why.
        if (plan.failure.empty() && plan.programs.empty()) plan.failure = nothingConverted(input, reportTexts(plan.reports));
        if (!plan.failure.empty()) return refuse(plan.failure);
        // Whatever the wave writer would refuse is refused here, before anything is made.
        for (const Wave& wave : plan.waves) {
            if (const std::optional<std::string> fault = waveFault(wave.description, waveSampleBytes(wave.description, wave.frames))) {
                return refuse(FileError(toFsPath(wave.path), *fault).what());
            }
        }
        if (const std::optional<std::string> refusal = outputs_.claimAndLook(input, options_.outputFolder, folder, plannedPaths(plan))) {
            return refuse(*refusal);
        }
        // A file already there is replaced only when the folder's record lists it as this input's.
        if (const std::optional<RecordedRun::Refused> refused = RecordedRun(toFsPath(folder), input, plannedPaths(plan)).refusal(kRemoveOrNameAnotherFolder)) {
            return refuse(failedOn(kCannotWrite, refused->path, refused->reason));
        }
        return plan;
    }

    // The same, and its reports added to the summary as a conversion adds them.
    std::optional<Plan> planAndCount(std::size_t i) {
        std::optional<Plan> planned = plan(i);
        if (planned) {
            summary_.add(planned->reports, planned->parts);
            if (!heardLines(planned->reports).empty()) reportFolders_.push_back(planned->outputFolder);
        }
        return planned;
    }

private:
    bool stopAsked() {
        ui_.drainMessages();
        stopped_ = stopped_ || ui_.cancelRequested();
        return stopped_;
    }

    JobUi& ui_;
    Options options_;
    std::vector<std::string> inputs_;
    std::vector<typename Format::Read> reads_;  // each input as the command read it
    FileWrittenHandler onFileWritten_;
    InstrumentOutputs outputs_;
    ReportSummary summary_;
    std::vector<std::string> reportFolders_;  // of the inputs that reported something
    bool stopped_ = false;
};

// Converts the inputs in order; returns how many were refused or, after a stop the user asked
// for, not converted. Throws FileError.
template <typename Format>
std::size_t convertInstruments(JobUi& ui, std::span<const std::string> inputs, const typename Format::Options& options,
                               const FileWrittenHandler& onFileWritten = {}) {
    InstrumentConversion<Format> conversion(ui, options, inputs, onFileWritten);
    std::size_t refused = 0;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (conversion.stopped()) return refused + inputs.size() - i;
        refused += conversion.convert(i) ? 0 : 1;
    }
    conversion.showSummary();
    return refused;
}

// The same, writing nothing: each plan goes to onPlan.
template <typename Format>
std::size_t planInstruments(JobUi& ui, std::span<const std::string> inputs, const typename Format::Options& options,
                            const std::function<void(const InstrumentPlan<typename Format::Wave>&)>& onPlan) {
    InstrumentConversion<Format> conversion(ui, options, inputs);
    std::size_t refused = 0;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const auto plan = conversion.planAndCount(i);
        if (plan) onPlan(*plan);
        refused += plan ? 0 : 1;
    }
    conversion.showSummary();
    return refused;
}

}  // namespace tembrola
