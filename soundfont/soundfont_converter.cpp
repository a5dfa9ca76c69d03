/*
 * Turns SoundFont banks into folders of waves and programs, or on a dry run only hands over their
 * plans. Both routes go through plan(), which reads a bank, takes its folder and claims its output
 * paths in outputs_, the state one converter shares across the banks of a command. convertBank
 * then makes the folder, streams the points from the reopened bank and shows the reports last. The
 * two free functions register every bank as an input before the first is planned, and add up the 0
 * or 1 each bank returns.
 */
#include "soundfont/soundfont_conversion.h"

#include <algorithm>
#include <filesystem>

#include "files/file_error.h"
#include "files/messages.h"
#include "files/path_text.h"
#include "wave/wave_file.h"

namespace tembrola {
namespace fs = std::filesystem;

SoundFontConverter::SoundFontConverter(JobUi& ui, SoundFontOptions options, FileWrittenHandler onFileWritten)
    : ui_(ui), options_(std::move(options)), onFileWritten_(std::move(onFileWritten)) {}

// Must run before the first bank is planned: a later bank has to be known as an input by the time
// an earlier one claims its outputs.
void SoundFontConverter::readsBanks(std::span<const std::string> bankPaths) {
    for (const std::string& bankPath : bankPaths) outputs_.addInput(toFsPath(bankPath));
}

// The bank read and planned, every output claimed; nullopt after the message that refuses it.
std::optional<SoundFontBankPlan> SoundFontConverter::plan(const std::string& bankPath) {
    const auto refuse = [this](const std::string& message) -> std::optional<SoundFontBankPlan> {
        ui_.showMessage(message);
        return std::nullopt;
    };
    const SoundFontRead read = readSoundFontFile(toFsPath(bankPath));
    if (!read.bank) return refuse(read.failure);
    const std::string folder = instrumentOutputFolder(bankPath, options_.outputFolder);
    if (const std::optional<std::string> taken = outputs_.takeFolder(bankPath, folder)) return refuse(*taken);

    SoundFontBankPlan plan = planSoundFontBank(*read.bank, folder, options_);
    plan.bankPath = bankPath;
    // An empty plan is refused only if the pattern matches no preset at all; when a preset matches
    // but gives no program, the plan goes on.
    if (plan.programs.empty() && !options_.presetPattern.empty() &&
        std::none_of(read.bank->presets.begin(), read.bank->presets.end(), [this](const SoundFontPreset& p) { return presetMatches(options_.presetPattern, p); })) {
        return refuse(soundFontNoPresetMatches(bankPath, options_.presetPattern));
    }
    const std::vector<std::string> paths = plannedPaths(plan.waves, plan.programs);
    if (const std::optional<std::string> refusal = outputs_.claimAndLook(bankPath, options_.outputFolder, folder, paths)) return refuse(*refusal);
    return plan;
}

// Draining first lets a stop request still waiting among the window's events count now. Once set,
// stopped_ stays set for the converter's life.
bool SoundFontConverter::stopAsked() {
    ui_.drainMessages();
    stopped_ = stopped_ || ui_.cancelRequested();
    return stopped_;
}

int SoundFontConverter::convertBank(const std::string& bankPath, std::size_t bank, std::size_t bankCount) {
    ConversionProgress progress;
    progress.listing = bank;
    progress.listingCount = bankCount;
    ui_.showProgress(progress);
    const std::optional<SoundFontBankPlan> planned = plan(bankPath);
    if (!planned) return 1;
    if (!makeInstrumentFolder(ui_, bankPath, options_.outputFolder, planned->outputFolder)) return 1;

    // The plan holds only offsets into the bank, so the file is opened again to copy the points
    // from it.
    std::optional<WaveFile> source = WaveFile::open(toFsPath(bankPath));
    if (!source) throw FileError(toFsPath(bankPath), std::string(kSoundFontUnreadable), kCannotRead);
    const auto writeBankWave = [&source](const PlannedWave& wave) {
        const fs::path target = toFsPath(wave.path);
        if (!wave.rightOffset) {
            // The length is in bytes: 1000 frames of a one-channel wave take 2000.
            writeWave(target, wave.description, *source, wave.offset, sf2::kPointSize * wave.frames);
        } else {
            writeWave(target, wave.description,
                      pairSamples(*source, wave.offset, *wave.rightOffset, wave.frames, wave.mixed ? PairLayout::mixed : PairLayout::interleaved));
        }
    };
    // A stop also returns 1 here, and the bank's reports are then not shown.
    if (!writePlannedFiles(ui_, progress, planned->waves, planned->programs, writeBankWave, onFileWritten_, [this] { return stopAsked(); })) return 1;
    showReports(ui_, planned->reports);
    return 0;
}

int SoundFontConverter::planBank(const std::string& bankPath, const SoundFontPlanHandler& onPlan) {
    const std::optional<SoundFontBankPlan> planned = plan(bankPath);
    if (!planned) return 1;
    onPlan(*planned);
    return 0;
}

std::size_t convertSoundFontBanks(JobUi& ui, std::span<const std::string> bankPaths, const SoundFontOptions& options,
                                  const FileWrittenHandler& onFileWritten) {
    SoundFontConverter converter(ui, options, onFileWritten);
    converter.readsBanks(bankPaths);
    std::size_t refused = 0;
    for (std::size_t i = 0; i < bankPaths.size(); ++i) {
        // The bank that was stopped is already in refused through its 1. With five banks and a
        // stop in the third, i is 3 here and the result 1 + 5 - 3 = 3.
        if (converter.stopped()) return refused + bankPaths.size() - i;
        refused += static_cast<std::size_t>(converter.convertBank(bankPaths[i], i + 1, bankPaths.size()));
    }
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
