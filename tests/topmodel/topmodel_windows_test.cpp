// Top Model with the paths that Windows' file chooser hands over: drive letters, backslashes or
// slashes, names outside ASCII, and an old program whose name differs in letter case.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "files/path_text.h"
#include "programfile/program_file.h"
#include "tests/support/program_decoder.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_dir.h"
#include "topmodel/top_model.h"

namespace tembrola {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

TEST(TopModelWindows, OutputPathsAndSampleNamesFromWindowsPaths) {
    struct Row {
        const char* soundFile;
        ModelKind model;
        const char* outputPath;
        const char* sampleName;
    };
    constexpr Row kRows[] = {
        {"C:\\Samples\\Kick01.wav", ModelKind::moogBass, "C:\\Samples\\Kick01_B.s3p", "KICK01      "},
        {"C:\\Samples\\Kick01.wav", ModelKind::simple, "C:\\Samples\\Kick01.s3p", "KICK01      "},
        {"C:/Samples/Snare.WAV", ModelKind::pad, "C:/Samples/Snare_P.s3p", "SNARE       "},
        {"C:\\My.Samples/Hat.wav", ModelKind::custom, "C:\\My.Samples/Hat_C.s3p", "HAT         "},
        // A "." in a folder is no extension, whichever separator follows it: the name is whole.
        {"C:\\My.Samples\\Hat", ModelKind::moogBass, "C:\\My.Samples\\Hat_B.s3p", "HAT         "},
        {"C:/My.Samples/Hat", ModelKind::pad, "C:/My.Samples/Hat_P.s3p", "HAT         "},
        {"\\\\server\\share\\Tom.wav", ModelKind::simple, "\\\\server\\share\\Tom.s3p", "TOM         "},
    };
    for (const Row& row : kRows) {
        EXPECT_EQ(modelOutputPath(row.soundFile, row.model), row.outputPath) << row.soundFile;
        EXPECT_EQ(sampleNameFromPath(row.soundFile), row.sampleName) << row.soundFile;
    }
}

TEST(TopModelWindows, WritesBesideASoundNamedOutsideAsciiReplacingTheOldProgram) {
    TempDir dir;
    const std::string folder = fromFsPath(dir.path()) + "\\\xC3\x89" "chantillons \xE2\x99\xAA";  // "Échantillons ♪"
    fs::create_directory(toFsPath(folder));
    const std::string sound = folder + "\\Basse \xC3\xA9t\xC3\xA9.wav";                        // "Basse été.wav"
    // The old program, in other letters: "BASSE ÉTÉ_B.S3P".
    testing::writeBytes(toFsPath(folder + "\\BASSE \xC3\x89T\xC3\x89_B.S3P"), std::vector<std::uint8_t>(2000, 0xAA));
    testing::RecordingUi ui;
    const ModelConversion moogBass{ModelKind::moogBass, kMoogBassValues};

    const std::vector<std::string> written = writeModelPrograms(ui, moogBass, std::vector<std::string>{sound});

    ASSERT_EQ(written, std::vector<std::string>{folder + "\\Basse \xC3\xA9t\xC3\xA9_B.s3p"});
    std::size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(toFsPath(folder))) {
        ++entries;
        // The program name: "BASSE", a blank, each "é" one blank, the model's letter last.
        const std::vector<std::uint8_t> file = testing::readBytes(entry.path());
        ASSERT_EQ(file.size(), 805U) << fromFsPath(entry.path());
        EXPECT_EQ(testing::programNameCodes(file), (std::vector<int>{12, 11, 29, 29, 15, 10, 10, 30, 10, 10, 10, 12}));
    }
    EXPECT_EQ(entries, 1U) << "the old program is replaced, not joined";
}

}  // namespace
}  // namespace tembrola
