// AutomaKit as Windows users meet it: drive letters and backslashes, folder texts in any letter
// case, and folder and sound names outside ASCII.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "automakit/automakit.h"
#include "files/path_text.h"
#include "tests/support/program_decoder.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_dir.h"

namespace tembrola {
namespace {

using namespace testing;
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

TEST(KitNamingWindows, DriveLettersAndBothSeparators) {
    struct Row {
        const char* folder;
        const char* kitName;
        const char* outputPath;
    };
    constexpr Row kRows[] = {
        {"C:\\Kits\\Drums", "Drums", "C:\\Kits\\Drums\\Drums.s3p"},
        {"C:\\Kits\\Drums\\", "Drums", "C:\\Kits\\Drums\\Drums.s3p"},
        {"C:\\", "automakit", "C:\\automakit.s3p"},
        {"C:", "automakit", "C:\\automakit.s3p"},
        {"C:/Kits/Drums/", "Drums", "C:/Kits/Drums\\Drums.s3p"},
        {"C:\\Kits/Perc\\/", "Perc", "C:\\Kits/Perc\\Perc.s3p"},
        {"\\\\server\\share\\Toms", "Toms", "\\\\server\\share\\Toms\\Toms.s3p"},
    };
    for (const Row& row : kRows) {
        const KitNaming naming = kitNaming(row.folder);
        EXPECT_EQ(naming.kitName, row.kitName) << row.folder;
        EXPECT_EQ(naming.outputPath, row.outputPath) << row.folder;
    }
    EXPECT_EQ(kitNaming("C:\\Kits\\Drums").programName, "DRUMS       ");
    EXPECT_EQ(kitNaming("C:\\").programName, "AUTOMAKIT   ");
}

class AutomaKitWindows : public ::testing::Test {
protected:
    fs::path makeFolder(const std::string& name, const std::vector<std::string>& sounds) const {
        const fs::path folder = dir / toFsPath(name);
        fs::create_directory(folder);
        for (const std::string& sound : sounds) testing::writeText(folder / toFsPath(sound), "not read");
        return folder;
    }

    TempDir dir;
    RecordingUi ui;
};

// Windows file names ignore letter case: a folder typed in another case is the same folder, and
// the kit replaces an old one whose name differs only in case.
TEST_F(AutomaKitWindows, AFolderTypedInAnotherCaseReplacesTheOldKit) {
    const fs::path folder = makeFolder("Drums", {"Kick.wav", "snare.WAV"});
    testing::writeBytes(folder / "DRUMS.S3P", Bytes(3000, 0xAA));
    std::string kitFolder = fromFsPath(dir.path()) + "\\dRUMS\\";

    const std::optional<std::string> written = runAutomaKit(ui, kitFolder, false);

    ASSERT_TRUE(written);
    EXPECT_EQ(*written, fromFsPath(dir.path()) + "\\dRUMS\\dRUMS.s3p");
    EXPECT_TRUE(ui.messages.empty());
    const std::vector<std::string> entries = listFolder(folder);
    ASSERT_EQ(entries.size(), 3U);  // one kit, the old one replaced
    const auto kit = std::find_if(entries.begin(), entries.end(), [](const std::string& name) { return asciiUpper(name) == "DRUMS.S3P"; });
    ASSERT_NE(kit, entries.end());
    const Bytes file = testing::readBytes(folder / toFsPath(*kit));
    ASSERT_EQ(file.size(), 408U + 2 * 397U);
    EXPECT_EQ(programNameCodes(file), samplerCodes("DRUMS       "));
    EXPECT_EQ(sampleNameCodes(file, 0), samplerCodes("KICK        "));
    EXPECT_EQ(sampleNameCodes(file, 1), samplerCodes("SNARE       "));
}

TEST_F(AutomaKitWindows, FolderAndSoundNamesOutsideAscii) {
    const std::string folderName = "Batterie \xC3\xA9t\xC3\xA9";  // "Batterie été"
    const fs::path folder = makeFolder(folderName, {"Caisse claire \xC3\xA9.wav", "Grosse caisse \xE2\x99\xAA.wav"});
    std::string kitFolder = fromFsPath(folder);

    const std::optional<std::string> written = runAutomaKit(ui, kitFolder, false);

    ASSERT_TRUE(written);
    EXPECT_EQ(*written, kitFolder + "\\" + folderName + ".s3p");
    const Bytes file = testing::readBytes(toFsPath(*written));
    ASSERT_EQ(file.size(), 408U + 2 * 397U);
    // "é" is one character without a code: one blank in the sampler's names.
    EXPECT_EQ(programNameCodes(file), samplerCodes("BATTERIE  T "));
    EXPECT_EQ(sampleNameCodes(file, 0), samplerCodes("CAISSE CLAIR"));
    EXPECT_EQ(sampleNameCodes(file, 1), samplerCodes("GROSSE CAISS"));
}

}  // namespace
}  // namespace tembrola
