#include "automakit/automakit.h"

#include <algorithm>
#include <system_error>

#include "automakit/kit_words.h"
#include "files/file_copy.h"
#include "files/file_error.h"
#include "files/folder_listing.h"
#include "files/input_file.h"
#include "files/new_outputs.h"
#include "files/output_record.h"
#include "files/path_text.h"
#include "files/target_check.h"
#include "programfile/program_builder.h"

namespace tembrola {
namespace {

constexpr std::string_view kProgramExtension = ".s3p";
constexpr std::string_view kFallbackKitName = "automakit";
// Without its separators "C:\" leaves two characters and "/" leaves none, so neither gives a
// folder name. A relative folder with a two-letter name falls back as well.
constexpr std::size_t kShortestNamedFolder = 3;  // shorter folder texts give kFallbackKitName

// Bytes that AutomaKit sets beyond the keygroup defaults.
constexpr std::size_t kKitFlagParameters[] = {132, 133, 134, 135};
constexpr std::uint8_t kKitFlagValue = 1;
constexpr std::uint8_t kKitZoneByte19Value = 3;
constexpr int kZoneCount = 4;

std::string uniqueCopiesOffer(const KitNaming& naming, std::span<const SharedName> shared) {
    return uniqueCopiesQuestion(sharedNamesText(kSharedSampleNamesWarning, shared), naming.copyFolder);
}

// Folders, FIFOs and broken links count as sounds of a kit, but have nothing to copy.
std::vector<std::string> entriesThatCannotBeCopied(const KitNaming& naming, std::span<const std::string> entries) {
    std::vector<std::string> refused;
    for (const std::string& entry : entries) {
        std::error_code error;
        // is_regular_file follows links, so a link to a regular file passes. With an error_code it
        // answers false instead of throwing, which refuses an entry that cannot be looked at.
        if (!std::filesystem::is_regular_file(toFsPath(naming.folder + kPathSeparator + entry), error)) refused.push_back(entry);
    }
    return refused;
}

// Throws the FileError that writing the plan would meet first, as far as a look shows it: the folder
// of copies, then each copy's sound and place, then the program.
void refuseWhatCannotBeWritten(const KitPlan& plan) {
    const TargetFolder folder = plan.copyFolder.empty() ? TargetFolder::existing : TargetFolder::madeByTheJob;
    if (!plan.copyFolder.empty()) {
        if (std::optional<Refusal> refusal = outputFolderRefusal(toFsPath(plan.copyFolder))) {
            throw FileError(toFsPath(plan.copyFolder), std::move(*refusal), kCannotMakeFolder);
        }
    }
    for (const PlannedCopy& copy : plan.copies) {
        std::optional<Refusal> refusal = copySourceRefusal(toFsPath(copy.source));
        if (!refusal) refusal = targetRefusal(toFsPath(copy.path), TargetNaming::derived, folder);
        if (refusal) throw FileError(toFsPath(copy.path), std::move(*refusal));
    }
    for (const PlannedDecode& decode : plan.decodes) {
        if (std::optional<Refusal> refusal = targetRefusal(toFsPath(decode.path), TargetNaming::derived, folder)) {
            throw FileError(toFsPath(decode.path), std::move(*refusal));
        }
    }
    if (std::optional<Refusal> refusal = targetRefusal(toFsPath(plan.program.path), TargetNaming::derived, folder)) {
        throw FileError(toFsPath(plan.program.path), std::move(*refusal));
    }
}

// The files a kit run writes, in their order.
std::vector<std::string> plannedPaths(const KitPlan& plan) {
    std::vector<std::string> paths;
    for (const PlannedCopy& copy : plan.copies) paths.push_back(copy.path);
    for (const PlannedDecode& decode : plan.decodes) paths.push_back(decode.path);
    paths.push_back(plan.program.path);
    return paths;
}

// Each sound's format, when some sound of the kit is not a 16-bit PCM WAV file and the kit is made
// of decoded waves; empty when every sound is a 16-bit wave, and the kit is made as it stands.
std::vector<SoundFormat> formatsToDecode(const KitNaming& naming, std::span<const std::string> entries) {
    std::vector<SoundFormat> formats;
    for (const std::string& entry : entries) {
        const std::string path = naming.folder + kPathSeparator + entry;
        std::string whyNot;
        std::optional<SoundFormat> format = readSoundFormat(toFsPath(path), whyNot);
        if (!format) throw FileError(toFsPath(path), whyNot, kCannotRead);
        if (std::optional<Refusal> refusal = decodeRefusal(*format); refusal && !format->pcm16Wave) {
            throw FileError(toFsPath(path), std::move(*refusal), kCannotDecode);
        }
        formats.push_back(std::move(*format));
    }
    if (std::all_of(formats.begin(), formats.end(), [](const SoundFormat& format) { return format.pcm16Wave; })) formats.clear();
    return formats;
}

// The kit of decoded waves: each sound under its sample name (made unique: they are file names now)
// in the converted folder, 16-bit waves copied.
KitPlan planConvertedKit(const KitFolder& kit) {
    const KitNaming& naming = kit.naming;
    const std::vector<std::string> sampleNames = uniqueSampleNames(kit.sampleNames);
    const std::vector<SoundFormat>& formats = kit.formats;
    KitPlan plan;
    plan.kitFolder = naming.folder;
    plan.copyFolder = naming.convertedFolder;
    for (std::size_t i = 0; i < kit.entries.size(); ++i) {
        std::string source = naming.folder + kPathSeparator + kit.entries[i];
        std::string path = naming.convertedFolder + kPathSeparator + copyFileName(sampleNames[i]);
        if (formats[i].pcm16Wave) {
            plan.copies.push_back({std::move(source), std::move(path), std::nullopt});
        } else {
            plan.decodes.push_back({std::move(source), std::move(path), formats[i].name, std::nullopt});
        }
    }
    plan.program.path = naming.convertedFolder + kPathSeparator + naming.kitName + std::string(kProgramExtension);
    plan.program.image = buildKitImage(naming.programName, sampleNames);
    return plan;
}

// Whether the sound at path would be decoded into a wave of a converted kit. A .wav file that cannot
// be read is not: the kit of .wav files takes it by name, and the converted kit tells why it cannot.
bool needsDecoding(const std::string& path) {
    if (!hasWavExtension(path)) return true;
    std::string whyNot;
    const std::optional<SoundFormat> format = readSoundFormat(toFsPath(path), whyNot);
    return format && !format->pcm16Wave;
}

// The question of KitSounds::ask, on the sounds a converted kit would take.
KitSounds askWhichSounds(JobUi& ui, std::string_view folder) {
    const KitNaming naming = kitNaming(folder);
    std::vector<std::string> toDecode;
    // The loop binds to a member of the returned KitEntries, which keeps that temporary alive
    // until the loop ends. A missing or unreadable folder gives no names, hence no question;
    // planAutomaKit lists it again and reports the problem.
    for (const std::string& entry : findKitEntries(toFsPath(folder), KitSounds::convert).names) {
        if (needsDecoding(naming.folder + kPathSeparator + entry)) toDecode.push_back(entry);
    }
    if (toDecode.empty()) return KitSounds::wavFiles;
    return ui.askYesNo(decodeKitSoundsQuestion(folder, toDecode, naming.convertedFolder)) ? KitSounds::convert : KitSounds::wavFiles;
}

}  // namespace

bool isWavName(std::string_view name) { return hasWavExtension(name); }

void sortKitEntries(std::vector<std::string>& names) {
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(names.size());
    // std::move is only a cast here: the name is emptied inside the pair's constructor, after
    // asciiUpper has read it, whichever argument is evaluated first.
    for (std::string& name : names) keyed.emplace_back(asciiUpper(name), std::move(name));
    // std::string compares its bytes as unsigned char, so this is a plain byte-by-byte order.
    std::sort(keyed.begin(), keyed.end());
    // The upper-case key decides first and the original name breaks ties, so the directory's own
    // order has no influence: "A.wav" comes before "a.wav". Digits are compared as characters,
    // which puts "Tom10.wav" before "Tom2.wav" and gives it the lower key.
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = std::move(keyed[i].second);
}

KitEntries findKitEntries(const std::filesystem::path& folder, KitSounds sounds) {
    KitEntries entries;
    FolderListing listing = folderEntryNames(folder);
    if (!listing.failure.empty()) return {{}, false, std::move(listing.failure), {}};  // a part of a folder is not its kit
    for (std::string& name : listing.names) {
        if (isWavName(name) || (sounds == KitSounds::convert && isSoundName(name))) {
            entries.names.push_back(std::move(name));
        } else if (isSoundName(name)) {
            entries.leftOut.push_back(std::move(name));
        }
    }
    sortKitEntries(entries.names);
    sortKitEntries(entries.leftOut);
    if (entries.names.size() > kMaxKitSounds) {
        entries.names.resize(kMaxKitSounds);
        entries.tooMany = true;
    }
    return entries;
}

KitNaming kitNaming(std::string_view folder) {
#ifdef _WIN32
    const std::string whole = resolvedDriveRelative(folder);  // "C:Drums" is the folder Drums of drive C's current folder
    std::string_view folderPart = whole;
#else
    std::string_view folderPart = folder;
#endif
    while (!folderPart.empty() && isPathSeparator(folderPart.back())) folderPart.remove_suffix(1);

    KitNaming naming;
    if (folderPart.size() < kShortestNamedFolder) {
        naming.kitName = kFallbackKitName;
    } else {
        const std::size_t separator = lastSeparator(folderPart);
        naming.kitName = folderPart.substr(separator == std::string_view::npos ? 0 : separator + 1);
        if (naming.kitName == "." || naming.kitName == "..") {
            // Only the system knows which folder this is: ".." after a link is the link's target's parent.
            std::error_code error;
            const std::string resolved = fromFsPath(std::filesystem::canonical(toFsPath(folderPart), error).filename());
            if (!error) naming.kitName = resolved.empty() ? std::string(kFallbackKitName) : resolved;  // the root has no name
        }
    }
    naming.folder = folderPart;
    naming.outputPath = naming.folder + kPathSeparator + naming.kitName + std::string(kProgramExtension);
    naming.programName = asciiUpper(samplerLetters(naming.kitName));
    naming.programName.resize(kSamplerNameLength, ' ');
    naming.copyFolder = naming.folder + kPathSeparator + naming.kitName + kUniqueCopiesSuffix;
    naming.convertedFolder = naming.folder + kPathSeparator + naming.kitName + kConvertedSoundsSuffix;
    return naming;
}

std::vector<std::uint8_t> buildKitImage(std::string_view programName, std::span<const std::string> sampleNames) {
    ProgramBuilder program(programName);
    for (const std::string& sampleName : sampleNames) {
        const auto key = static_cast<std::uint8_t>(kFirstKitKey + program.keygroupCount());
        KeygroupBlock& keygroup = program.addKeygroup(sampleName, key, key);
        for (std::size_t parameter : kKitFlagParameters) setParameter(keygroup, parameter, kKitFlagValue);
        for (int zone = 1; zone <= kZoneCount; ++zone) setParameter(keygroup, zoneParameter(zone, kZoneByte19), kKitZoneByte19Value);
    }
    return program.assemble();
}

std::optional<KitFolder> readKitFolder(JobUi& ui, std::string_view folder, KitSounds sounds, std::string_view leftOutHint) {
    if (folder.empty()) return std::nullopt;
    const KitEntries entries = findKitEntries(toFsPath(folder), sounds);
    if (!entries.failure.empty()) {
        ui.showMessage(failedOn(kCannotRead, folder, entries.failure));
        return std::nullopt;
    }
    if (!entries.leftOut.empty()) ui.showMessage(soundsLeftOutOfKit(folder, entries.leftOut, leftOutHint));
    if (entries.names.empty()) {
        ui.showMessage(noWavFilesIn(folder));
        return std::nullopt;
    }
    if (entries.tooMany) ui.showMessage(tooManyWavsIn(folder));

    KitFolder kit;
    kit.naming = kitNaming(folder);
    kit.entries = entries.names;
    std::vector<NamedItem> named;
    for (const std::string& name : kit.entries) {
        kit.sampleNames.push_back(sampleNameFromPath(name));
        named.push_back({kit.sampleNames.back(), name});
    }
    if (sounds == KitSounds::convert) kit.formats = formatsToDecode(kit.naming, kit.entries);
    if (kit.formats.empty()) kit.sharedNames = findSharedNames(named);
    return kit;
}

std::optional<KitPlan> planAutomaKit(JobUi& ui, const KitFolder& kit, bool uniqueCopies) {
    if (!kit.formats.empty()) {
        KitPlan converted = planConvertedKit(kit);
        refuseWhatCannotBeWritten(converted);
        ui.drainMessages();
        return converted;
    }
    const KitNaming& naming = kit.naming;
    std::vector<std::string> sampleNames = kit.sampleNames;
    KitPlan plan;
    plan.sharedNames = kit.sharedNames;
    plan.program.path = naming.outputPath;
    if (!plan.sharedNames.empty() && uniqueCopies) {
        if (const std::vector<std::string> refused = entriesThatCannotBeCopied(naming, kit.entries); !refused.empty()) {
            std::string message(kUncopyableEntries);
            for (const std::string& entry : refused) message += "\n  " + entry;
            ui.showMessage(message);
            return std::nullopt;
        }
        sampleNames = uniqueSampleNames(sampleNames);
        plan.kitFolder = naming.folder;
        plan.copyFolder = naming.copyFolder;
        for (std::size_t i = 0; i < sampleNames.size(); ++i) {
            plan.copies.push_back({naming.folder + kPathSeparator + kit.entries[i],
                                   naming.copyFolder + kPathSeparator + copyFileName(sampleNames[i]), std::nullopt});
        }
        plan.program.path = naming.copyFolder + kPathSeparator + naming.kitName + std::string(kProgramExtension);
        plan.sharedNames.clear();
    }
    plan.program.image = buildKitImage(naming.programName, sampleNames);
    refuseWhatCannotBeWritten(plan);
    ui.drainMessages();
    return plan;
}

std::optional<KitPlan> askAndPlanKit(JobUi& ui, std::string_view folder, SharedNameChoice choice, KitSounds sounds, std::string_view leftOutHint) {
    if (folder.empty()) return std::nullopt;
    if (sounds == KitSounds::ask) sounds = askWhichSounds(ui, folder);
    const std::optional<KitFolder> kit = readKitFolder(ui, folder, sounds, leftOutHint);
    if (!kit) return std::nullopt;
    const bool uniqueCopies =
        choice == SharedNameChoice::offerCopies && !kit->sharedNames.empty() && ui.askYesNo(uniqueCopiesOffer(kit->naming, kit->sharedNames));
    return planAutomaKit(ui, *kit, uniqueCopies);
}

void refuseWhatWouldBeReplaced(const KitPlan& plan) {
    if (plan.copyFolder.empty()) return;
    const RecordedRun record(toFsPath(plan.copyFolder), plan.kitFolder, plannedPaths(plan));
    if (const std::optional<RecordedRun::Refused> refused = record.refusal(kRemoveOrMoveAway)) {
        throw FileError(toFsPath(refused->path), refused->reason);
    }
}

void writeKitPlan(const KitPlan& plan, const FileWrittenHandler& onFileWritten) {
    const std::vector<std::string> paths = plannedPaths(plan);
    std::vector<std::string> written;
    const auto told = [&](const std::string& path) {
        written.push_back(path);
        if (onFileWritten) onFileWritten(path);
    };
    // A kit in a folder of its own keeps the folder's record of what it wrote there, no more
    // readable than the kit's folder.
    std::optional<RecordedRun> record;
    std::optional<std::filesystem::perms> recordMode = permissionsOf(toFsPath(plan.kitFolder));
    if (recordMode) *recordMode &= ~(std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec | std::filesystem::perms::others_exec);
    const WriteOptions recordOptions = WriteOptions::copyOf(recordMode);
    std::vector<std::string> made = paths;
    if (!plan.copyFolder.empty()) {
        record.emplace(toFsPath(plan.copyFolder), plan.kitFolder, paths);
        for (std::string& own : record->ownFiles()) made.push_back(std::move(own));
    }
    // A kit that fails part way (a sound that stops decoding) takes away what it made.
    const NewOutputs newOutputs(std::span(&plan.copyFolder, 1), made);
    try {
        if (record) {
            makeOutputFolder(toFsPath(plan.copyFolder));
            removeLeftoverTemporaries(toFsPath(plan.copyFolder));  // of a run that was killed
            record->begin(recordOptions);
        }
        for (const PlannedCopy& copy : plan.copies) {
            copyFileAtomically(toFsPath(copy.source), toFsPath(copy.path));
            told(copy.path);
        }
        for (const PlannedDecode& decode : plan.decodes) {
            writeDecodedWave(toFsPath(decode.source), toFsPath(decode.path), decode.rootKey);
            told(decode.path);
        }
        writeProgramFile(toFsPath(plan.program.path), plan.program.image);
        told(plan.program.path);
        if (record) record->finish(written, recordOptions);
    } catch (...) {
        newOutputs.undo();
        if (record) record->end(written, recordOptions);
        throw;
    }
}

void warnOfSharedNames(JobUi& ui, const KitPlan& plan) {
    if (!plan.sharedNames.empty()) ui.showMessage(sharedNamesText(kSharedSampleNamesWarning, plan.sharedNames));
}

std::optional<std::string> runAutomaKit(JobUi& ui, std::string& kitFolder, bool interactive, SharedNameChoice choice, KitSounds sounds) {
    if (interactive) {
        std::optional<std::string> chosen = ui.chooseFolder(kKitFolderTitle, kitFolder);
        if (!chosen) return std::nullopt;
        kitFolder = std::move(*chosen);  // remembered whatever happens next
    }
    // A local copy: a nested run started from drainMessages may change kitFolder.
    const std::string folder = kitFolder;
    const std::optional<KitPlan> plan = askAndPlanKit(ui, folder, choice, sounds);
    if (!plan) return std::nullopt;
    refuseWhatWouldBeReplaced(*plan);
    writeKitPlan(*plan);
    warnOfSharedNames(ui, *plan);
    if (interactive) ui.showDone();
    return plan->program.path;
}

}  // namespace tembrola
