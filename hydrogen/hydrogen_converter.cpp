/*
 * Turns drum kits on disk into planned or written sampler programs and waves, one kit after
 * another. The two free functions at the end each build one converter, register every kit's files
 * as inputs, then take the kits in list order and add up the refusals. Converting and dry-running
 * share the private plan step, which reads the kit, plans it, looks at its sounds and claims its
 * output paths, so both refuse for the same causes up to that point. Only converting goes on to
 * make the folder and write. The shared state is the record of inputs and outputs, which is why
 * the inputs must be registered before the first kit is planned.
 */
#include <filesystem>

#include "files/messages.h"
#include "files/path_text.h"
#include "hydrogen/hydrogen_conversion.h"

namespace tembrola {
namespace {

namespace fs = std::filesystem;

// The kit's file, as messages name the kit.
std::string kitFileOf(const std::string& kitFolder) { return fromFsPath(toFsPath(kitFolder) / toFsPath(kHydrogenKitFile)); }

}  // namespace

// The converter keeps a reference to ui, which must outlive it; the options and the handler are
// its own.
HydrogenConverter::HydrogenConverter(JobUi& ui, HydrogenOptions options, FileWrittenHandler onFileWritten)
    : ui_(ui), options_(std::move(options)), onFileWritten_(std::move(onFileWritten)) {}

// Call this once with the whole list before any kit is converted or planned: a sound of the last
// kit must already be known as an input when the first kit claims its outputs.
void HydrogenConverter::readsKits(std::span<const std::string> kitFolders) {
    for (const std::string& kitFolder : kitFolders) {
        outputs_.addInput(toFsPath(kitFolder));
        outputs_.addInput(toFsPath(kitFileOf(kitFolder)));
        // A kit that cannot be read is refused when its turn comes; its sounds are unknown till then.
        const HydrogenKitRead read = readHydrogenKit(toFsPath(kitFolder));
        // The failure is not shown here, since plan() reads the kit again and shows it then; the
        // folder and its XML file stay registered.
        if (!read.kit) continue;
        for (const HydrogenInstrument& instrument : read.kit->instruments) {
            for (const HydrogenLayer& layer : instrument.layers) outputs_.addInput(layer.sound);
        }
    }
}

// The kit read and planned, its sounds looked at and every output claimed; nullopt after the
// message that refuses it.
std::optional<HydrogenKitPlan> HydrogenConverter::plan(const std::string& kitFolder) {
    // Every refusal in this method leaves through here, so the caller gets nullopt with the
    // message already shown and needs to show none itself.
    const auto refuse = [this](const std::string& message) -> std::optional<HydrogenKitPlan> {
        ui_.showMessage(message);
        return std::nullopt;
    };
    const HydrogenKitRead read = readHydrogenKit(toFsPath(kitFolder));
    if (!read.kit) return refuse(read.failure);
    const HydrogenKit& kit = *read.kit;
    const std::string folder = hydrogenOutputFolder(kit, options_.outputFolder);
    // A text returned here is the reason for refusal, and no text means that the folder may be
    // used.
    if (const std::optional<std::string> taken = outputs_.takeFolder(kitFolder, folder)) return refuse(*taken);

    HydrogenKitPlan plan = planHydrogenKit(kit, folder, options_);
    plan.kitFolder = kitFolder;
    // A kit that would be an empty folder is refused, with the reports that say which velocities sound.
    if (plan.programs.empty()) {
        std::string message = hydrogenNothingSounds(kitFileOf(kitFolder), options_.velocity);
        for (const std::string& line : plan.reports) message += "\n" + line;
        return refuse(message);
    }
    // Every sound is looked at before anything is written: one that is missing or cannot be
    // decoded refuses the whole kit.
    for (HydrogenWave& wave : plan.waves) {
        // The wave's two indices point into this same kit, so the plan must not be paired with a
        // kit read at another time.
        const HydrogenInstrument& instrument = kit.instruments[wave.instrument];
        const std::string& filename = instrument.layers[wave.layer].filename;
        std::string whyNot;
        bool unopened = false;
        std::optional<SoundSource> sound = lookAtSound(wave.source.path, whyNot, unopened);
        std::error_code error;
        // Missing means both that the sound could not be opened and that nothing is found at its
        // path; a file that exists but fails falls through to the next message with its reason.
        // With the error code, exists returns false instead of throwing, so a failed lookup counts
        // as missing.
        if (!sound && unopened && !fs::exists(wave.source.path, error)) return refuse(hydrogenSoundMissing(kitFileOf(kitFolder), instrument.name, filename));
        if (!sound) return refuse(hydrogenSoundUndecodable(kitFileOf(kitFolder), instrument.name, filename, whyNot));
        wave.source = std::move(*sound);
        // The planner opened no sound, so the rate and channels are known only from here on, and
        // the writer needs both.
        wave.description.rate = wave.source.layout.rate;
        wave.description.channels = wave.source.layout.channels;
    }
    const std::vector<std::string> paths = plannedPaths(plan.waves, plan.programs);
    // Paths are claimed after the last sound has passed, so a kit refused for a sound has claimed
    // none of its files.
    if (const std::optional<std::string> refusal = outputs_.claimAndLook(kitFolder, options_.outputFolder, folder, paths)) return refuse(*refusal);
    return plan;
}

int HydrogenConverter::convertKit(const std::string& kitFolder, std::size_t kit, std::size_t kitCount) {
    ConversionProgress progress;
    // Counted from 1, as the loop in convertHydrogenKits passes i + 1.
    progress.listing = kit;
    progress.listingCount = kitCount;
    ui_.showProgress(progress);
    const std::optional<HydrogenKitPlan> planned = plan(kitFolder);
    if (!planned) return 1;
    // The folder is made only once the plan stands, so a kit refused by plan() leaves no folder
    // from this call.
    if (!makeInstrumentFolder(ui_, kitFolder, options_.outputFolder, planned->outputFolder)) return 1;

    const auto writeKitWave = [](const HydrogenWave& wave) {
        // Frame 0 up to the layout's frame count is the whole sound; the layout is the one plan()
        // filled in.
        writeSoundFrames(toFsPath(wave.path), wave.description, wave.source, 0, wave.source.layout.frames());
    };
    writePlannedFiles(ui_, progress, planned->waves, planned->programs, writeKitWave, onFileWritten_);
    // Reached only when every file was written, since a FileError leaves this method before the
    // reports.
    showReports(ui_, planned->reports);
    return 0;
}

int HydrogenConverter::planKit(const std::string& kitFolder, const HydrogenPlanHandler& onPlan) {
    const std::optional<HydrogenKitPlan> planned = plan(kitFolder);
    if (!planned) return 1;
    onPlan(*planned);
    return 0;
}

std::size_t convertHydrogenKits(JobUi& ui, std::span<const std::string> kitFolders, const HydrogenOptions& options,
                                const FileWrittenHandler& onFileWritten) {
    HydrogenConverter converter(ui, options, onFileWritten);
    converter.readsKits(kitFolders);
    std::size_t refused = 0;
    // Each call gives 0 or 1, so the sum is the number of refused kits. A FileError ends the loop
    // and the later kits are not tried.
    for (std::size_t i = 0; i < kitFolders.size(); ++i) refused += static_cast<std::size_t>(converter.convertKit(kitFolders[i], i + 1, kitFolders.size()));
    return refused;
}

std::size_t planHydrogenKits(JobUi& ui, std::span<const std::string> kitFolders, const HydrogenOptions& options, const HydrogenPlanHandler& onPlan) {
    HydrogenConverter converter(ui, options);
    converter.readsKits(kitFolders);
    std::size_t refused = 0;
    // Each planned kit claims its paths as a converted one would, so a dry run takes account of
    // the kits before it too.
    for (const std::string& kitFolder : kitFolders) refused += static_cast<std::size_t>(converter.planKit(kitFolder, onPlan));
    return refused;
}

}  // namespace tembrola
