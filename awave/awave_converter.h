#pragma once
// The Awave conversion: each listing becomes a folder named after it, holding a copy of every wave
// it names (under a new sample name, with the entry's root key in its sampler chunk) and one
// program file per layer.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "awave/awave_text.h"
#include "awave/wave_lookup.h"
#include "files/command_files.h"
#include "files/file_error.h"
#include "jobui/job_ui.h"
#include "programfile/output_plan.h"
#include "wave/sound_file.h"
#include "wave/unity_note.h"
#include "wave/wave_file.h"

namespace tembrola {

inline constexpr std::size_t kWaveCopyBlockSize = std::size_t{1} << 20;

// The instrument name up to its first "\" or "/", sanitised, cut to 8 characters, then the layer
// and entry numbers as two digits each: "GRAND PI0001".
std::string awaveSampleName(std::string_view instrumentName, std::size_t layer, std::size_t entry);

// What one layer of a listing writes: a copy of each of its waves, then a wave decoded from each of
// its sounds found instead of a wave (kDecodedWaveExtensions), then its program.
struct AwaveLayerPlan {
    std::vector<PlannedCopy> copies;
    std::vector<std::string> waveNames;     // each copy's wave as the listing names it, for messages
    std::vector<PlannedDecode> decodes;
    std::vector<std::string> decodedNames;  // each decoded wave as the listing names it
    std::optional<PlannedProgram> program;  // none when the conversion stops inside the layer
};

// What the conversion of one listing writes, as far as it can be known without writing.
// A plan that fails or meets what it cannot write holds no folder and no file.
struct AwaveListingPlan {
    std::string outputFolder;  // made first
    std::vector<AwaveLayerPlan> layers;
    std::size_t waveCount = 0;  // of the whole listing, for the progress shown
    bool fails = false;         // the listing fails: nothing of it is written
    std::string failure;        // why; empty when the reader has already said why
    // The first file or folder that a look shows cannot be written (targetRefusal,
    // outputFolderRefusal): nothing of the listing is written, and writing throws this.
    std::optional<FileError> unwritable;
};

// Told each listing's plan on a dry run.
using ListingPlanHandler = std::function<void(const AwaveListingPlan& plan)>;

// One object per command; it keeps the copy buffer from one listing to the next.
class AwaveConverter {
public:
    explicit AwaveConverter(JobUi& ui, FileWrittenHandler onFileWritten = {});

    // The listings of the whole command, so that none of them is written over, even by a
    // listing converted before it is read.
    void readsListings(std::span<const std::string> listingPaths);

    // Whether the listing was converted; false after its message (which names the listing). listing and
    // listingCount only place this listing in the progress shown. Nothing this command reads or
    // has written is written over: such a file, or an output folder that an earlier listing has,
    // fails the listing with a message. A failure its plan sees (a listing that does not parse, a
    // wave that cannot be read, a file that cannot be written) comes before anything is written.
    // Throws FileError when the output folder cannot be made or a copy or a program file cannot be
    // written: that ends the whole command.
    bool convertAwaveFile(const std::string& listingPath, std::size_t listing = 1, std::size_t listingCount = 1);

    // The same, writing nothing: the plan goes to onPlan, and the messages and the FileError are
    // those of the conversion but for the faults that only writing finds.
    bool planAwaveFile(const std::string& listingPath, const ListingPlanHandler& onPlan);

    // Whether the user asked to stop (seen after each wave, each 8 MiB copied and each listing
    // read): the listing then ends where it stood, keeping the files written, with no message.
    bool stopped() const { return stopped_; }

    // The program files written so far, in the order written.
    const std::vector<std::string>& programsWritten() const { return programsWritten_; }

private:
    struct Places;
    AwaveListingPlan planListing(const std::string& listingPath);
    AwaveListingPlan planListingFiles(const std::string& listingPath);  // as far as it gets
    // Whether path may be written (it is then one of the command's outputs): a refusal fails the
    // plan, a target that cannot be written ends it (unwritable).
    bool claimOutput(const std::string& path, const Places& places, AwaveListingPlan& plan);
    bool planLayer(const AwaveInstrument& instrument, std::size_t layer, const Places& places, AwaveListingPlan& plan);
    bool writeListing(const AwaveListingPlan& plan, ConversionProgress progress);
    bool copyWave(const PlannedCopy& copy, const std::string& waveName);
    bool decodeWave(const PlannedDecode& decode);
    // The plan's walk of the wave at wavePath while stamp says it is unchanged, otherwise a new one.
    std::optional<UnityNotePlan> walk(const std::string& wavePath, WaveSource& wave, const std::optional<WaveStamp>& stamp);
    bool endListing(const AwaveListingPlan& plan);
    void written(const std::string& path);
    bool stopAsked();  // drains first

    JobUi& ui_;
    FileWrittenHandler onFileWritten_;
    std::vector<std::uint8_t> copyBuffer_;
    ListingWaves listingWaves_;  // of the listing being converted, looked up together before any copy
    CommandFiles files_;          // read and written (or planned) by the command so far
    CommandFiles outputFolders_;  // of the listings so far
    // The walks of the listing's plan, by wave path: a copy takes its wave's walk from there while
    // the file is as it was, so that a long walk (a wave padded with zeros) is not made twice.
    std::map<std::string, std::pair<WaveStamp, UnityNotePlan>> walks_;
    bool stopped_ = false;
    std::vector<std::string> programsWritten_;
    std::string listing_;  // being converted, for the messages of its waves
};

// Converts the listings in order without asking for them (the batch tool). Returns how many failed
// or were not converted. A stop the user asked for converts nothing more and says what was
// converted and what was not. Throws FileError, which stops the listings that follow.
std::size_t convertAwaveListings(JobUi& ui, std::span<const std::string> listingPaths, const FileWrittenHandler& onFileWritten = {});

// The same as a dry run: each listing's plan goes to onPlan. Returns how many would fail.
std::size_t planAwaveListings(JobUi& ui, std::span<const std::string> listingPaths, const ListingPlanHandler& onPlan);

// The same for the desktop (files dropped on the window), ending with "Done" when every listing
// was converted, or with a summary of the listings converted and failed when there were several.
void runAwaveListings(JobUi& ui, std::span<const std::string> listingPaths);

// The command: asks for listings and converts each as runAwaveListings does. Throws FileError
// (shown by the caller).
void runAwaveConversion(JobUi& ui);

}  // namespace tembrola
