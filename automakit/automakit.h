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

#include "jobui/job_ui.h"

namespace tembrola {

inline constexpr std::size_t kMaxKitSounds = 61;  // keys 36 to 96
inline constexpr int kFirstKitKey = 36;

inline constexpr char kKitFolderTitle[] = "Indicate the Wav Folder\nOnly 61 wav will be treated...";
inline constexpr char kNoWavMessage[] = "No *.wav files in current directory!\n";
inline constexpr char kTooManyWavsMessage[] = "Too many Wavs in the folder !\nOnly the 61 first wavs will be treated...";

// True for a name ending in ".wav" in any letter case (".wav" itself included).
bool isWavName(std::string_view name);

// The kit's order: ascending by the upper-cased name, byte by byte; names equal once upper-cased
// keep their own byte order. The same on every file system, every run.
void sortKitEntries(std::vector<std::string>& names);

struct KitEntries {
    std::vector<std::string> names;  // the first kMaxKitSounds matches, in kit order
    bool tooMany = false;            // more matches than kMaxKitSounds were found
};

// The entries of folder, files and folders alike, whose names pass isWavName. A folder that
// cannot be read has none.
KitEntries findKitEntries(const std::filesystem::path& folder);

// Names and place of the kit for a folder text. Trailing separators do not matter ("Drums" and
// "Drums/" give the same kit); a folder whose text without them has at most two characters (the
// root, ".", "ab") gives the kit name "automakit".
struct KitNaming {
    std::string kitName;      // the folder's last component, in its own letter case
    std::string outputPath;   // folder, separator, kitName, ".s3p"
    std::string programName;  // kitName upper-cased, fitted to 12 characters
};
KitNaming kitNaming(std::string_view folder);

// The program image: one keygroup per sample name (12-character texts, see sampleNameFromPath)
// on keys 36, 37, ... in the order given. At most kMaxKitSounds names.
std::vector<std::uint8_t> buildKitImage(std::string_view programName, std::span<const std::string> sampleNames);

// The AutomaKit job. Interactive: asks for the folder (starting at kitFolder) and stores the
// answer in kitFolder at once; "Done" at the end. Otherwise kitFolder is used as it stands.
// Returns the path written; nullopt when nothing was written (cancelled, empty folder text, or
// no sound files, which is reported). A file that cannot be written throws FileError.
std::optional<std::string> runAutomaKit(JobUi& ui, std::string& kitFolder, bool interactive);

}  // namespace tembrola
