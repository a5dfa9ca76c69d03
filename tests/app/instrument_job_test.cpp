// Every instrument format's desktop conversion stops between two files when the user asks: the
// files before the stop stay, whole, nothing more is started, and the end message says so.

#include "app/instrument_job.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "hydrogen/hydrogen_conversion.h"
#include "files/path_text.h"
#include "sfz/sfz_conversion.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_dir.h"
#include "tests/wave/wave_builder.h"

namespace tembrola {
namespace {

namespace fs = std::filesystem;
using namespace testing;

constexpr char kStopped[] = "The conversion was stopped: nothing more was started, and the files written so far stay.\n\n";

// Two sounds on two keys, kick.wav and snare.wav, as an instrument of the format at dir/NAME.
struct TwoSoundInstrument {
    std::string name;
    std::function<std::string(const fs::path& dir, const std::string& name)> make;  // the input's path
    std::function<void(JobUi& ui, const std::vector<std::string>& inputs)> run;
    std::string folder;  // the first input's output folder, inside dir
    std::vector<std::string> waves;  // in the order they are written
};

std::string sfzInstrument(const fs::path& dir, const std::string& name) {
    writeBytes(dir / "kick.wav", plainWave(36));
    writeBytes(dir / "snare.wav", plainWave(38));
    writeText(dir / (name + ".sfz"), "<region> sample=kick.wav key=36\n<region> sample=snare.wav key=38\n");
    return fromFsPath(dir / (name + ".sfz"));
}

std::string hydrogenKit(const fs::path& dir, const std::string& name) {
    const fs::path kit = dir / (name + "Kit");
    fs::create_directories(kit);
    writeBytes(kit / "kick.wav", plainWave(60));
    writeBytes(kit / "snare.wav", plainWave(60));
    const auto instrument = [](int id, const char* instrumentName, const char* sound) {
        return "<instrument><id>" + std::to_string(id) + "</id><name>" + instrumentName + "</name><layer><filename>" + sound +
               "</filename><min>0</min><max>1</max><pitch>0</pitch></layer></instrument>\n";
    };
    writeText(kit / "drumkit.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<drumkit_info><name>" + name + "</name><instrumentList>\n" +
                                       instrument(0, "Kick", "kick.wav") + instrument(1, "Snare", "snare.wav") + "</instrumentList></drumkit_info>\n");
    return fromFsPath(kit);
}

TEST(InstrumentJob, AStopEndsEveryFormatsConversionBetweenTwoFiles) {
    const TwoSoundInstrument kFormats[] = {
        {"SFZ", sfzInstrument, [](JobUi& ui, const std::vector<std::string>& inputs) { runInstrumentJob<SfzFormat>(ui, inputs, "/home"); },
         "Lead", {"KICK.wav", "SNARE.wav"}},
        {"Hydrogen", hydrogenKit, [](JobUi& ui, const std::vector<std::string>& inputs) { runInstrumentJob<HydrogenFormat>(ui, inputs, "/home"); },
         "Lead", {"KICK.wav", "SNARE.wav"}},
    };
    // The job drains before each file: the two waves, then the program. A stop asked at drain k
    // leaves the waves before it.
    for (const TwoSoundInstrument& format : kFormats) {
        for (const int stopAt : {1, 2, 3}) {
            SCOPED_TRACE(format.name + ", stop at drain " + std::to_string(stopAt));
            TempDir dir;
            fs::create_directories(dir / "a");
            fs::create_directories(dir / "b");
            const std::vector<std::string> inputs{format.make(dir / "a", "Lead"), format.make(dir / "b", "Later")};
            RecordingUi ui;
            ui.cancelAfterDrains = stopAt;
            format.run(ui, inputs);
            const std::vector<std::string> written(format.waves.begin(), format.waves.begin() + (stopAt - 1));
            std::vector<std::string> listed = written;
            if (!listed.empty()) listed.insert(listed.begin(), ".tembrola-written");  // the folder's record of them
            EXPECT_EQ(listFolder(dir / "a" / format.folder), listed);
            for (const std::string& wave : written) EXPECT_EQ(fs::file_size(dir / "a" / format.folder / wave), plainWave().size()) << wave;
            EXPECT_FALSE(fs::exists(dir / "b" / "Later"));
            ASSERT_EQ(ui.messages.size(), 1U);
            EXPECT_EQ(ui.messages[0], kStopped + inputs[0] + ": stopped; the files written so far are in " + fromFsPath(dir / "a" / format.folder) + "\n" +
                                          inputs[1] + ": not converted");
            EXPECT_EQ(ui.reportedPrograms, std::vector<std::vector<std::string>>{{}}) << "the programs come after the waves";
        }
    }
}

// The report names the programs written, for the user to open, in the order written: those of the
// inputs converted, none of one refused.
TEST(InstrumentJob, TheReportNamesTheProgramsWritten) {
    TempDir dir;
    for (const char* folder : {"a", "b", "c"}) fs::create_directories(dir / folder);
    const std::vector<std::string> inputs{sfzInstrument(dir / "a", "Lead"), sfzInstrument(dir / "b", "Broken"), sfzInstrument(dir / "c", "Pad")};
    writeText(dir / "b" / "Broken.sfz", "<region> sample=missing.wav key=36\n");
    RecordingUi ui;
    runInstrumentJob<SfzFormat>(ui, inputs, "/home");
    const std::vector<std::string> written{fromFsPath(dir / "a" / "Lead" / "Lead.s3p"), fromFsPath(dir / "c" / "Pad" / "Pad.s3p")};
    EXPECT_EQ(ui.reportedPrograms, std::vector<std::vector<std::string>>{written});
    for (const std::string& program : written) EXPECT_TRUE(fs::is_regular_file(toFsPath(program))) << program;
}

}  // namespace
}  // namespace tembrola
