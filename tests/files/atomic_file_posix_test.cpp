// The write path's POSIX side: permission bits, and writes that the disk or a limit cuts short.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ios>
#include <optional>
#include <string>
#include <vector>

#include "files/atomic_file.h"
#include "tests/files/file_test_support.h"
#include "tests/support/temp_dir.h"

namespace tembrola {
namespace {

using namespace testing;

mode_t permissionBits(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
}

TEST(WriteFileAtomically, KeepsOnlyTheExistingFilesPermissionBits) {
    TempDir dir;
    const struct {
        mode_t existing, kept;
    } kModes[] = {{0640, 0640}, {0604, 0604}, {0755, 0755}, {04755, 0755}, {02750, 0750}, {01644, 0644}, {07777, 0777}};
    for (const auto& mode : kModes) {
        writeBytes(dir / "Kit.s3p", pattern(10, 0));
        ASSERT_EQ(::chmod((dir / "Kit.s3p").c_str(), mode.existing), 0);
        writeFileAtomically(dir / "Kit.s3p", pattern(20, 3));
        EXPECT_EQ(permissionBits(dir / "Kit.s3p"), mode.kept) << std::oct << mode.existing;
    }
}

// A link at the target is replaced by a new file; the file behind it gives nothing and is not
// touched. (Once, a link to a set-user-id program gave the new file, owned by root, mode 4755.)
TEST(WriteFileAtomically, ReplacesALinkAsANewFileAndLeavesWhatItPointsTo) {
    TempDir dir;
    writeBytes(dir / "program", pattern(30, 5));
    ASSERT_EQ(::chmod((dir / "program").c_str(), 04755), 0);
    std::filesystem::create_symlink(dir / "program", dir / "Kit.s3p");
    const mode_t previous = ::umask(022);
    writeFileAtomically(dir / "Kit.s3p", pattern(20, 3));
    ::umask(previous);
    struct stat info {};
    ASSERT_EQ(::lstat((dir / "Kit.s3p").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, mode_t{0644});
    EXPECT_EQ(readBytes(dir / "Kit.s3p"), pattern(20, 3));
    EXPECT_EQ(readBytes(dir / "program"), pattern(30, 5));
    EXPECT_EQ(permissionBits(dir / "program"), mode_t{04755});
}

TEST(WriteFileAtomically, AsRootKeepsTheOwnerAndGroupOfAnotherUsersFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    TempDir dir;
    constexpr uid_t kOther = 65534;
    writeBytes(dir / "Kit.s3p", pattern(10, 0));
    ASSERT_EQ(::chown((dir / "Kit.s3p").c_str(), kOther, kOther), 0);
    writeFileAtomically(dir / "Kit.s3p", pattern(20, 3));
    struct stat info {};
    ASSERT_EQ(::stat((dir / "Kit.s3p").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, kOther);
    EXPECT_EQ(info.st_gid, kOther);
    EXPECT_EQ(readBytes(dir / "Kit.s3p"), pattern(20, 3));
}

// The cases that permission bits decide run as a user they bind: root, in a child that becomes
// nobody (65534) in a folder of its own.
class AsAnotherUser : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(dir.path().c_str(), kNobody, kNobody), 0);
        }
    }
    // In the child: root becomes nobody; anyone else stays who they are.
    static void becomeTheUser() {
        if (::geteuid() != 0) return;
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 || ::setresuid(kNobody, kNobody, kNobody) != 0) ::_exit(2);
    }
    static constexpr uid_t kNobody = 65534;
    TempDir dir;
};
using AsAnotherUserDeathTest = AsAnotherUser;

TEST_F(AsAnotherUserDeathTest, AFileTheUserMayNotWriteIsRefusedAndKept) {
    const auto target = dir / "Kit.s3p";
    EXPECT_EXIT(
        {
            becomeTheUser();
            writeBytes(target, pattern(10, 0));
            if (::chmod(target.c_str(), 0444) != 0) ::_exit(3);
            try {
                writeFileAtomically(target, pattern(20, 3));
            } catch (const FileError& error) {
                const bool kept = readBytes(target) == pattern(10, 0) && listFolder(target.parent_path()) == std::vector<std::string>{"Kit.s3p"};
                ::_exit(error.what() == "Cannot write " + target.string() + ": Permission denied" && kept ? 0 : 4);
            }
            ::_exit(5);  // written over
        },
        ::testing::ExitedWithCode(0), "");
}

// The file has no name at all until it is complete, so an interruption leaves nothing; this works
// for an ordinary user too.
TEST_F(AsAnotherUserDeathTest, TheNewFileHasNoNameUntilItIsComplete) {
    const auto target = dir / "Kit.s3p";
    EXPECT_EXIT(
        {
            becomeTheUser();
            {
                AtomicFileWriter writer(target);
                writer.write(pattern(100, 1));
                if (!listFolder(target.parent_path()).empty()) ::_exit(3);
                writer.commit();
            }
            ::_exit(readBytes(target) == pattern(100, 1) && listFolder(target.parent_path()) == std::vector<std::string>{"Kit.s3p"} ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(WriteFileAtomically, GivesANewFileTheUsualModeUnderTheUmask) {
    TempDir dir;
    const mode_t previous = ::umask(027);
    writeFileAtomically(dir / "New.s3p", pattern(10, 0));
    ::umask(previous);
    EXPECT_EQ(permissionBits(dir / "New.s3p"), mode_t{0640});
}

TEST(WriteFileAtomically, TakesANameAsLongAsTheFolderAllows) {
    TempDir dir;
    const std::string name = std::string(251, 'k') + ".s3p";  // 255 bytes, the usual limit
    writeFileAtomically(dir / name, pattern(5, 0));
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{name});
}

// Keeps an existing target and removes the temporary file when the bytes do not fit.
void expectFullDiskLeavesTheTargetAlone(const std::filesystem::path& folder, std::size_t tooMany, int systemError) {
    const auto old = pattern(805, 2);
    writeBytes(folder / "Kit.s3p", old);
    const FileError error = failingWrite(folder / "Kit.s3p", pattern(tooMany, 4));
    expectErrorNames(error, folder / "Kit.s3p");
    EXPECT_EQ(error.reason(), std::strerror(systemError));
    EXPECT_EQ(readBytes(folder / "Kit.s3p"), old);
    EXPECT_EQ(listFolder(folder), std::vector<std::string>{"Kit.s3p"});
}

TEST(WriteFileAtomically, AFullDiskLeavesTheOldFileAndNoTemporaryFile) {
    TempDir dir;
    const auto folder = dir / "small";
    std::filesystem::create_directory(folder);
    if (::mount("tembrola-test", folder.c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
    }
    struct Unmount {
        std::filesystem::path folder;
        ~Unmount() { ::umount2(folder.c_str(), MNT_DETACH); }
    } unmount{folder};
    expectFullDiskLeavesTheTargetAlone(folder, 256 * 1024, ENOSPC);
}

TEST(WriteFileAtomically, AShortWriteLeavesTheOldFileAndNoTemporaryFile) {
    // The file size limit stops the write part way.
    TempDir dir;
    const FileSizeLimit limit(4096);
    expectFullDiskLeavesTheTargetAlone(dir.path(), 10000, EFBIG);
}

// The link rule as the look before writing asks it: a link of another user's on the way to a
// folder, or at it, is named, also where the folder itself is still to be made; a link of the
// user's own, or of root's, is no refusal.
TEST(UntrustedLinkTo, NamesALinkOfAnotherUsersOnTheWay) {
    if (::geteuid() != 0) GTEST_SKIP() << "the links of another user need root to make";
    TempDir dir;
    std::filesystem::create_directory(dir / "roots");
    std::filesystem::create_symlink(dir / "roots", dir / "planted");
    ASSERT_EQ(::lchown((dir / "planted").c_str(), 65534, 65534), 0);
    std::filesystem::create_symlink(dir / "roots", dir / "own");
    const Refusal untrusted{RefusalKind::untrustedLink,
                            "the link " + (dir / "planted").string() + " belongs to neither you, root nor the owner of what it points to"};
    struct Case {
        std::filesystem::path folder;
        std::optional<Refusal> refusal;
    };
    const Case cases[] = {
        {dir / "planted", untrusted},
        {dir / "planted" / "Made", untrusted},  // the job would make Made
        {dir / "own" / "Made", std::nullopt},
        {dir / "roots", std::nullopt},
        {dir / "missing" / "Made", std::nullopt},  // the look says that in its own words
    };
    for (const Case& c : cases) EXPECT_EQ(untrustedLinkTo(c.folder), c.refusal) << c.folder;
}

// The hidden files of a killed run go; those of a run still going, of this one, of another
// program, and anything that is not a regular file of the program's pattern stay.
TEST(RemoveLeftoverTemporaries, RemovesOnlyTheProgramsOwnOfProcessesThatHaveEnded) {
    testing::TempDir dir;
    // A process that has ended: a child that was waited for.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const std::string ended = std::to_string(child), running = std::to_string(::getppid()), self = std::to_string(::getpid());
    struct Entry {
        std::string name;
        bool folder;
        bool removed;
    };
    const Entry entries[] = {
        {".KICK.wav.tmp-" + ended + "-1234567890123-0", false, true},
        {".Lead.s3p.tmp-" + ended + "-42-3", false, true},
        {".KICK.wav.tmp-" + running + "-1234-0", false, false},     // its writer may still run
        {".KICK.wav.tmp-" + self + "-1234-0", false, false},        // this run's own
        {".KICK.wav.tmp-" + ended + "-1234-0.keep", false, false},  // not the pattern
        {"KICK.wav.tmp-" + ended + "-1234-0", false, false},        // not hidden
        {".KICK.wav.tmp-" + ended + "-12x4-0", false, false},
        {".KICK.wav.tmp-" + ended + "-1234", false, false},
        {".notes", false, false},
        {".Folder.tmp-" + ended + "-1-0", true, false},
    };
    for (const Entry& entry : entries) {
        if (entry.folder) {
            std::filesystem::create_directory(dir / entry.name);
        } else {
            testing::writeText(dir / entry.name, "left");
        }
    }
    removeLeftoverTemporaries(dir.path());
    for (const Entry& entry : entries) EXPECT_EQ(std::filesystem::exists(dir / entry.name), !entry.removed) << entry.name;
}

}  // namespace
}  // namespace tembrola
