#include "awave/awave_converter.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <sstream>
#include <utility>

#include "awave/awave_words.h"
#include "awave/copy_pace.h"
#include "awave/wave_lookup.h"
#include "files/atomic_file.h"
#include "files/input_file.h"
#include "files/new_outputs.h"
#include "files/messages.h"
#include "files/path_text.h"
#include "files/target_check.h"
#include "instrument/instrument_plan.h"
#include "programfile/program_builder.h"
#include "programfile/shared_names.h"
#include "wave/unity_note.h"
#include "wave/wave_file.h"

namespace tembrola {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kWaveExtension = ".wav";
constexpr std::string_view kProgramExtension = ".s3p";
// A listing named without an extension gets this after its name, so that its folder is not itself.
constexpr std::string_view kFolderSuffix = "_files";
constexpr std::string_view kListingNoun = "listing";  // one listing, as the progress counts them

// The sample-name prefix ends at the first of these.
constexpr std::string_view kPrefixEnds = "\\/";
// Eight characters, two digits for the layer and two for the entry fill the 12 characters of a
// sample name.
constexpr std::size_t kPrefixLength = 8;

// A range wholly outside the program's keys is kept (its bounds cut past each other), and a root
// key may lie above them.
constexpr std::uint8_t kHighestRoot = 126;

// A copy is no more readable than its wave. Windows: the copy inherits its folder's permissions.
std::optional<fs::perms> permissionsOf(const WaveFile& wave) {
#ifdef _WIN32
    (void)wave;
    return std::nullopt;
#else
    struct stat status {};
    // Asks the open descriptor rather than the path, so the answer belongs to the very file being
    // copied even if the name has since been given to another.
    if (::fstat(wave.descriptor(), &status) != 0) return std::nullopt;
    return static_cast<fs::perms>(status.st_mode);
#endif
}

// The user's view through which the listing's reader speaks: its messages name the listing first.
class ListingUi final : public JobUi {
public:
    ListingUi(JobUi& ui, std::string_view listing) : ui_(ui), listing_(listing) {}
    void showMessage(std::string_view text) override { ui_.showMessage(awaveListingSays(listing_, text)); }
    bool askYesNo(std::string_view question) override { return ui_.askYesNo(question); }
    void drainMessages() override { ui_.drainMessages(); }
    bool cancelRequested() override { return ui_.cancelRequested(); }
    std::optional<std::string> chooseFolder(std::string_view title, std::string_view initial) override { return ui_.chooseFolder(title, initial); }
    std::optional<std::vector<std::string>> chooseFiles(std::string_view filter) override { return ui_.chooseFiles(filter); }
    void showDone() override { ui_.showDone(); }
    void showProgress(const ConversionProgress& progress) override { ui_.showProgress(progress); }

private:
    JobUi& ui_;
    std::string_view listing_;
};

}  // namespace

// The places of a listing's outputs, made of its folder and its file name. For /snd/piano.txt:
// the output folder /snd/piano, holding the program files piano.s3p or piano_0.s3p, piano_1.s3p ...
// The output folder is always a new name inside the listing's folder: a listing named without an
// extension (/snd/piano) gets /snd/piano_files, and one whose name before its extension is empty or
// only dots (".txt", "...txt") has no places at all.
struct AwaveConverter::Places {
    std::string listing;
    std::string listingFolder;  // empty for a bare file name
    std::string outputFolder;
    std::string base;  // of the program files

    // Works on the path text alone and touches no file. nullopt means that no folder name can be
    // formed, which planListing reports as a failure of the listing.
    static std::optional<Places> of(const std::string& listingPath) {
        const fs::path listing = toFsPath(listingPath);
        const std::string name = fromFsPath(listing.filename());
        // Only the last dot counts: "a.b.txt" gives the base "a.b". Without a dot, npos makes
        // substr below take the whole name.
        const std::size_t dot = name.rfind('.');
        const std::string base = name.substr(0, dot);
        // Covers the empty base as well, since a search in an empty text finds nothing. A folder
        // named "." or ".." would lead out of the new folder.
        if (base.find_first_not_of('.') == std::string::npos) return std::nullopt;
        const std::string folderName = dot == std::string::npos ? base + std::string(kFolderSuffix) : base;
        return Places{listingPath, fromFsPath(listing.parent_path()), fromFsPath(listing.parent_path() / toFsPath(folderName)), base};
    }

    std::string copyPath(const std::string& sampleName) const { return inOutputFolder(sampleName + std::string(kWaveExtension)); }
    std::string programPath(const std::string& suffix) const { return inOutputFolder(base + suffix + std::string(kProgramExtension)); }

private:
    std::string inOutputFolder(const std::string& name) const { return fromFsPath(toFsPath(outputFolder) / toFsPath(name)); }
};

// Builds a name that is unique within its listing while layer and entry stay below 100: layer 2,
// entry 7 end the name in "0207". Both count from 0. A number of 100 or more keeps all its digits
// and makes the name longer.
std::string awaveSampleName(std::string_view instrumentName, std::size_t layer, std::size_t entry) {
    const std::string letters = samplerLetters(instrumentName);
    // Without a separator find_first_of gives npos, which min turns into the full length.
    std::string prefix = sanitizeName(std::string_view(letters).substr(0, std::min(letters.find_first_of(kPrefixEnds), letters.size())));
    // Cut after sanitizeName, so that the limit holds for the letters really used.
    if (prefix.size() > kPrefixLength) prefix.resize(kPrefixLength);
    const auto twoDigits = [](std::size_t number) {
        std::string text = std::to_string(number);
        return text.size() < 2 ? "0" + text : text;
    };
    return prefix + twoDigits(layer) + twoDigits(entry);
}

AwaveConverter::AwaveConverter(JobUi& ui, FileWrittenHandler onFileWritten)
    : ui_(ui), onFileWritten_(std::move(onFileWritten)) {}

void AwaveConverter::written(const std::string& path) {
    if (onFileWritten_) onFileWritten_(path);
}

// Takes the listings of the whole batch at once: the outputs of the first are then checked against
// the last one too.
void AwaveConverter::readsListings(std::span<const std::string> listingPaths) {
    for (const std::string& listingPath : listingPaths) files_.addInput(toFsPath(listingPath));
}

bool AwaveConverter::claimOutput(const std::string& path, const Places& places, AwaveListingPlan& plan) {
    if (const std::optional<Refusal> refusal = files_.claimOutput(toFsPath(path), places.listing)) {
        plan.fails = true;
        plan.failure = awaveListingSays(places.listing, failedOn(kCannotWrite, path, refusal->text));
        return false;
    }
    if (const std::optional<Refusal> refusal = targetRefusal(toFsPath(path), TargetNaming::derived, TargetFolder::madeByTheJob)) {
        plan.unwritable = FileError(toFsPath(path), *refusal);
        return false;
    }
    return true;
}

// Nothing of a listing is written before every failure its plan can see is ruled out: a plan that
// fails, or that meets a file or folder it cannot write, writes nothing at all.
AwaveListingPlan AwaveConverter::planListing(const std::string& listingPath) {
    AwaveListingPlan plan = planListingFiles(listingPath);
    if (plan.fails || plan.unwritable) {
        plan.layers.clear();
        plan.outputFolder.clear();
    }
    return plan;
}

AwaveListingPlan AwaveConverter::planListingFiles(const std::string& listingPath) {
    AwaveListingPlan plan;
    const auto failed = [&plan](std::string failure) {
        plan.fails = true;
        plan.failure = std::move(failure);
        return plan;
    };
    const std::optional<Places> places = Places::of(listingPath);
    if (!places) return failed(listingWithoutStem(listingPath));
    const InputBytes listingBytes = readRegularFile(toFsPath(listingPath));
    if (!listingBytes.failure.empty()) return failed(failedOn(kCannotRead, listingPath, listingBytes.failure));
    if (const std::optional<Refusal> earlier = outputFolders_.refusal(toFsPath(places->outputFolder))) {
        return failed(listingFolderTaken(listingPath, places->outputFolder, earlier->text));
    }
    outputFolders_.add(toFsPath(places->outputFolder), folderAlreadyTakenBy(listingPath));

    plan.outputFolder = places->outputFolder;
    if (const std::optional<Refusal> refusal = outputFolderRefusal(toFsPath(plan.outputFolder))) {
        plan.unwritable = FileError(toFsPath(plan.outputFolder), *refusal, kCannotMakeFolder);
        plan.outputFolder.clear();
    }
    ui_.drainMessages();
    std::istringstream text(std::string(listingBytes.bytes.begin(), listingBytes.bytes.end()));  // CR LF is handled by the reader
    ListingUi listingUi(ui_, listingPath);
    const std::optional<AwaveInstrument> instrument = readAwaveText(text, listingUi);
    if (!instrument) {
        plan.fails = true;
        return plan;
    }
    ui_.drainMessages();
    if (plan.unwritable) return plan;  // nothing goes where the folder cannot be
    listingWaves_ = findListingWaves(places->listingFolder, *instrument);
    // Every wave the listing reads, before any copy is planned: no copy may replace one of them.
    for (const auto& [name, wavePath] : listingWaves_.paths) {
        if (wavePath) files_.addInput(*wavePath);
    }
    walks_.clear();

    for (const AwaveLayer& layer : instrument->layers) plan.waveCount += layer.waveformCount();
    for (std::size_t k = 0; k < instrument->layers.size(); ++k) {
        if (!planLayer(*instrument, k, *places, plan)) break;
    }
    return plan;
}

bool AwaveConverter::planLayer(const AwaveInstrument& instrument, std::size_t k, const Places& places, AwaveListingPlan& plan) {
    const std::size_t layerCount = instrument.layers.size();
    const AwaveLayer& layer = instrument.layers[k];
    AwaveLayerPlan& layerPlan = plan.layers.emplace_back();

    ProgramBuilder program(withLayerNumber(samplerShownName(asciiUpper(samplerLetters(instrument.instrumentName))), k, layerCount));
    std::vector<std::uint8_t> rootKeys;
    for (std::size_t l = 0; l < layer.waveformCount(); ++l) {
        const AwaveWaveform& waveform = layer.waveforms[l];
        const std::string sampleName = awaveSampleName(instrument.instrumentName, k, l);
        program.addKeygroup(sampleName, std::max(waveform.rangeLow, kLowestProgramKey), std::min(waveform.rangeHigh, kHighestProgramKey));
        rootKeys.push_back(std::min(waveform.rootKey, kHighestRoot));

        // The wave is looked at now, as far as reading tells; a fault here stops the conversion
        // after the files planned before it.
        const std::string shownName = shownWaveName(waveform.waveName);
        const std::optional<fs::path>& wavePath = listingWaves_.paths.at(waveform.waveName);
        if (wavePath && asciiUpper(fromFsPath(wavePath->extension())) != asciiUpper(kWaveExtension)) {
            // A sound found instead of the wave: decoded into the copy.
            const std::string soundPath = fromFsPath(*wavePath);
            std::string whyNot;
            const std::optional<SoundFormat> format = readSoundFormat(*wavePath, whyNot);
            const std::optional<Refusal> refusal = format ? decodeRefusal(*format) : std::nullopt;
            if (!format || refusal) {
                plan.fails = true;
                plan.failure = awaveListingSays(places.listing, format ? failedOn(kCannotDecode, soundPath, refusal->text) : failedOn(kCannotRead, soundPath, whyNot));
                return false;
            }
            std::string copyPath = places.copyPath(sampleName);
            if (!claimOutput(copyPath, places, plan)) return false;
            layerPlan.decodes.push_back({soundPath, std::move(copyPath), format->name, rootKeys.back()});
            layerPlan.decodedNames.push_back(waveform.waveName);
            continue;
        }
        std::string whyNot;
        std::optional<WaveFile> wave = wavePath ? WaveFile::open(*wavePath, &whyNot) : std::nullopt;
        const std::optional<UnityNotePlan> walked = wave ? planUnityNote(*wave) : std::nullopt;
        if (!walked || walked->copyTooLarge) {
            plan.fails = true;
            if (const auto unread = listingWaves_.unread.find(waveform.waveName); unread != listingWaves_.unread.end()) {
                plan.failure = awaveListingSays(places.listing, unread->second);  // not "Can't find": the search could not look
                return false;
            }
            plan.failure = awaveListingSays(places.listing, !wave ? unopenedWave(shownName, whyNot) : walked ? waveTooLargeForCopy(shownName) : corruptWave(shownName));
            return false;
        }
        if (const std::optional<WaveStamp> stamp = wave->stamp()) walks_.insert_or_assign(fromFsPath(*wavePath), std::pair(*stamp, *walked));
        std::string copyPath = places.copyPath(sampleName);
        if (!claimOutput(copyPath, places, plan)) return false;  // never a copy over its own wave, nor over another input
        layerPlan.copies.push_back({fromFsPath(*wavePath), std::move(copyPath), rootKeys.back()});
        layerPlan.waveNames.push_back(waveform.waveName);
    }

    std::string programPath = places.programPath(layerFileSuffix(k, layerCount));
    if (!claimOutput(programPath, places, plan)) return false;
    layerPlan.program = PlannedProgram{std::move(programPath), program.assemble(), std::move(rootKeys)};
    return true;
}

// Window events are drained first so that a cancel still waiting among them is seen. Once true the
// answer stays true, whatever cancelRequested says later.
bool AwaveConverter::stopAsked() {
    ui_.drainMessages();
    stopped_ = stopped_ || ui_.cancelRequested();
    return stopped_;
}

bool AwaveConverter::writeListing(const AwaveListingPlan& plan, ConversionProgress progress) {
    if (plan.unwritable) throw *plan.unwritable;
    if (plan.fails) return true;  // nothing is written; endListing says why
    makeOutputFolder(toFsPath(plan.outputFolder));
    for (const AwaveLayerPlan& layer : plan.layers) {
        for (std::size_t i = 0; i < layer.copies.size(); ++i) {
            ++progress.wave;
            progress.step = ConversionStep::copyingWave;
            progress.item = layer.waveNames[i];
            ui_.showProgress(progress);
            if (!copyWave(layer.copies[i], layer.waveNames[i]) || stopAsked()) return false;
        }
        for (std::size_t i = 0; i < layer.decodes.size(); ++i) {
            ++progress.wave;
            progress.step = ConversionStep::copyingWave;
            progress.item = layer.decodedNames[i];
            ui_.showProgress(progress);
            if (!decodeWave(layer.decodes[i]) || stopAsked()) return false;
        }
        if (!layer.program) break;
        progress.step = ConversionStep::writingProgram;
        progress.item = layer.program->path;
        ui_.showProgress(progress);
        writeProgramFile(toFsPath(layer.program->path), layer.program->image);
        programsWritten_.push_back(layer.program->path);
        written(layer.program->path);
    }
    return true;
}

// Writing finds what planning could not: a wave gone or changed since it was looked at.
std::optional<UnityNotePlan> AwaveConverter::walk(const std::string& wavePath, WaveSource& wave, const std::optional<WaveStamp>& stamp) {
    // The planned walk is used again only when the wave has a stamp now and it equals the one
    // stored. Otherwise the offsets could belong to older contents, so the wave is walked again.
    const auto walked = walks_.find(wavePath);
    if (stamp && walked != walks_.end() && walked->second.first == *stamp) return walked->second.second;
    return planUnityNote(wave);
}

bool AwaveConverter::copyWave(const PlannedCopy& planned, const std::string& waveName) {
    const std::string shownName = shownWaveName(waveName);
    std::string whyNot;
    std::optional<WaveFile> wave = WaveFile::open(toFsPath(planned.source), &whyNot);
    if (!wave) {
        ui_.showMessage(awaveListingSays(listing_, unopenedWave(shownName, whyNot)));
        return false;
    }
    const std::optional<UnityNotePlan> plan = walk(planned.source, *wave, wave->stamp());
    if (!plan || plan->copyTooLarge) {
        ui_.showMessage(awaveListingSays(listing_, plan ? waveTooLargeForCopy(shownName) : corruptWave(shownName)));
        return false;
    }
    if (copyBuffer_.empty()) copyBuffer_.resize(kWaveCopyBlockSize);
    AtomicFileWriter copy(toFsPath(planned.path), WriteOptions::copyOf(permissionsOf(*wave)));
    CopyPace pace(ui_);
    const auto sink = [&copy, &pace](std::span<const std::uint8_t> bytes) {
        copy.write(bytes);
        pace.copied(bytes.size());
    };
    bool copied = false;
    try {
        copied = copyWithUnityNote(*wave, *plan, planned.rootKey.value_or(0), sink, copyBuffer_, pace.paced(wave->directCopyTo(copy.descriptor())));
    } catch (const CopyStopped&) {
        stopped_ = true;  // the unfinished copy goes with the writer
        return false;
    }
    if (!copied) {
        // The wave changed under the copy; the unfinished copy goes with the writer.
        ui_.showMessage(awaveListingSays(listing_, corruptWave(shownName)));
        return false;
    }
    copy.commit();
    written(planned.path);
    return true;
}

// A sound that cannot be decoded fails its listing, as a corrupt wave does; a copy that cannot be
// written ends the command.
bool AwaveConverter::decodeWave(const PlannedDecode& planned) {
    try {
        writeDecodedWave(toFsPath(planned.source), toFsPath(planned.path), planned.rootKey);
    } catch (const FileError& error) {
        if (error.path() != toFsPath(planned.source)) throw;
        ui_.showMessage(awaveListingSays(listing_, error.what()));
        return false;
    }
    written(planned.path);
    return true;
}

bool AwaveConverter::endListing(const AwaveListingPlan& plan) {
    if (!plan.failure.empty()) ui_.showMessage(plan.failure);
    return !plan.fails;
}

bool AwaveConverter::convertAwaveFile(const std::string& listingPath, std::size_t listing, std::size_t listingCount) {
    ConversionProgress progress{kListingNoun, listing, listingCount, 0, 0, ConversionStep::readingInput, {}};
    ui_.showProgress(progress);
    listing_ = listingPath;
    const AwaveListingPlan plan = planListing(listingPath);
    progress.waveCount = plan.waveCount;
    if (stopAsked()) return false;
    // A listing that fails while it is written (a sound that stops decoding, a wave changed under
    // its copy, a full disk) takes away what it made; a stop the user asks for keeps it.
    std::vector<std::string> paths;
    for (const AwaveLayerPlan& layer : plan.layers) {
        for (const PlannedCopy& copy : layer.copies) paths.push_back(copy.path);
        for (const PlannedDecode& decode : layer.decodes) paths.push_back(decode.path);
        if (layer.program) paths.push_back(layer.program->path);
    }
    const NewOutputs made(std::span(&plan.outputFolder, 1), paths);
    try {
        if (!writeListing(plan, progress)) {
            if (!stopped_) made.undo();
            return false;
        }
    } catch (...) {
        made.undo();
        throw;
    }
    return endListing(plan);
}

bool AwaveConverter::planAwaveFile(const std::string& listingPath, const ListingPlanHandler& onPlan) {
    const AwaveListingPlan plan = planListing(listingPath);
    onPlan(plan);
    if (plan.unwritable) throw *plan.unwritable;
    return endListing(plan);
}

namespace {

struct ListingsOutcome {
    std::vector<std::string> converted, failed, notConverted;  // notConverted: stopped or never started
    bool stopped = false;
    std::vector<std::string> programs;  // written
};

ListingsOutcome convertEach(JobUi& ui, std::span<const std::string> listingPaths, const FileWrittenHandler& onFileWritten) {
    AwaveConverter converter(ui, onFileWritten);
    converter.readsListings(listingPaths);
    ListingsOutcome outcome;
    for (std::size_t i = 0; i < listingPaths.size(); ++i) {
        if (outcome.stopped) {
            outcome.notConverted.push_back(listingPaths[i]);
            continue;
        }
        const bool converted = converter.convertAwaveFile(listingPaths[i], i + 1, listingPaths.size());
        outcome.stopped = converter.stopped();
        (outcome.stopped ? outcome.notConverted : converted ? outcome.converted : outcome.failed).push_back(listingPaths[i]);
    }
    outcome.programs = converter.programsWritten();
    if (outcome.stopped) {
        ui.showReport({std::string(kConversionStopped), awaveListingsText(outcome.converted, outcome.failed, outcome.notConverted), {}, false,
                       outcome.programs});
    }
    return outcome;
}

}  // namespace

// Zero means that all listings were converted; those that a stop left over count as well.
std::size_t convertAwaveListings(JobUi& ui, std::span<const std::string> listingPaths, const FileWrittenHandler& onFileWritten) {
    const ListingsOutcome outcome = convertEach(ui, listingPaths, onFileWritten);
    return outcome.failed.size() + outcome.notConverted.size();
}

void runAwaveListings(JobUi& ui, std::span<const std::string> listingPaths) {
    const ListingsOutcome outcome = convertEach(ui, listingPaths, {});
    if (outcome.stopped) return;
    if (outcome.failed.empty()) {
        ui.showDone();
    } else if (listingPaths.size() > 1) {
        ui.showReport({awaveConvertedHeading(outcome.converted.size(), listingPaths.size()), awaveListingsText(outcome.converted, outcome.failed, {}), {},
                       false, outcome.programs});
    }
}

std::size_t planAwaveListings(JobUi& ui, std::span<const std::string> listingPaths, const ListingPlanHandler& onPlan) {
    AwaveConverter converter(ui);
    converter.readsListings(listingPaths);
    std::size_t failed = 0;
    for (const std::string& listingPath : listingPaths) {
        if (!converter.planAwaveFile(listingPath, onPlan)) ++failed;
    }
    return failed;
}

void runAwaveConversion(JobUi& ui) {
    const std::optional<std::vector<std::string>> listings = ui.chooseFiles(kAwaveFileFilter);
    // The user closed the choice without an answer: nothing is converted and no caption is shown.
    if (!listings) return;
    runAwaveListings(ui, *listings);
}

}  // namespace tembrola
