#pragma once
// AutomaKit: a folder of ".wav" sounds becomes one drum-kit program in that folder, one sound per
// key from key 36 upward, at most 61 sounds. Only the sounds' names are used.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/messages.h"
#include "jobui/job_ui.h"
#include "programfile/output_plan.h"
#include "programfile/shared_names.h"
#include "wave/sound_file.h"

namespace tembrola {

inline constexpr std::size_t kMaxKitSounds = 61;  // keys 36 to 96
inline constexpr int kFirstKitKey = 36;

// The folder of uniquely named copies is the kit name followed by this, inside the kit's folder.
inline constexpr char kUniqueCopiesSuffix[] = "-unique";
// So is the folder of a kit whose sounds are decoded into waves (and whose 16-bit waves are copied).
inline constexpr char kConvertedSoundsSuffix[] = "-converted";

// Which sounds of its folder a kit takes.
enum class KitSounds {
    wavFiles,  // the ".wav" files, by name; the other sounds found are listed as left out
    convert,   // every sound (isSoundName): when some are not 16-bit PCM WAV files, the kit is made
               // in its converted folder from decoded waves and copies of the 16-bit ones
    ask,       // as convert when the user says so, asked only when some sound is not a 16-bit PCM
               // WAV file (a .wav file that cannot be read is taken as one); wavFiles otherwise
};

// True for a name ending in ".wav" in any letter case (".wav" itself included).
bool isWavName(std::string_view name);

// The kit's order: ascending by the upper-cased name, byte by byte; names equal once upper-cased
// keep their own byte order. The same on every file system, every run.
void sortKitEntries(std::vector<std::string>& names);

struct KitEntries {
    std::vector<std::string> names;  // the first kMaxKitSounds matches, in kit order
    bool tooMany = false;            // more matches than kMaxKitSounds were found
    std::string failure;             // why the folder could not be opened or read to its end; empty when it was
    std::vector<std::string> leftOut;  // with KitSounds::wavFiles, the other sounds, in kit order
};

// The entries of folder, files and folders alike, whose names pass isWavName (or isSoundName, with
// KitSounds::convert). A folder that is not there, or a file in its place, is a failure: it cannot be read.
KitEntries findKitEntries(const std::filesystem::path& folder, KitSounds sounds = KitSounds::wavFiles);

// Names and place of the kit for a folder text. Trailing separators do not matter ("Drums" and
// "Drums/" give the same kit); a folder whose text without them has at most two characters (the
// root, ".", "ab") gives the kit name "automakit". A longer text ending in "." or ".." is named
// after the folder the system finds there ("Drums/." is "Drums", "Drums/Sub/.." the folder that
// holds Sub, wherever a link Sub leads); the folder text itself stays as it was given.
struct KitNaming {
    std::string folder;       // the folder text without its trailing separators
    std::string kitName;      // the folder's last component, in its own letter case
    std::string outputPath;   // folder, separator, kitName, ".s3p"
    std::string programName;  // kitName upper-cased, fitted to 12 characters
    std::string copyFolder;   // folder, separator, kitName, kUniqueCopiesSuffix
    std::string convertedFolder;  // folder, separator, kitName, kConvertedSoundsSuffix
};
KitNaming kitNaming(std::string_view folder);

// The program image: one keygroup per sample name (12-character texts, see sampleNameFromPath)
// on keys 36, 37, ... in the order given. At most kMaxKitSounds names.
std::vector<std::uint8_t> buildKitImage(std::string_view programName, std::span<const std::string> sampleNames);


// What the job does when sounds of the kit share a sample name.
enum class SharedNameChoice {
    warn,         // writes the kit as it is, then says which names are shared
    offerCopies,  // asks whether to make the kit from uniquely named copies instead
};

// What a kit run writes: the copies first (a kit of uniquely named copies, or the 16-bit waves of a
// converted kit), then the decoded waves, then the program.
struct KitPlan {
    std::string kitFolder;   // of the sounds: what the record of copyFolder names
    std::string copyFolder;  // made before the copies are written; empty without copies
    std::vector<PlannedCopy> copies;
    std::vector<PlannedDecode> decodes;
    PlannedProgram program;
    std::vector<SharedName> sharedNames;  // shared by the sounds of the program as planned
};

// A kit's folder as read, before it is planned: the sounds it takes, their sample names, and what
// decides its plan.
struct KitFolder {
    KitNaming naming;
    std::vector<std::string> entries;      // the sounds, in kit order
    std::vector<std::string> sampleNames;  // one for each entry
    std::vector<SoundFormat> formats;      // each entry's, when the kit is made of decoded waves; empty otherwise
    std::vector<SharedName> sharedNames;   // the sample names entries share, in a kit of the sounds as they are
};

// Reads the kit of folder (sounds is KitSounds::wavFiles or KitSounds::convert), showing the job's
// messages on the way: a folder that cannot be read, no sounds, too many. With KitSounds::wavFiles
// the sounds left out are listed, then leftOutHint. With KitSounds::convert every sound is opened:
// one that cannot be read or decoded throws FileError naming it. nullopt: no kit (nothing of an
// empty folder text).
std::optional<KitFolder> readKitFolder(JobUi& ui, std::string_view folder, KitSounds sounds, std::string_view leftOutHint = {});

// The kit, as far as it can be known without writing: of its sounds as they are, of uniquely named
// copies of them (uniqueCopies, when they share sample names), or of decoded waves. Shows the
// entries that cannot be copied and drains window events at the end; asks nothing. nullopt:
// nothing is to be written. Every file of the plan is looked at (targetRefusal, and each copy's
// sound): one that cannot be written or read throws FileError before anything is.
std::optional<KitPlan> planAutomaKit(JobUi& ui, const KitFolder& kit, bool uniqueCopies);

// The step a client runs: asks the question of KitSounds::ask first, reads the folder, asks the
// question of SharedNameChoice::offerCopies when sample names are shared, and plans the kit.
std::optional<KitPlan> askAndPlanKit(JobUi& ui, std::string_view folder, SharedNameChoice choice,
                                     KitSounds sounds = KitSounds::wavFiles, std::string_view leftOutHint = {});

// Throws FileError for a file in the plan's folder of copies or of decoded waves that it would
// replace and that the folder's record does not list as this kit's (files/output_record.h): the
// folder may hold the user's own. Looked at once the plan's other refusals are ruled out.
void refuseWhatWouldBeReplaced(const KitPlan& plan);

// Makes the folder of copies and writes the plan's files in order, that folder's record kept.
// Throws FileError, which ends the kit at that file.
void writeKitPlan(const KitPlan& plan, const FileWrittenHandler& onFileWritten = {});

// The warning that follows a written kit whose sounds share sample names; nothing otherwise.
void warnOfSharedNames(JobUi& ui, const KitPlan& plan);

// The AutomaKit job: plans, writes and warns. Interactive: asks for the folder (starting at
// kitFolder) and stores the answer in kitFolder at once; "Done" at the end. Otherwise kitFolder
// is used as it stands. Returns the program's path; nullopt when nothing was written (cancelled,
// empty folder text, or a reported refusal). A file that cannot be written throws FileError.
std::optional<std::string> runAutomaKit(JobUi& ui, std::string& kitFolder, bool interactive,
                                        SharedNameChoice choice = SharedNameChoice::warn, KitSounds sounds = KitSounds::wavFiles);

}  // namespace tembrola
