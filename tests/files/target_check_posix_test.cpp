/*
 * Checks, on real files in a temporary folder, what is said about a path before a job writes to
 * it, makes it as a folder or copies from it. Each table case plants something on disk, returns
 * the path to look at and states the expected refusal, where an empty optional means the path is
 * accepted. Refusals compare by kind and by text. For output folders the test also makes the
 * folder, so that the look and the act have to agree.
 */
#include "files/target_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "files/file_error.h"
#include "tests/support/temp_dir.h"

namespace tembrola {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// The kind is fixed to system, so a look that answers with another kind fails the comparison even
// when its words match.
std::optional<Refusal> reason(int error) { return Refusal{RefusalKind::system, std::strerror(error)}; }
const std::optional<Refusal> kNone;
// Has words of its own rather than strerror's, unlike what reason() builds.
const std::optional<Refusal> kNotRegular = Refusal{RefusalKind::notRegularFile, "Not a regular file"};

// What stands at a target (or on the way to it), and what a look says for a name the program
// derives and for one the user gave. Only what stops root too: the tests run as root.
TEST(TargetRefusal, WhatStandsThereDecides) {
    struct Case {
        const char* name;
        std::function<fs::path(const fs::path& dir)> plant;  // returns the target
        std::optional<Refusal> derived, user;
    };
    // The last two rows bracket the name limit of 255 bytes: 256 letters give ENAMETOOLONG, 255
    // pass although no such file exists.
    const Case cases[] = {
        {"Nothing", [](auto& d) { return d / "new.s3p"; }, kNone, kNone},
        {"AnEarlierFile", [](auto& d) { testing::writeText(d / "old.s3p", "old"); return d / "old.s3p"; }, kNone, kNone},
        {"AFolder", [](auto& d) { fs::create_directory(d / "f.s3p"); return d / "f.s3p"; }, reason(EISDIR), reason(EISDIR)},
        {"AFifo", [](auto& d) { ::mkfifo((d / "p.s3p").c_str(), 0644); return d / "p.s3p"; }, kNotRegular, kNone},
        {"ACharacterDevice", [](auto&) { return fs::path("/dev/null"); }, kNotRegular, kNone},
        // A link the program replaces (it is its own name); one the user named leads to a folder.
        {"ALinkToAFolder", [](auto& d) { fs::create_directory_symlink(d, d / "l.s3p"); return d / "l.s3p"; }, kNone, reason(EISDIR)},
        {"ADanglingLink", [](auto& d) { fs::create_symlink("nowhere", d / "l.s3p"); return d / "l.s3p"; }, kNone, kNone},
        {"AFileAsItsFolder", [](auto& d) { testing::writeText(d / "plain", ""); return d / "plain" / "x.s3p"; }, reason(ENOTDIR), reason(ENOTDIR)},
        {"NoFolder", [](auto& d) { return d / "gone" / "x.s3p"; }, reason(ENOENT), reason(ENOENT)},
        {"ALoopAsItsFolder", [](auto& d) { fs::create_symlink("loop", d / "loop"); return d / "loop" / "x.s3p"; }, reason(ELOOP), reason(ELOOP)},
        {"ANameTooLong", [](auto& d) { return d / std::string(256, 'n'); }, reason(ENAMETOOLONG), reason(ENAMETOOLONG)},
        {"ANameAtTheLimit", [](auto& d) { return d / std::string(255, 'n'); }, kNone, kNone},
    };
    for (const Case& c : cases) {
        // A new folder for each case: two cases plant a link named l.s3p, and the second could not
        // be created beside the first.
        TempDir dir;
        const fs::path target = c.plant(dir.path());
        // Both looks share one planted target, so the second sees the same thing only if the first
        // left the disk as it was.
        EXPECT_EQ(targetRefusal(target, TargetNaming::derived), c.derived) << c.name;
        EXPECT_EQ(targetRefusal(target, TargetNaming::user), c.user) << c.name;
    }
}

// Inside a folder the job makes first, only the name counts while the folder is not there.
TEST(TargetRefusal, AFolderTheJobMakesIsNotMissing) {
    TempDir dir;
    const fs::path folder = dir / "piano";
    EXPECT_EQ(targetRefusal(folder / "piano.s3p", TargetNaming::derived), reason(ENOENT));
    EXPECT_EQ(targetRefusal(folder / "piano.s3p", TargetNaming::derived, TargetFolder::madeByTheJob), kNone);
    EXPECT_EQ(targetRefusal(folder / std::string(256, 'n'), TargetNaming::derived, TargetFolder::madeByTheJob), reason(ENAMETOOLONG));
    // A plain file now holds the folder's name. That the job makes the folder excuses its absence
    // only, not something else in its place, so the answer is ENOTDIR. This comes last because the
    // looks above need the name to be free.
    testing::writeText(folder, "");
    EXPECT_EQ(targetRefusal(folder / "piano.s3p", TargetNaming::derived, TargetFolder::madeByTheJob), reason(ENOTDIR));
}

TEST(OutputFolderRefusal, AFolderIsTakenAndAFreeNameMade) {
    struct Case {
        const char* name;
        std::function<fs::path(const fs::path& dir)> plant;
        std::optional<Refusal> refusal;
    };
    // A dangling link still occupies its name, hence EEXIST, while the link named out that points
    // to out can never be resolved, hence ELOOP.
    const Case cases[] = {
        {"Nothing", [](auto& d) { return d / "out"; }, kNone},
        {"AFolder", [](auto& d) { fs::create_directory(d / "out"); return d / "out"; }, kNone},
        {"ALinkToAFolder", [](auto& d) { fs::create_directory_symlink(d, d / "out"); return d / "out"; }, kNone},
        {"AFile", [](auto& d) { testing::writeText(d / "out", ""); return d / "out"; }, reason(EEXIST)},
        {"ADanglingLink", [](auto& d) { fs::create_symlink("nowhere", d / "out"); return d / "out"; }, reason(EEXIST)},
        {"ALoopingLink", [](auto& d) { fs::create_symlink("out", d / "out"); return d / "out"; }, reason(ELOOP)},
        {"NoFolderAround", [](auto& d) { return d / "gone" / "out"; }, reason(ENOENT)},
        {"ANameTooLong", [](auto& d) { return d / std::string(256, 'n'); }, reason(ENAMETOOLONG)},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const fs::path folder = c.plant(dir.path());
        // Looks before making: afterwards the free name of the first case would hold a folder, and
        // the case would test the same as the second.
        EXPECT_EQ(outputFolderRefusal(folder), c.refusal) << c.name;
        // What the look refuses, making refuses in the same words; what it passes is made.
        try {
            makeOutputFolder(folder);
            // Reached only when making did not throw, so a case that expects a refusal fails here.
            EXPECT_EQ(c.refusal, kNone) << c.name;
            EXPECT_TRUE(fs::is_directory(folder)) << c.name;
        } catch (const FileError& error) {
            // Rebuilds a Refusal from the error to compare kind and words at once. If the case
            // expected none, this fails too, as a value never equals an empty optional.
            EXPECT_EQ(std::optional(Refusal{error.kind(), error.reason()}), c.refusal) << c.name;
        }
    }
}

TEST(CopySourceRefusal, OnlyARegularFileThatOpens) {
    TempDir dir;
    // An empty file is enough, since its content plays no part in the answer.
    testing::writeText(dir / "kick.wav", "");
    fs::create_directory(dir / "loops.wav");
    EXPECT_EQ(copySourceRefusal(dir / "kick.wav"), kNone);
    const auto unreadable = [](const fs::path& source, int error) {
        return Refusal{RefusalKind::unreadable, "cannot read " + source.string() + ": " + std::strerror(error)};
    };
    // On POSIX a folder can be opened for reading, so a successful open alone would not rule it
    // out.
    EXPECT_EQ(copySourceRefusal(dir / "loops.wav"), unreadable(dir / "loops.wav", EISDIR));
    EXPECT_EQ(copySourceRefusal(dir / "gone.wav"), unreadable(dir / "gone.wav", ENOENT));
}

}  // namespace
}  // namespace tembrola
