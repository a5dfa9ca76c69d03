#pragma once
// Top Model: one single-keygroup program beside each chosen sound file, shaped by a model
// (filter, envelopes, portamento, legato) and marked with the model's letter.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_error.h"
#include "files/messages.h"
#include "jobui/job_ui.h"
#include "programfile/output_plan.h"
#include "programfile/shared_names.h"
#include "topmodel/model_settings.h"
#include "wave/sound_file.h"

namespace tembrola {

// How Top Model asks for its settings: the desktop program opens the model dialog on Simple,
// the tests answer from prepared values. The batch tool takes its settings from the command line.
class ModelChooser {
public:
    virtual ~ModelChooser() = default;
    // nullopt: cancelled.
    virtual std::optional<ModelSettings> runModelDialog() = 0;
};

// The numbers a batch writes, read once from the dialog's record when it closes with OK. Each
// number is already its low 8 bits; a portamento that is off has the value 0.
struct ModelConversion {
    ModelKind model = ModelKind::simple;
    ModelValues values = kSimpleValues;
};

// Value texts are read as typed numbers (parseDecimal) and keep their low 8 bits. The mode text
// "Off" turns portamento off (its value is not read), "Rate" selects rate, anything else time.
ModelConversion convertModelSettings(const ModelSettings& settings);

// Program bytes 110, 111 and 112.
struct PortamentoBytes {
    std::uint8_t amount;    // the value, 0 when off
    std::uint8_t timeMode;  // 1 for time
    std::uint8_t enabled;   // 1 for time and rate
    bool operator==(const PortamentoBytes&) const = default;
};
PortamentoBytes portamentoBytes(PortamentoMode mode, int value);

// The program name for the 12-character sampleName: the sample name with the model's letter in
// its 12th character (Simple has none).
std::string modelProgramName(std::string_view sampleName, ModelKind model);

// The 805 bytes of one program for the 12-character sampleName (see sampleNameFromPath).
std::vector<std::uint8_t> buildModelProgramFile(const ModelConversion& values, std::string_view sampleName);

// Where the program for a sound file goes: the path cut before the "." of its file name (a file
// name without "." keeps the whole path), then "_B", "_P" or "_C" for Moog Bass, Pad and Custom,
// then ".s3p". A "." in a folder name is never cut at.
std::string modelOutputPath(std::string_view soundFile, ModelKind model);

// The folder of the waves decoded for a batch, inside each sound's folder: the folder's name
// followed by this.
inline constexpr char kConvertedModelSuffix[] = "-converted";

// Which sound files a batch takes.
enum class ModelSounds {
    wavFiles,  // ".wav" files and files of other names, by name; FLAC, AIFF and Ogg sounds are left out
    convert,   // every sound that is not a 16-bit PCM WAV file is decoded into a wave of its sample
               // name in the converted folder of its folder, and its program written there
    ask,       // as convert when the user says so, asked only when some sound is not a 16-bit PCM
               // WAV file; wavFiles otherwise
};

// The converted folder of a sound file: FOLDER/NAME-converted, NAME the last name of the folder
// ("converted" alone for a folder without one, the root).
std::string convertedModelFolder(std::string_view soundFile);

// What a batch writes: one program per sound file, in order. A sound file whose program would
// replace one of the batch's sound files, or the program of an earlier one ("Kick.wav Kick.WAV"),
// gets none: refusals says why ("Cannot write PATH: ..."). The first program that a look shows
// cannot be written (targetRefusal: a folder in its place, a name too long ...) ends the batch:
// programs stops before it, and unwritable is what writing it would throw.
// With ModelSounds::convert, a sound that cannot be read or decoded, or whose wave or program would
// replace a file that is there, gets none either.
struct ModelPlan {
    std::vector<PlannedProgram> programs;
    std::vector<std::optional<PlannedDecode>> waves;  // beside each program: the wave decoded for it, written first
    std::optional<FileError> unwritable;
    std::vector<std::string> refusals;
    std::vector<std::string> missingSounds;      // sound files that are not there (only their names are used)
    std::vector<SharedName> sharedSampleNames;   // with the sound files that share each
    std::vector<SharedName> sharedProgramNames;  // with the program files that share each
    std::vector<std::string> leftOut;            // with ModelSounds::wavFiles, the sounds that are not .wav files
};
ModelPlan planModelPrograms(const ModelConversion& values, std::span<const std::string> soundFiles,
                            ModelSounds sounds = ModelSounds::wavFiles);

// Writes the plan's programs in order, draining window events before each, each after its decoded
// wave (its folder made first). Returns the paths
// written. A file that cannot be written throws FileError and ends the batch there (the plan's
// unwritable after its programs); the programs written before it stay.
std::vector<std::string> writeModelPlan(JobUi& ui, const ModelPlan& plan, const FileWrittenHandler& onFileWritten = {});

// The one warning that follows a batch whose programs share sample or program names; nothing otherwise.
void warnOfSharedNames(JobUi& ui, const ModelPlan& plan);

// One message for each sound file whose program is refused, before the batch is written, and one
// for each sound left out (followed by leftOutHint).
void showRefusals(JobUi& ui, const ModelPlan& plan, std::string_view leftOutHint = {});

// The batch: plans (ModelSounds::ask asks its question first), writes and warns. Returns the paths
// written; FileError as writeModelPlan.
std::vector<std::string> writeModelPrograms(JobUi& ui, const ModelConversion& values, std::span<const std::string> soundFiles,
                                            ModelSounds sounds = ModelSounds::wavFiles);

// The Top Model button: the model dialog, the file chooser, the batch (ModelSounds::ask), then "Done". A cancelled
// dialog ends the job silently; a cancelled chooser still shows "Done"; a FileError propagates
// without it. Returns the paths written.
std::vector<std::string> runTopModel(JobUi& ui, ModelChooser& models);

// Sound files dropped on the window: the model dialog, the batch (ModelSounds::ask), then "Done". A cancelled dialog
// ends the job silently; a FileError propagates without "Done". Returns the paths written.
std::vector<std::string> runTopModelOnFiles(JobUi& ui, ModelChooser& models, std::span<const std::string> soundFiles);

}  // namespace tembrola
