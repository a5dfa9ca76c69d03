#include "soundfont/soundfont_conversion.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "files/file_error.h"
#include "files/messages.h"
#include "files/path_text.h"
#include "programfile/program_file.h"
#include "wave/wave_file.h"

namespace tembrola {
namespace {

namespace fs = std::filesystem;

// Whether the failure to make a folder means the user may not write where it goes (the bank lies
// in a shared folder): the message then points to -o.
bool notWritable(const std::error_code& error) {
    return error == std::errc::permission_denied || error == std::errc::read_only_file_system || error == std::errc::operation_not_permitted;
}

// Makes the folder, or takes the one that is there; with checkOnly (a dry run) only looks at what
// stands at its name and at the folder it goes into. The error says why it cannot be had.
std::error_code makeFolder(const fs::path& folder, bool checkOnly) {
    std::error_code error;
    const fs::file_status status = fs::status(folder, error);
    if (fs::is_directory(status)) return {};
    if (error && status.type() != fs::file_type::not_found) return error;
    if (fs::exists(fs::symlink_status(folder, error))) return std::make_error_code(std::errc::file_exists);  // a file, or a link to nothing
    if (checkOnly) {
        const fs::path parent = folder.parent_path().empty() ? fs::path(".") : folder.parent_path();
        if (!fs::is_directory(parent, error)) return error ? error : std::make_error_code(std::errc::not_a_directory);
        return {};
    }
    if (fs::create_directory(folder, error)) return {};
    const std::error_code made = error;
    if (!fs::is_directory(folder, error)) return made;
    return {};
}

}  // namespace

SoundFontConverter::SoundFontConverter(JobUi& ui, SoundFontOptions options, FileWrittenHandler onFileWritten)
    : ui_(ui), options_(std::move(options)), onFileWritten_(std::move(onFileWritten)) {}

void SoundFontConverter::readsBanks(std::span<const std::string> bankPaths) {
    for (const std::string& bankPath : bankPaths) files_.addInput(toFsPath(bankPath));
}

void SoundFontConverter::written(const std::string& path) {
    if (onFileWritten_) onFileWritten_(path);
}

// The bank read and planned, every output claimed; nullopt after the message that refuses it.
std::optional<SoundFontBankPlan> SoundFontConverter::plan(const std::string& bankPath) {
    const auto refuse = [this](const std::string& message) -> std::optional<SoundFontBankPlan> {
        ui_.showMessage(message);
        return std::nullopt;
    };
    const SoundFontRead read = readSoundFontFile(toFsPath(bankPath));
    if (!read.bank) return refuse(read.failure);
    const std::string folder = soundFontOutputFolder(bankPath, options_.outputFolder);
    if (const std::optional<std::string> earlier = outputFolders_.refusal(toFsPath(folder))) return refuse(listingFolderTaken(bankPath, folder, *earlier));
    if (const std::optional<std::string> input = files_.refusal(toFsPath(folder))) return refuse(failedOn(kCannotMakeFolder, folder, *input));
    outputFolders_.add(toFsPath(folder), folderAlreadyTakenBy(bankPath));

    SoundFontBankPlan plan = planSoundFontBank(*read.bank, folder, options_);
    plan.bankPath = bankPath;
    if (plan.programs.empty() && !options_.presetPattern.empty() &&
        std::none_of(read.bank->presets.begin(), read.bank->presets.end(), [this](const SoundFontPreset& p) { return presetMatches(options_.presetPattern, p); })) {
        return refuse(soundFontNoPresetMatches(bankPath, options_.presetPattern));
    }
    // Every output is claimed before the first is written: a bank that would write over an input or
    // over a file written for another bank writes nothing.
    const auto claim = [&](const std::string& path) { return files_.claimOutput(toFsPath(path), bankPath); };
    for (const PlannedWave& wave : plan.waves) {
        if (const std::optional<std::string> refusal = claim(wave.path)) return refuse(failedOn(kCannotWrite, wave.path, *refusal));
    }
    for (const SoundFontProgramPlan& program : plan.programs) {
        if (const std::optional<std::string> refusal = claim(program.program.path)) return refuse(failedOn(kCannotWrite, program.program.path, *refusal));
    }
    return plan;
}

int SoundFontConverter::convertBank(const std::string& bankPath, std::size_t bank, std::size_t bankCount) {
    ConversionProgress progress{bank, bankCount, 0, 0};
    ui_.showProgress(progress);
    const std::optional<SoundFontBankPlan> planned = plan(bankPath);
    if (!planned) return 1;
    const fs::path folder = toFsPath(planned->outputFolder);
    if (!options_.outputFolder.empty()) {
        if (const std::error_code error = makeFolder(toFsPath(options_.outputFolder), false)) {
            throw FileError(toFsPath(options_.outputFolder), error.message(), kCannotMakeFolder);
        }
    }
    if (const std::error_code error = makeFolder(folder, false)) {
        if (notWritable(error)) {
            ui_.showMessage(soundFontFolderNotWritable(bankPath, planned->outputFolder, error.message()));
            return 1;
        }
        throw FileError(folder, error.message(), kCannotMakeFolder);
    }

    std::optional<WaveFile> source = WaveFile::open(toFsPath(bankPath));
    if (!source) throw FileError(toFsPath(bankPath), std::string(kSoundFontUnreadable), kCannotRead);
    progress.waveCount = planned->waves.size();
    for (const PlannedWave& wave : planned->waves) {
        ++progress.wave;
        ui_.showProgress(progress);
        const fs::path target = toFsPath(wave.path);
        if (!wave.rightOffset) {
            writeWave(target, wave.description, *source, wave.offset, sf2::kPointSize * wave.frames);
        } else {
            writeWave(target, wave.description,
                      pairSamples(*source, wave.offset, *wave.rightOffset, wave.frames, wave.mixed ? PairLayout::mixed : PairLayout::interleaved));
        }
        written(wave.path);
    }
    for (const SoundFontProgramPlan& program : planned->programs) {
        writeProgramFile(toFsPath(program.program.path), program.program.image);
        written(program.program.path);
    }
    if (!planned->reports.empty()) {
        std::string text;
        for (const std::string& line : planned->reports) text += (text.empty() ? "" : "\n") + line;
        ui_.showMessage(text);
    }
    return 0;
}

int SoundFontConverter::planBank(const std::string& bankPath, const SoundFontPlanHandler& onPlan) {
    const std::optional<SoundFontBankPlan> planned = plan(bankPath);
    if (!planned) return 1;
    if (!options_.outputFolder.empty()) {
        const fs::path outer = toFsPath(options_.outputFolder);
        if (const std::error_code error = makeFolder(outer, true)) throw FileError(outer, error.message(), kCannotMakeFolder);
    }
    // Inside an output folder still to be made, the bank's folder is checked as far as it can be.
    const fs::path folder = toFsPath(planned->outputFolder);
    if (options_.outputFolder.empty() || fs::is_directory(toFsPath(options_.outputFolder))) {
        if (const std::error_code error = makeFolder(folder, true)) {
            if (!notWritable(error)) throw FileError(folder, error.message(), kCannotMakeFolder);
            ui_.showMessage(soundFontFolderNotWritable(bankPath, planned->outputFolder, error.message()));
            return 1;
        }
    }
    onPlan(*planned);
    return 0;
}

std::size_t convertSoundFontBanks(JobUi& ui, std::span<const std::string> bankPaths, const SoundFontOptions& options,
                                  const FileWrittenHandler& onFileWritten) {
    SoundFontConverter converter(ui, options, onFileWritten);
    converter.readsBanks(bankPaths);
    std::size_t refused = 0;
    for (std::size_t i = 0; i < bankPaths.size(); ++i) refused += static_cast<std::size_t>(converter.convertBank(bankPaths[i], i + 1, bankPaths.size()));
    return refused;
}

std::size_t planSoundFontBanks(JobUi& ui, std::span<const std::string> bankPaths, const SoundFontOptions& options, const SoundFontPlanHandler& onPlan) {
    SoundFontConverter converter(ui, options);
    converter.readsBanks(bankPaths);
    std::size_t refused = 0;
    for (const std::string& bankPath : bankPaths) refused += static_cast<std::size_t>(converter.planBank(bankPath, onPlan));
    return refused;
}

}  // namespace tembrola
