// AutomaKit as Windows users meet it: drive letters and backslashes, folder texts in any letter
// case, and folder and sound names outside ASCII.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "automakit/automakit.h"
#include "files/path_text.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_dir.h"

namespace tembrola {
namespace {

using testing::listFolder;
using testing::RecordingUi;
using testing::TempDir;
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// File layout: program byte n at 23 + 2n, byte n of keygroup k at 420 + 397k + 2n, low nibble first;
// the program name is program bytes 3-14, the first sample name keygroup bytes 34-45.
int decoded(const Bytes& file, std::size_t at) { return file.at(at) | file.at(at + 1) << 4; }
std::vector<int> twelveAt(const Bytes& file, std::size_t firstByteAt) {
    std::vector<int> codes;
    for (std::size_t i = 0; i < 12; ++i) codes.push_back(decoded(file, firstByteAt + 2 * i));
    return codes;
}
std::vector<int> programNameOf(const Bytes& file) { return twelveAt(file, 23 + 2 * 3); }
std::vector<int> sampleNameOf(const Bytes& file, std::size_t k) { return twelveAt(file, 420 + 397 * k + 2 * 34); }

// The sampler's character code: digits 0-9, space 10, A-Z 11-36; every other byte 10.
std::vector<int> codes(std::string_view text) {
    std::vector<int> result;
    for (char c : text) result.push_back(c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'Z' ? c - 'A' + 11 : 10);
    return result;
}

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
    EXPECT_EQ(programNameOf(file), codes("DRUMS       "));
    EXPECT_EQ(sampleNameOf(file, 0), codes("KICK        "));
    EXPECT_EQ(sampleNameOf(file, 1), codes("SNARE       "));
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
    // Each byte of "é" becomes a blank in the sampler's names.
    EXPECT_EQ(programNameOf(file), codes("BATTERIE   T"));
    EXPECT_EQ(sampleNameOf(file, 0), codes("CAISSE CLAIR"));
    EXPECT_EQ(sampleNameOf(file, 1), codes("GROSSE CAISS"));
}

}  // namespace
}  // namespace tembrola
