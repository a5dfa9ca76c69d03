// The desktop's SoundFont conversion over the job seam: a stop the user asks for ends it between
// two files, keeping the files written whole and starting nothing more, and the end message says
// what became of each bank.

#include "app/instrument_job.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "soundfont/soundfont_conversion.h"
#include "tests/app/lead_bank.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_dir.h"

namespace tembrola {
namespace {

namespace fs = std::filesystem;
using namespace testing;

constexpr char kStopped[] = "The conversion was stopped: nothing more was started, and the files written so far stay.\n\n";

// The job drains before each file of a bank: its three waves, then its program. A stop asked at
// drain k leaves the files before it, each whole.
TEST(SoundFontJob, AStopEndsTheConversionBetweenTwoFiles) {
    const struct {
        int stopAt;  // the drain at which the user asks to stop
        std::vector<std::string> written;
    } kStops[] = {
        {1, {}},
        {2, {"LOW.wav"}},
        {3, {"LOW.wav", "MID.wav"}},
        {4, {"HIGH.wav", "LOW.wav", "MID.wav"}},
    };
    for (const auto& stop : kStops) {
        SCOPED_TRACE(stop.stopAt);
        TempDir dir;
        writeBytes(dir / "Bank.sf2", leadBank({{"Low", 36, 47}, {"Mid", 48, 59}, {"High", 60, 71}}));
        writeBytes(dir / "Later.sf2", leadBank({{"Other", 36, 47}}));
        const std::vector<std::string> banks{fromFsPath(dir / "Bank.sf2"), fromFsPath(dir / "Later.sf2")};
        RecordingUi ui;
        ui.cancelAfterDrains = stop.stopAt;
        runInstrumentJob<SoundFontFormat>(ui, banks, "/home");
        std::vector<std::string> listed = stop.written;
        if (!listed.empty()) listed.insert(listed.begin(), ".tembrola-written");  // the folder's record of them
        EXPECT_EQ(listFolder(dir / "Bank"), listed);
        for (const std::string& wave : stop.written) EXPECT_EQ(fs::file_size(dir / "Bank" / wave), leadWaveSize()) << wave;
        EXPECT_FALSE(fs::exists(dir / "Later"));
        ASSERT_EQ(ui.messages.size(), 1U);
        EXPECT_EQ(ui.messages[0], kStopped + banks[0] + ": stopped; the files written so far are in " + fromFsPath(dir / "Bank") + "\n" + banks[1] +
                                      ": not converted");
    }
}

// Without a stop: one message at the end, each bank's own messages under its line, the failure of
// one bank not keeping the next from being converted.
TEST(SoundFontJob, TheEndMessageListsEachBankWithWhatItReported) {
    TempDir dir;
    writeBytes(dir / "Panned.sf2", leadBank({{"Tone", 36, 59}}, true));
    writeText(dir / "Broken.sf2", "RIFF");
    writeBytes(dir / "Plain.sf2", leadBank({{"Tone", 36, 59}}));
    const std::vector<std::string> banks{fromFsPath(dir / "Panned.sf2"), fromFsPath(dir / "Broken.sf2"), fromFsPath(dir / "Plain.sf2")};
    RecordingUi ui;
    runInstrumentJob<SoundFontFormat>(ui, banks, "/home");
    EXPECT_EQ(listFolder(dir / "Panned"), (std::vector<std::string>{".tembrola-written", "000-000 Lead.s3p", "REPORT.txt", "TONE.wav"}));
    EXPECT_EQ(listFolder(dir / "Plain"), (std::vector<std::string>{".tembrola-written", "000-000 Lead.s3p", "REPORT.txt", "TONE.wav"}));
    EXPECT_FALSE(fs::exists(dir / "Broken"));
    ASSERT_EQ(ui.messages.size(), 1U);
    // The summary over the banks converted, naming the one report with lines; then each bank.
    EXPECT_EQ(ui.messages[0], "Done: 2 of 3 banks converted.\n\npan not carried: 1 of 2 presets\nThe details are in " + fromFsPath(dir / "Panned" / "REPORT.txt") +
                                  ".\n" + banks[0] + ": converted into " + fromFsPath(dir / "Panned") + "\n" + banks[1] +
                                  ": not converted\n  " + banks[1] + ": Not a SoundFont bank: the file does not begin with a RIFF sfbk header\n" + banks[2] +
                                  ": converted into " + fromFsPath(dir / "Plain"));
    EXPECT_TRUE(ui.folderRequests.empty());
}

// The desktop has no velocity to choose: its end names the layers left out and offers no option
// of the batch tool's.
TEST(SoundFontJob, TheEndNamesTheLayersLeftOutWithoutTheBatchToolsOption) {
    constexpr std::uint16_t kVelocityRangeGenerator = 44;
    TestBank bank;
    bank.points = 1000;
    bank.samples = {{"Soft", 100, 300, 0, 0}, {"Loud", 400, 600, 0, 0}};
    bank.instruments = {{"Lead",
                         {{{range(kVelocityRangeGenerator, 0, 63), amount(kSampleIdGenerator, 0)}},
                          {{range(kVelocityRangeGenerator, 64, 127), amount(kSampleIdGenerator, 1)}}}}};
    bank.presets = {{"Lead", 0, 0, {TestZone{{amount(kInstrumentGenerator, 0)}}}}};
    TempDir dir;
    writeBytes(dir / "Layers.sf2", buildBank(bank).bytes);
    const std::vector<std::string> banks{fromFsPath(dir / "Layers.sf2")};
    RecordingUi ui;
    runInstrumentJob<SoundFontFormat>(ui, banks, "/home");
    EXPECT_EQ(listFolder(dir / "Layers"), (std::vector<std::string>{".tembrola-written", "000-000 Lead.s3p", "LOUD.wav", "REPORT.txt"}));
    ASSERT_EQ(ui.messages.size(), 1U);
    EXPECT_NE(ui.messages[0].find("\nlouder or softer layers left out: 1 of 1 preset\n"), std::string::npos) << ui.messages[0];
    EXPECT_NE(readFileText(dir / "Layers" / "REPORT.txt").find("\nPreset 000-000 Lead: the velocity layers that do not hold velocity 100 are left out: 1-63\n"),
              std::string::npos);
    EXPECT_EQ(ui.messages[0].find("--"), std::string::npos) << ui.messages[0];
}

// A folder where a wave goes stops the bank before any of its files, and the command with it, as
// in the batch tool: the end message says why, and that the banks after it were not converted.
TEST(SoundFontJob, AFileThatCannotBeWrittenEndsTheConversionWithTheEndMessage) {
    TempDir dir;
    writeBytes(dir / "First.sf2", leadBank({{"Tone", 36, 59}}));
    writeBytes(dir / "Blocked.sf2", leadBank({{"Tone", 36, 59}}));
    writeBytes(dir / "Last.sf2", leadBank({{"Tone", 36, 59}}));
    fs::create_directories(dir / "Blocked" / "TONE.wav");
    const std::vector<std::string> banks{fromFsPath(dir / "First.sf2"), fromFsPath(dir / "Blocked.sf2"), fromFsPath(dir / "Last.sf2")};
    RecordingUi ui;
    runInstrumentJob<SoundFontFormat>(ui, banks, "/home");
    EXPECT_EQ(listFolder(dir / "First"), (std::vector<std::string>{".tembrola-written", "000-000 Lead.s3p", "REPORT.txt", "TONE.wav"}));
    EXPECT_EQ(listFolder(dir / "Blocked"), std::vector<std::string>{"TONE.wav"});
    EXPECT_FALSE(fs::exists(dir / "Last"));
    ASSERT_EQ(ui.messages.size(), 1U);
    EXPECT_EQ(ui.messages[0], "Done: 1 of 3 banks converted.\n\n" + banks[0] + ": converted into " + fromFsPath(dir / "First") + "\n" +
                                  banks[1] + ": not converted\n  Cannot write " + fromFsPath(dir / "Blocked" / "TONE.wav") + ": " +
                                  std::strerror(EISDIR) + "\n" + banks[2] + ": not converted");
}

}  // namespace
}  // namespace tembrola
