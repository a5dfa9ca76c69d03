/*
 * Turns one set of model settings and a list of sound files into sampler program files, with a
 * decoded wave beside a program where its sound needs one. Settings become plain numbers first; a
 * plan then settles each path, file image, refusal and shared name, and only after that is
 * anything written. A refusal costs one sound its program, while an unwritable target stops the
 * planning of further programs and is thrown once the planned ones are written. The plan's
 * programs and waves run in parallel by index, so whatever adds to one must add to the other. The
 * entry points at the end run the steps in the order ask, plan, show refusals, write, warn.
 */
#include "topmodel/top_model.h"

#include <algorithm>
#include <filesystem>

#include "files/command_files.h"
#include "files/path_text.h"
#include "files/target_check.h"
#include "programfile/program_builder.h"
#include "topmodel/model_words.h"

namespace tembrola {
namespace {

// The number goes through an unsigned type so that a negative one wraps in a defined way: 300
// gives 44 and -1 gives 255.
int lowByte(std::int64_t number) { return static_cast<int>(static_cast<std::uint64_t>(number) & 0xFF); }

// Where each of the fourteen numbers goes in the keygroup block. The filter envelope is not in
// label order: R1, R3, L3, R4 at 20-23 and L1, R2, L2, L4 at 156-159.
struct KeygroupValue {
    // The place in the keygroup block that setParameter writes; value beside it is a pointer to
    // the member of ModelValues that goes there.
    std::size_t parameter;
    int ModelValues::*value;
};
// buildModelProgramFile writes just the rows listed here, so a new keygroup number needs a row to
// reach the file. Legato and portamento have none because they belong to the program block.
constexpr KeygroupValue kKeygroupValues[] = {
    {keygroup_byte::filterCutoff, &ModelValues::cutOff},    {keygroup_byte::ampAttack, &ModelValues::ampA},
    {keygroup_byte::ampDecay, &ModelValues::ampD},          {keygroup_byte::ampSustain, &ModelValues::ampS},
    {keygroup_byte::ampRelease, &ModelValues::ampR},        {keygroup_byte::filterEnvRate1, &ModelValues::r1},
    {keygroup_byte::filterEnvRate3, &ModelValues::r3},      {keygroup_byte::filterEnvLevel3, &ModelValues::l3},
    {keygroup_byte::filterEnvRate4, &ModelValues::r4},      {keygroup_byte::filterResonance, &ModelValues::resonance},
    {keygroup_byte::filterEnvLevel1, &ModelValues::l1},     {keygroup_byte::filterEnvRate2, &ModelValues::r2},
    {keygroup_byte::filterEnvLevel2, &ModelValues::l2},     {keygroup_byte::filterEnvLevel4, &ModelValues::l4},
};

// The model's letter replaces the 12th character of the program name; Simple has none.
constexpr std::size_t kModelLetterSlot = kSamplerNameLength - 1;
// Letter and suffix share a row so that the name inside a program and the name of its file mark
// the same model.
struct ModelMark {
    ModelKind model;
    char letter;
    std::string_view suffix;
};
constexpr ModelMark kModelMarks[] = {
    {ModelKind::moogBass, 'B', "_B"},
    {ModelKind::pad, 'P', "_P"},
    {ModelKind::custom, 'C', "_C"},
};
// The pointer leads into the constant table and stays valid. It is null for a model without a row,
// such as Simple, so callers test it before use.
const ModelMark* markOf(ModelKind model) {
    for (const ModelMark& mark : kModelMarks) {
        if (mark.model == model) return &mark;
    }
    return nullptr;
}

constexpr std::string_view kProgramExtension = ".s3p";
constexpr std::string_view kUnnamedFolderName = "converted";

// Why path may not be written by the batch: the batch's own refusal, a file there that it did not
// write (the converted folder may hold the user's files), or what a look shows.
std::optional<Refusal> convertedRefusal(CommandFiles& files, const std::string& path, const std::string& soundFile) {
    // The batch's own claims are asked first, so a clash between two sounds of the batch is told
    // as such and not as a file found on disk.
    if (std::optional<Refusal> refusal = files.claimOutput(toFsPath(path), soundFile)) return refusal;
    std::error_code error;
    // symlink_status does not follow links, so a dangling link counts as something that is there.
    // A look that fails for a reason other than a missing file gives another type than not_found,
    // and the path is refused too.
    if (std::filesystem::symlink_status(toFsPath(path), error).type() != std::filesystem::file_type::not_found) {
        return Refusal{RefusalKind::commandFile, std::string(kNotWrittenByThisCommand)};
    }
    return std::nullopt;
}

// What the batch does with a sound file: takes it by name (a 16-bit PCM WAV file, or a .wav that
// is not there: only its name is used), decodes it (format), or refuses it (refusal).
struct SoundPlan {
    // At most one of the two members is set. Both empty means that the sound is taken by its name.
    std::optional<SoundFormat> format;
    std::string refusal;
};
SoundPlan soundPlan(const std::string& soundFile) {
    std::error_code error;
    // exists also gives false when the look itself fails, so such a .wav is taken by name as well.
    if (hasWavExtension(soundFile) && !std::filesystem::exists(toFsPath(soundFile), error)) return {};
    std::string whyNot;
    std::optional<SoundFormat> format = readSoundFormat(toFsPath(soundFile), whyNot);
    if (!format) return {std::nullopt, failedOn(kCannotRead, soundFile, whyNot)};
    // The format is dropped on purpose: a caller reads a set format as an order to decode, and
    // this wave can be used as it is.
    if (format->pcm16Wave) return {};
    if (const std::optional<Refusal> refusal = decodeRefusal(*format)) return {std::nullopt, failedOn(kCannotDecode, soundFile, refusal->text)};
    return {std::move(format), {}};
}

// The question of ModelSounds::ask, on the sounds that a converted batch would decode or refuse
// and a batch of .wav files would skip.
ModelSounds askWhichSounds(JobUi& ui, std::span<const std::string> soundFiles) {
    std::vector<std::string> toDecode, folders;
    for (const std::string& soundFile : soundFiles) {
        const bool otherSound = isSoundName(soundFile) && !hasWavExtension(soundFile);
        // A FLAC, AIFF or Ogg name counts without the file being opened. Other files are opened,
        // and count only when they can be decoded: a 24-bit .wav may bring up the question, an
        // unreadable one does not.
        if (!otherSound && !soundPlan(soundFile).format) continue;
        toDecode.push_back(soundFile);
        std::string folder = convertedModelFolder(soundFile);
        // Each folder is named once in the question, in the order in which the sounds first lead
        // to it.
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(std::move(folder));
    }
    if (toDecode.empty()) return ModelSounds::wavFiles;
    return ui.askYesNo(decodeModelSoundsQuestion(toDecode, folders)) ? ModelSounds::convert : ModelSounds::wavFiles;
}

// The wave decoded from soundFile and its program beside it, added to the plan unless one of them
// is refused (a message) or cannot be written (which ends the batch). false: not added.
bool planDecodedProgram(ModelPlan& plan, CommandFiles& files, const ModelConversion& values, const std::string& soundFile,
                        const SoundFormat& format) {
    const std::string folder = convertedModelFolder(soundFile);
    const std::string sampleName = sampleNameFromPath(soundFile);
    PlannedDecode wave{soundFile, folder + kPathSeparator + copyFileName(sampleName), format.name, std::nullopt};
    // Built from the wave's path and not the sound's, which puts the program into the converted
    // folder beside its wave.
    std::string path = modelOutputPath(wave.path, values.model);
    // Both targets must pass before either is planned, so no program is planned without the wave
    // it plays.
    for (const std::string& target : {wave.path, path}) {
        if (const std::optional<Refusal> refusal = convertedRefusal(files, target, soundFile)) {
            plan.refusals.push_back(failedOn(kCannotWrite, target, refusal->text));
            return false;
        }
    }
    if (plan.unwritable) return false;  // the batch ends there; the refusals after it are still told
    if (const std::optional<Refusal> refusal = outputFolderRefusal(toFsPath(folder))) {
        plan.unwritable = FileError(toFsPath(folder), *refusal, kCannotMakeFolder);
        return false;
    }
    // The folder may not exist yet, since writeModelPlan makes it just before the wave.
    // TargetFolder::madeByTheJob tells the look so.
    for (const std::string& target : {wave.path, path}) {
        if (const std::optional<Refusal> refusal = targetRefusal(toFsPath(target), TargetNaming::derived, TargetFolder::madeByTheJob)) {
            plan.unwritable = FileError(toFsPath(target), *refusal);
            return false;
        }
    }
    PlannedProgram& program = plan.programs.emplace_back();
    program.path = std::move(path);
    program.image = buildModelProgramFile(values, sampleName);
    // Added together with the program, with no way out between the two, which keeps both vectors
    // at the same length.
    plan.waves.push_back(std::move(wave));
    return true;
}

}  // namespace

std::string convertedModelFolder(std::string_view soundFile) {
    const std::size_t separator = lastSeparator(soundFile);
    // The max keeps the root: in "/Kick.flac" the separator is at 0, and cutting there would leave
    // an empty folder instead of "/". A bare file name stands for the working folder, ".".
    const std::string folder = separator == std::string_view::npos ? std::string(".") : std::string(soundFile.substr(0, std::max<std::size_t>(separator, 1)));
    std::error_code error;
    // Resolving the path gives "." and ".." a real name. With /home/Drums as the working folder,
    // "Kick.flac" yields "Drums" and so the folder "Drums-converted".
    const std::string name = fromFsPath(std::filesystem::weakly_canonical(std::filesystem::absolute(toFsPath(folder), error), error).filename());
    // The result keeps the folder as the caller spelled it, and only the new last part comes from
    // the resolved path: "Drums/Kick.flac" gives "Drums/Drums-converted".
    const std::string start = separator == std::string_view::npos ? std::string() : std::string(soundFile.substr(0, separator + 1));
    return error || name.empty() ? start + std::string(kUnnamedFolderName) : start + name + kConvertedModelSuffix;
}

ModelConversion convertModelSettings(const ModelSettings& settings) {
    ModelConversion conversion;
    conversion.model = static_cast<ModelKind>(settings.model);
    ModelValues& v = conversion.values;
    // Each row of kValueFields pairs a text member of the settings with its number. A typed 300 is
    // stored as 44 and not refused.
    for (const ValueField& field : kValueFields) v.*field.value = lowByte(parseDecimal(settings.*field.text));
    v.legato = settings.legato != 0;
    // Comes after the loop, so that nothing the loop stored as the portamento value survives when
    // the mode is off.
    if (settings.portamentoMode == "Off") {
        v.portamento = PortamentoMode::off;
        v.portamentoValue = 0;  // whatever the field held
    } else {
        v.portamento = settings.portamentoMode == "Rate" ? PortamentoMode::rate : PortamentoMode::time;
    }
    return conversion;
}

// The braces follow the member order amount, timeMode, enabled: time with 300 gives {44, 1, 1},
// rate with 5 gives {5, 0, 1}. Off leaves the switch and ends at the zeros.
PortamentoBytes portamentoBytes(PortamentoMode mode, int value) {
    switch (mode) {
        case PortamentoMode::time:
            return {static_cast<std::uint8_t>(lowByte(value)), 1, 1};
        case PortamentoMode::rate:
            return {static_cast<std::uint8_t>(lowByte(value)), 0, 1};
        case PortamentoMode::off:
            break;
    }
    return {0, 0, 0};
}

// A short name is padded with spaces first, so that the letter lands in the last place. A full one
// loses its last character: "BassDrum0001" and "BassDrum0002" both become "BassDrum000P" for Pad,
// a clash that planModelPrograms collects in sharedProgramNames.
std::string modelProgramName(std::string_view sampleName, ModelKind model) {
    std::string name(sampleName.substr(0, kSamplerNameLength));
    name.resize(kSamplerNameLength, ' ');
    if (const ModelMark* mark = markOf(model)) name[kModelLetterSlot] = mark->letter;
    return name;
}

std::vector<std::uint8_t> buildModelProgramFile(const ModelConversion& values, std::string_view sampleName) {
    ProgramBuilder builder(modelProgramName(sampleName, values.model));
    ProgramBlock& program = builder.program();
    setParameter(program, program_byte::legatoEnabled, values.values.legato ? 1 : 0);
    const PortamentoBytes portamento = portamentoBytes(values.values.portamento, values.values.portamentoValue);
    setParameter(program, program_byte::portamentoAmount, portamento.amount);
    setParameter(program, program_byte::portamentoTimeMode, portamento.timeMode);
    setParameter(program, program_byte::portamentoEnabled, portamento.enabled);

    // The keygroup gets the sample name without the model's letter, because it must name the
    // sample itself; the letter marks only the program.
    KeygroupBlock& keygroup = builder.addKeygroup(sampleName);
    for (const KeygroupValue& entry : kKeygroupValues) setParameter(keygroup, entry.parameter, values.values.*entry.value);
    return builder.assemble();
}

std::string modelOutputPath(std::string_view soundFile, ModelKind model) {
    const std::size_t separator = lastSeparator(soundFile);
    const std::size_t nameStart = separator == std::string_view::npos ? 0 : separator + 1;
    const std::size_t dot = soundFile.rfind('.');
    // For Pad, "Drums/Kick.wav" has its dot at 10, past the name's start at 6, and gives
    // "Drums/Kick_P.s3p". In "Set.1/Kick" the dot at 3 lies in the folder name, so the whole path
    // stays and gives "Set.1/Kick_P.s3p".
    std::string path(dot != std::string_view::npos && dot >= nameStart ? soundFile.substr(0, dot) : soundFile);
    if (const ModelMark* mark = markOf(model)) path += mark->suffix;
    path += kProgramExtension;
    return path;
}

ModelPlan planModelPrograms(const ModelConversion& values, std::span<const std::string> soundFiles, ModelSounds sounds) {
    ModelPlan plan;
    CommandFiles files;
    // A pass of its own: every sound is registered before the first output is claimed, so a
    // program cannot replace a sound that comes later in the list.
    for (const std::string& soundFile : soundFiles) {
        const bool otherSound = isSoundName(soundFile) && !hasWavExtension(soundFile);  // read, never taken by name
        // addInput stands first in the condition because it must run for each sound, also for
        // those that are never reported as missing.
        if (!files.addInput(toFsPath(soundFile)) && !otherSound) plan.missingSounds.push_back(soundFile);
    }
    std::vector<NamedItem> sampleNames, programNames;
    for (const std::string& soundFile : soundFiles) {
        const bool otherSound = isSoundName(soundFile) && !hasWavExtension(soundFile);
        if (otherSound && sounds == ModelSounds::wavFiles) {
            plan.leftOut.push_back(soundFile);
            continue;
        }
        // Only this mode opens the files. With wavFiles a .wav is taken by name whatever it holds.
        if (sounds == ModelSounds::convert) {
            const SoundPlan sound = soundPlan(soundFile);
            if (!sound.refusal.empty()) {
                plan.refusals.push_back(sound.refusal);
                continue;
            }
            if (sound.format) {
                if (planDecodedProgram(plan, files, values, soundFile, *sound.format)) {
                    const std::string sampleName = sampleNameFromPath(soundFile);
                    sampleNames.push_back({sampleName, soundFile});
                    // back() is the program just planned, since planDecodedProgram returned true
                    // only after adding it.
                    programNames.push_back({modelProgramName(sampleName, values.model), plan.programs.back().path});
                }
                // Skips the rest whether or not the program was planned: a sound that needs
                // decoding must not fall through to being taken by name.
                continue;
            }
        }
        std::string path = modelOutputPath(soundFile, values.model);
        // Claimed before the test of unwritable, so clashes further down the list are still found
        // and told. Unlike in convertedRefusal, no look is made here for a file already there.
        if (const std::optional<Refusal> refusal = files.claimOutput(toFsPath(path), soundFile)) {
            plan.refusals.push_back(failedOn(kCannotWrite, path, refusal->text));
            continue;
        }
        if (plan.unwritable) continue;  // the batch ends there; the refusals after it are still told
        if (const std::optional<Refusal> refusal = targetRefusal(toFsPath(path), TargetNaming::derived)) {
            plan.unwritable = FileError(toFsPath(path), *refusal);
            continue;
        }
        const std::string sampleName = sampleNameFromPath(soundFile);
        PlannedProgram& program = plan.programs.emplace_back();
        program.path = std::move(path);
        program.image = buildModelProgramFile(values, sampleName);
        // An empty entry, which keeps waves in step with programs for a sound that is not decoded.
        plan.waves.emplace_back();
        sampleNames.push_back({sampleName, soundFile});
        programNames.push_back({modelProgramName(sampleName, values.model), program.path});
    }
    // The name lists hold planned programs only, so a refused sound causes no warning about shared
    // names.
    plan.sharedSampleNames = findSharedNames(sampleNames);
    plan.sharedProgramNames = findSharedNames(programNames);
    return plan;
}

std::vector<std::string> writeModelPlan(JobUi& ui, const ModelPlan& plan, const FileWrittenHandler& onFileWritten) {
    std::vector<std::string> written;
    for (std::size_t i = 0; i < plan.programs.size(); ++i) {
        const PlannedProgram& program = plan.programs[i];
        ui.drainMessages();
        if (const std::optional<PlannedDecode>& wave = plan.waves[i]) {
            makeOutputFolder(toFsPath(wave->path).parent_path());
            // Decoding happens only now, from the source file, so that file must still be readable
            // when the batch is written.
            writeDecodedWave(toFsPath(wave->source), toFsPath(wave->path), wave->rootKey);
            written.push_back(wave->path);
            // Called right after each file, wave or program. When a later write throws, the list
            // of paths is lost with it, and these calls are what has told the caller of the files
            // already there.
            if (onFileWritten) onFileWritten(wave->path);
        }
        writeProgramFile(toFsPath(program.path), program.image);
        written.push_back(program.path);
        if (onFileWritten) onFileWritten(program.path);
    }
    // Thrown after the loop so that the programs planned before the unwritable one are on disk
    // first.
    if (plan.unwritable) throw *plan.unwritable;
    return written;
}

void showRefusals(JobUi& ui, const ModelPlan& plan, std::string_view leftOutHint) {
    for (const std::string& sound : plan.leftOut) ui.showMessage(soundLeftOut(sound, leftOutHint));
    for (const std::string& refusal : plan.refusals) ui.showMessage(refusal);
}

void warnOfSharedNames(JobUi& ui, const ModelPlan& plan) {
    std::string warning = sharedNamesText(kSharedModelSampleNamesWarning, plan.sharedSampleNames);
    const std::string programs = sharedNamesText(kSharedProgramNamesWarning, plan.sharedProgramNames);
    // The line break goes in only between two texts; with just one kind of clash the message has
    // no blank line.
    if (!warning.empty() && !programs.empty()) warning += '\n';
    warning += programs;
    if (!warning.empty()) ui.showMessage(warning);
}

std::vector<std::string> writeModelPrograms(JobUi& ui, const ModelConversion& values, std::span<const std::string> soundFiles,
                                            ModelSounds sounds) {
    // Settled before planning, because planModelPrograms tests only for wavFiles and convert and
    // has no branch for ask.
    if (sounds == ModelSounds::ask) sounds = askWhichSounds(ui, soundFiles);
    const ModelPlan plan = planModelPrograms(values, soundFiles, sounds);
    // Shown before writing, since a FileError from writeModelPlan would leave this function
    // without the messages. The warning of shared names comes after and is skipped in that case.
    showRefusals(ui, plan);
    std::vector<std::string> written = writeModelPlan(ui, plan);
    warnOfSharedNames(ui, plan);
    return written;
}

std::vector<std::string> runTopModel(JobUi& ui, ModelChooser& models) {
    const std::optional<ModelSettings> settings = models.runModelDialog();
    if (!settings) return {};
    // Converted once: a nested run that changes the dialog's record does not touch this batch.
    const ModelConversion values = convertModelSettings(*settings);
    std::vector<std::string> written;
    // A cancelled chooser leaves written empty and goes on to showDone, unlike a cancelled dialog,
    // which has already returned.
    if (const std::optional<std::vector<std::string>> soundFiles = ui.chooseFiles(modelFileFilter(kSoundExtensions))) {
        written = writeModelPrograms(ui, values, *soundFiles, ModelSounds::ask);
    }
    ui.showDone();
    return written;
}

std::vector<std::string> runTopModelOnFiles(JobUi& ui, ModelChooser& models, std::span<const std::string> soundFiles) {
    const std::optional<ModelSettings> settings = models.runModelDialog();
    if (!settings) return {};
    std::vector<std::string> written = writeModelPrograms(ui, convertModelSettings(*settings), soundFiles, ModelSounds::ask);
    ui.showDone();
    return written;
}

}  // namespace tembrola
