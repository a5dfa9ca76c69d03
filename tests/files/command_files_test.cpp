#include "files/command_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace tembrola {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

const Refusal kReads{RefusalKind::commandFile, "it is one of the files this command reads"};
Refusal writtenFor(const std::string& source) { return {RefusalKind::commandFile, "this command has already written it for " + source}; }

// Every spelling of a file the command reads is refused; other files are not.
TEST(CommandFiles, FindsAFileTheCommandReadsUnderAnyOfItsNames) {
    TempDir dir;
    fs::create_directories(dir / "sounds" / "deep");
    testing::writeText(dir / "sounds" / "Kick.wav", "");
    CommandFiles files;
    files.addInput(dir / "sounds" / "Kick.wav");
    files.addInput(dir / "sounds" / "Gone.wav");  // not there: found by its name alone

    struct Case {
        fs::path target;
        std::optional<Refusal> refusal;
    };
    std::vector<Case> cases = {
        {dir / "sounds" / "Kick.wav", kReads},
        {dir / "sounds" / "." / "Kick.wav", kReads},
        {dir / "sounds" / "deep" / ".." / "Kick.wav", kReads},
        {dir / "sounds" / "Gone.wav", kReads},
        {dir / "sounds" / "Kick.s3p", std::nullopt},
        {dir / "sounds" / "deep" / "Kick.wav", std::nullopt},
    };
#ifndef _WIN32  // links need a privilege there
    fs::create_directory_symlink(dir / "sounds", dir / "linked");
    fs::create_symlink(dir / "sounds" / "Kick.wav", dir / "sounds" / "Alias.s3p");
    cases.push_back({dir / "linked" / "Kick.wav", kReads});   // through a linked folder
    cases.push_back({dir / "linked" / "Gone.wav", kReads});
    cases.push_back({dir / "sounds" / "Alias.s3p", kReads});  // a link to the file itself
#endif
    for (const Case& c : cases) EXPECT_EQ(files.refusal(c.target), c.refusal) << c.target;
}

TEST(CommandFiles, NamesTheSourceOfAFileWrittenEarlier) {
    TempDir dir;
    CommandFiles files;
    testing::writeText(dir / "Kick.s3p", "written");
    files.addOutput(dir / "Kick.s3p", "Kick.wav");
    files.addOutput(dir / "Kick.s3p", "Kick.WAV");  // the first use is the one named
    EXPECT_EQ(files.refusal(dir / "Kick.s3p"), writtenFor("Kick.wav"));
    EXPECT_EQ(files.refusal(dir / "Snare.s3p"), std::nullopt);
}

// A claim looks at the target once: it is refused as refusal() would refuse it, and otherwise
// recorded as addOutput() would record it, under its identity too.
TEST(CommandFiles, ClaimsEachTargetOnce) {
    TempDir dir;
    testing::writeText(dir / "Kick.wav", "");
    testing::writeText(dir / "Kick.s3p", "an earlier program");
    CommandFiles files;
    EXPECT_TRUE(files.addInput(dir / "Kick.wav"));
    EXPECT_FALSE(files.addInput(dir / "Gone.wav"));
    const Refusal writtenForKick = writtenFor("Kick.wav");
    EXPECT_EQ(files.claimOutput(dir / "Kick.wav", "Kick.wav"), kReads);
    EXPECT_EQ(files.claimOutput(dir / "Gone.wav", "Gone.wav"), kReads);
    EXPECT_EQ(files.claimOutput(dir / "Kick.s3p", "Kick.wav"), std::nullopt);
    EXPECT_EQ(files.claimOutput(dir / "." / "Kick.s3p", "Kick.WAV"), writtenForKick);
#ifndef _WIN32
    fs::create_hard_link(dir / "Kick.s3p", dir / "Other.s3p");  // the same file under another name
    EXPECT_EQ(files.claimOutput(dir / "Other.s3p", "Other.wav"), writtenForKick);
#endif
    EXPECT_EQ(files.claimOutput(dir / "Snare.s3p", "Snare.wav"), std::nullopt);
    EXPECT_EQ(files.refusal(dir / "Snare.s3p"), writtenFor("Snare.wav"));
}

}  // namespace
}  // namespace tembrola
