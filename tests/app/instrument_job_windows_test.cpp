// A bank, and a Hydrogen kit as installed for every user, in a folder the user may not write (a
// read-only view, which stops root under Wine too): the desktop's job asks for another folder
// before anything is written, naming the input, its folder and why, and converts it there; a
// cancelled chooser converts nothing.

#include "app/instrument_job.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "files/path_text.h"
#include "hydrogen/hydrogen_conversion.h"
#include "soundfont/soundfont_conversion.h"
#include "tests/app/lead_bank.h"
#include "tests/support/read_only_view.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_dir.h"
#include "tests/wave/wave_builder.h"

namespace tembrola {
namespace {

namespace fs = std::filesystem;
using namespace testing;

// What differs between the formats, so that one loop can put both through the same checks.
struct Input {
    const char* name;
    std::function<void(const fs::path& folder)> make;  // writes the input into folder
    // The name make leaves in folder, a file for the bank and a directory for the kit. It is
    // looked up in the read-only view to give the job its path.
    const char* input;
    const char* folder;  // made beside the input
    std::function<void(JobUi& ui, const std::vector<std::string>& inputs)> run;
    // Compared as a whole with listFolder's result, so the order counts and an extra file fails
    // the test.
    std::vector<std::string> written;  // into its folder
    const char* heading;
};

// The directory is LeadKit but the name inside the XML is Lead, and the kit's row expects the
// output folder Lead and the program Lead.s3p.
void writeKit(const fs::path& folder) {
    fs::create_directories(folder / "LeadKit");
    writeBytes(folder / "LeadKit" / "kick.wav", plainWave(60));
    writeText(folder / "LeadKit" / "drumkit.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<drumkit_info><name>Lead</name><instrumentList>\n"
              "<instrument><id>0</id><name>Kick</name><layer><filename>kick.wav</filename><min>0</min><max>1</max><pitch>0</pitch></layer></instrument>\n"
              "</instrumentList></drumkit_info>\n");
}

TEST(InstrumentJobBesideAFolderThatTakesNoFiles, AsksForAnotherFolderFirst) {
    const ReadOnlyView shared;
    // missing() doubles as the condition and the message: when it is not empty, the test is
    // skipped with that text.
    if (!shared.missing().empty()) GTEST_SKIP() << shared.missing();
    const Input inputs[] = {
        {"bank", [](const fs::path& folder) { writeBytes(folder / "Bank.sf2", leadBank({{"Tone", 36, 59}})); }, "Bank.sf2", "Bank",
         [](JobUi& ui, const std::vector<std::string>& banks) { runInstrumentJob<SoundFontFormat>(ui, banks, "C:\\users\\me"); },
         {".tembrola-written", "000-000 Lead.s3p", "REPORT.txt", "TONE.wav"}, "Done: 1 bank converted."},
        {"kit", writeKit, "LeadKit", "Lead",
         [](JobUi& ui, const std::vector<std::string>& kits) { runInstrumentJob<HydrogenFormat>(ui, kits, "C:\\users\\me"); },
         {".tembrola-written", "KICK.wav", "Lead.s3p", "REPORT.txt"}, "Done: 1 kit converted."},
    };
    for (const Input& input : inputs) {
        // The same folder is reached by two paths: the test writes through writable, while the job
        // is given view and cannot write there.
        input.make(shared.writable(""));
        // A folder that already exists must not pass for one that takes files, so the job has to
        // ask in both rounds.
        for (const bool folderThere : {false, true}) {
            if (folderThere) fs::create_directories(shared.writable(input.folder));
            for (const bool cancelled : {true, false}) {
                SCOPED_TRACE(std::string(input.name) + (folderThere ? ", its folder there" : ", no folder") + (cancelled ? ", cancelled" : ""));
                TempDir dir;
                const std::vector<std::string> paths{fromFsPath(shared.view(input.input))};
                RecordingUi ui;
                // Left unset, folderAnswer stands for a chooser the user cancelled.
                if (!cancelled) ui.folderAnswer = fromFsPath(dir.path());
                input.run(ui, paths);
                // Asked exactly once, with the home folder given to runInstrumentJob as the
                // starting place.
                EXPECT_EQ(ui.folderRequests, std::vector<std::string>{"C:\\users\\me"});
                ASSERT_EQ(ui.folderTitles.size(), 1U);
                const std::string beside = fromFsPath(shared.view(input.folder));
                // Compared only up to the opening parenthesis; the reason that follows is left
                // open.
                EXPECT_TRUE(ui.folderTitles[0].starts_with("Cannot convert " + paths[0] + " into " + beside + " (")) << ui.folderTitles[0];
                if (cancelled) {
                    EXPECT_TRUE(ui.messages.empty());
                    EXPECT_TRUE(listFolder(dir.path()).empty());
                    continue;
                }
                // The chosen folder receives a subfolder of the usual name, such as Bank, and not
                // the loose files.
                EXPECT_EQ(listFolder(dir / input.folder), input.written);
                ASSERT_EQ(ui.messages.size(), 1U);
                EXPECT_EQ(ui.messages[0], std::string(input.heading) + "\n\n" + paths[0] + ": converted into " + fromFsPath(dir / input.folder));
            }
            // Takes away the folder made for the second round. In the first round there is
            // normally nothing to remove, which remove_all accepts.
            fs::remove_all(shared.writable(input.folder));
        }
    }
}

}  // namespace
}  // namespace tembrola
