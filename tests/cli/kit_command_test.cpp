#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "programfile/path_text.h"
#include "tests/cli/run_tool.h"
#include "tests/support/temp_dir.h"

namespace tembrola {
namespace {

using namespace testing;

ToolRun runKit(std::vector<std::string> folders) {
    folders.insert(folders.begin(), "kit");
    return runTool(std::move(folders));
}

class KitCommandTest : public ::testing::Test {
protected:
    TempDir dir;

    std::string makeFolder(const char* name, const std::vector<std::string>& sounds) {
        std::filesystem::create_directory(dir / name);
        for (const std::string& sound : sounds) testing::writeText(dir / name / sound, "not read");
        return fromFsPath(dir / name);
    }
    std::string kitOf(const char* name) const { return fromFsPath(dir / name / (std::string(name) + ".s3p")); }
};

TEST_F(KitCommandTest, PrintsEachKitWritten) {
    const std::string drums = makeFolder("Drums", {"kick.wav", "snare.wav"});
    const std::string perc = makeFolder("Perc", {"clap.WAV"});
    const ToolRun run = runKit({drums, perc + kPathSeparator});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kitOf("Drums") + "\n" + kitOf("Perc") + "\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(testing::readBytes(kitOf("Drums")).size(), 408u + 2 * 397u);
}

TEST_F(KitCommandTest, TooManySoundsWarnsAndStillWrites) {
    std::vector<std::string> sounds;
    for (int i = 0; i < 62; ++i) sounds.push_back("s" + std::to_string(100 + i) + ".wav");
    const ToolRun run = runKit({makeFolder("Big", sounds)});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "Too many Wavs in the folder !\nOnly the 61 first wavs will be treated...\n");
    EXPECT_EQ(run.out, kitOf("Big") + "\n");
    EXPECT_EQ(testing::readBytes(kitOf("Big")).size(), 24625u);
}

TEST_F(KitCommandTest, FolderWithoutSoundsFailsAndLaterFoldersStillRun) {
    const std::string empty = makeFolder("Empty", {"notes.txt"});
    testing::writeText(dir / "plain", "a file where a folder should be");
    const std::string drums = makeFolder("Drums", {"kick.wav"});
    const ToolRun run = runKit({empty, fromFsPath(dir / "plain"), drums});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "No *.wav files in current directory!\n\nNo *.wav files in current directory!\n\n");
    EXPECT_EQ(run.out, kitOf("Drums") + "\n");
    EXPECT_EQ(testing::listFolder(dir / "Empty"), (std::vector<std::string>{"notes.txt"}));
}

TEST_F(KitCommandTest, UnwritableKitNamesTheFileAndTheReason) {
    const std::string blocked = makeFolder("Blocked", {"kick.wav"});
    std::filesystem::create_directory(dir / "Blocked" / "Blocked.s3p");  // stops root too
    const std::string drums = makeFolder("Drums", {"kick.wav"});
    const ToolRun run = runKit({blocked, drums});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(namesFileAndReason(run.err, kitOf("Blocked"))) << run.err;
    EXPECT_EQ(run.out, kitOf("Drums") + "\n") << "each folder is its own job";
    EXPECT_EQ(testing::listFolder(dir / "Blocked"), (std::vector<std::string>{"Blocked.s3p", "kick.wav"})) << "no temporary left";
}

TEST_F(KitCommandTest, UsageErrors) {
    for (const std::vector<std::string>& folders : {std::vector<std::string>{}, std::vector<std::string>{""}}) {
        const ToolRun run = runKit(folders);
        EXPECT_EQ(run.status, 2) << folders.size();
        EXPECT_NE(run.err.find("FOLDER"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

}  // namespace
}  // namespace tembrola
