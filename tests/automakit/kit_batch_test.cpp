// The kits of one batch: a folder named twice is built once, copies never replace the sounds
// they are made from, and a folder that gives no kit leaves the others running.
#include "automakit/kit_batch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "automakit/kit_words.h"
#include "files/path_text.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_dir.h"

namespace tembrola {
namespace {

namespace fs = std::filesystem;
using testing::RecordingUi;
using testing::TempDir;

// Program files: 408 bytes and 397 more per keygroup.
constexpr std::uintmax_t programSize(int keygroups) { return 408 + 397 * static_cast<std::uintmax_t>(keygroups); }

class KitBatchTest : public ::testing::Test {
protected:
    TempDir dir;
    RecordingUi ui;
    std::vector<std::string> handedOn;  // the program of each kit handed to the writer, in order

    fs::path makeFolder(const fs::path& folder, const std::vector<std::string>& sounds) {
        fs::create_directories(folder);
        for (const std::string& sound : sounds) testing::writeText(folder / sound, "the sound " + sound);
        return folder;
    }
    // Writes each kit as the batch would, keeping its program's path.
    KitWriter recordingWriter() {
        return [this](const KitPlan& plan) {
            handedOn.push_back(plan.program.path);
            writeKitPlan(plan);
        };
    }
};

TEST_F(KitBatchTest, AFolderNamedTwiceIsBuiltOnce) {
    const std::string drums = fromFsPath(makeFolder(dir / "Drums", {"kick.wav", "snare.wav"}));
    struct Spelling {
        const char* what;
        std::string folder;
    };
    std::vector<Spelling> spellings = {
        {"a trailing separator", drums + kPathSeparator},
        {"a \".\" on the way", fromFsPath(dir / "." / "Drums")},
        {"a \"..\" on the way", fromFsPath(dir / "Drums" / ".." / "Drums")},
    };
#ifdef _WIN32
    spellings.push_back({"another letter case", fromFsPath(dir / "DRUMS")});
#else  // links need a privilege on Windows
    fs::create_directory(dir / "Links");
    fs::create_directory_symlink(dir / "Drums", dir / "Links" / "Drums");
    spellings.push_back({"a link of the same name", fromFsPath(dir / "Links" / "Drums")});
#endif
    for (const Spelling& spelling : spellings) {
        SCOPED_TRACE(spelling.what);
        RecordingUi batchUi;
        KitBatch kits(batchUi, SharedNameChoice::warn);
        handedOn.clear();
        const std::string kit = fromFsPath(dir / "Drums" / "Drums.s3p");
        EXPECT_EQ(kits.run(drums, recordingWriter()), kit);
        EXPECT_FALSE(kits.failed());

        EXPECT_EQ(kits.run(spelling.folder, recordingWriter()), std::nullopt);
        EXPECT_TRUE(kits.failed());
        EXPECT_EQ(handedOn, std::vector<std::string>{kit}) << "the second spelling is never written";
        const std::string secondKit = kitNaming(spelling.folder).outputPath;
        EXPECT_EQ(batchUi.messages,
                  std::vector<std::string>{"Cannot write " + secondKit + ": this command has already written it for " + drums});
        EXPECT_EQ(fs::file_size(kit), programSize(2));
    }
}

// The folder of copies is a link back to the kit's folder: the copy KICK.wav of "KICK.wav" would
// be the sound itself.
TEST_F(KitBatchTest, CopiesNeverReplaceTheSoundsTheyAreMadeFrom) {
#ifdef _WIN32
    GTEST_SKIP() << "links need a privilege on Windows";
#else
    const fs::path drums = makeFolder(dir / "Drums", {"KICK.wav", "kick_.wav"});
    fs::create_directory_symlink(drums, drums / "Drums-unique");
    const std::vector<std::string> before = testing::listFolder(drums);
    ui.yesAnswer = true;
    KitBatch kits(ui, SharedNameChoice::offerCopies);
    EXPECT_EQ(kits.run(fromFsPath(drums), recordingWriter()), std::nullopt);
    EXPECT_TRUE(kits.failed());
    EXPECT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Cannot write " + fromFsPath(drums / "Drums-unique" / "KICK.wav") +
                                                    ": it is one of the files this command reads"});
    EXPECT_TRUE(handedOn.empty());
    EXPECT_EQ(testing::listFolder(drums), before);
    const std::string sound = "the sound KICK.wav";
    EXPECT_EQ(testing::readBytes(drums / "KICK.wav"), std::vector<std::uint8_t>(sound.begin(), sound.end()));
#endif
}

// Each folder is its own job: one without sounds, or whose kit cannot be written, is reported,
// and the next still runs. The warning of shared names follows its kit's write.
TEST_F(KitBatchTest, AFolderWithoutAKitLeavesTheOthersRunning) {
    const std::string plain = fromFsPath(makeFolder(dir / "Plain", {"kick.wav"}));
    const std::string empty = fromFsPath(makeFolder(dir / "Empty", {"notes.txt"}));
    const std::string blocked = fromFsPath(makeFolder(dir / "Blocked", {"kick.wav"}));
    fs::create_directory(dir / "Blocked" / "Blocked.s3p");  // a folder where the kit should go; stops root too
    const std::string shared = fromFsPath(makeFolder(dir / "Shared", {"kick.wav", "Kick_.wav"}));

    KitBatch kits(ui, SharedNameChoice::warn);
    EXPECT_EQ(kits.run(plain, recordingWriter()), fromFsPath(dir / "Plain" / "Plain.s3p"));
    EXPECT_FALSE(kits.failed());
    EXPECT_EQ(kits.run(empty, recordingWriter()), std::nullopt);
    EXPECT_EQ(kits.run(blocked), std::nullopt);
    std::vector<std::string> messagesBeforeTheWrite;
    const KitWriter write = recordingWriter();
    EXPECT_EQ(kits.run(shared,
                       [&](const KitPlan& plan) {
                           messagesBeforeTheWrite = ui.messages;
                           write(plan);
                       }),
              fromFsPath(dir / "Shared" / "Shared.s3p"));
    EXPECT_TRUE(kits.failed());

    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[0], std::string(kNoWavMessage) + empty);
    EXPECT_TRUE(ui.messages[1].starts_with("Cannot write " + fromFsPath(dir / "Blocked" / "Blocked.s3p") + ": ")) << ui.messages[1];
    EXPECT_TRUE(ui.messages[2].starts_with(fromFsPath(dir / "Shared" / "Shared.s3p") + ":\n" + std::string(kSharedSampleNamesWarning))) << ui.messages[2];
    EXPECT_EQ(messagesBeforeTheWrite.size(), 2u) << "the warning comes after the kit is written";
    EXPECT_EQ(handedOn, (std::vector<std::string>{fromFsPath(dir / "Plain" / "Plain.s3p"), fromFsPath(dir / "Shared" / "Shared.s3p")}));
    EXPECT_EQ(fs::file_size(dir / "Shared" / "Shared.s3p"), programSize(2));
    EXPECT_EQ(testing::listFolder(dir / "Blocked"), (std::vector<std::string>{"Blocked.s3p", "kick.wav"})) << "no temporary left";
}

}  // namespace
}  // namespace tembrola
