// The write path's POSIX side: permission bits, and writes that the disk or a limit cuts short.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "programfile/atomic_file.h"
#include "tests/programfile/file_test_support.h"
#include "tests/support/temp_dir.h"

namespace tembrola {
namespace {

using namespace testing;

// The mask drops the file type bits and keeps the permissions with the set-user, set-group and
// sticky bits.
mode_t permissionBits(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
}

TEST(WriteFileAtomically, KeepsTheExistingFilesPermissionBits) {
    TempDir dir;
    for (mode_t mode : {mode_t{0640}, mode_t{0604}, mode_t{0755}}) {
        writeBytes(dir / "Kit.s3p", pattern(10, 0));
        // chmod sets the mode exactly, whereas a mode given when a file is created is reduced by
        // the umask.
        ASSERT_EQ(::chmod((dir / "Kit.s3p").c_str(), mode), 0);
        writeFileAtomically(dir / "Kit.s3p", pattern(20, 3));
        EXPECT_EQ(permissionBits(dir / "Kit.s3p"), mode);
    }
}

TEST(WriteFileAtomically, GivesANewFileTheUsualModeUnderTheUmask) {
    TempDir dir;
    // The umask belongs to the whole process, so it is put back right after the write, before the
    // check. The usual 0666 without the bits of 027 is 0640.
    const mode_t previous = ::umask(027);
    writeFileAtomically(dir / "New.s3p", pattern(10, 0));
    ::umask(previous);
    EXPECT_EQ(permissionBits(dir / "New.s3p"), mode_t{0640});
}

TEST(WriteFileAtomically, TakesANameAsLongAsTheFolderAllows) {
    TempDir dir;
    const std::string name = std::string(251, 'k') + ".s3p";  // 255 bytes, the usual limit
    // No byte is left for a suffix, so a temporary file named after the target plus an ending
    // would be refused here.
    writeFileAtomically(dir / name, pattern(5, 0));
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{name});
}

// Keeps an existing target and removes the temporary file when the bytes do not fit.
void expectFullDiskLeavesTheTargetAlone(const std::filesystem::path& folder, std::size_t tooMany, int systemError) {
    // 805 bytes fit within both limits used below, so preparing the old file succeeds and just the
    // second, larger write fails.
    const auto old = pattern(805, 2);
    writeBytes(folder / "Kit.s3p", old);
    const FileError error = failingWrite(folder / "Kit.s3p", pattern(tooMany, 4));
    expectErrorNames(error, folder / "Kit.s3p");
    EXPECT_EQ(error.reason(), std::strerror(systemError));
    EXPECT_EQ(readBytes(folder / "Kit.s3p"), old);
    // The list holds the target alone, so the partly written temporary file is gone.
    EXPECT_EQ(listFolder(folder), std::vector<std::string>{"Kit.s3p"});
}

TEST(WriteFileAtomically, AFullDiskLeavesTheOldFileAndNoTemporaryFile) {
    TempDir dir;
    const auto folder = dir / "small";
    std::filesystem::create_directory(folder);
    // Mounting needs privileges that an ordinary run lacks; the test is then skipped, not failed.
    if (::mount("tembrola-test", folder.c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
    }
    // Declared after the TempDir and so destroyed before it: the file system is detached before
    // the folder under it is removed, even when a check fails.
    struct Unmount {
        std::filesystem::path folder;
        ~Unmount() { ::umount2(folder.c_str(), MNT_DETACH); }
    } unmount{folder};
    expectFullDiskLeavesTheTargetAlone(folder, 256 * 1024, ENOSPC);
}

TEST(WriteFileAtomically, AShortWriteLeavesTheOldFileAndNoTemporaryFile) {
    // The file size limit stops the write part way (EFBIG once SIGXFSZ is ignored).
    TempDir dir;
    struct rlimit previous {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Puts back the limit and the handler, which both apply to the whole process and would affect
    // later tests. The signal is ignored while this object is built, before the limit is lowered,
    // because SIGXFSZ would otherwise end the process.
    struct Restore {
        rlimit limit;
        void (*handler)(int);
        ~Restore() {
            ::setrlimit(RLIMIT_FSIZE, &limit);
            std::signal(SIGXFSZ, handler);
        }
    } restore{previous, std::signal(SIGXFSZ, SIG_IGN)};
    struct rlimit limited = previous;
    // Only the soft limit is lowered, so it can be raised again without privileges. The write of
    // 10000 bytes passes 4096 part way.
    limited.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    expectFullDiskLeavesTheTargetAlone(dir.path(), 10000, EFBIG);
}

}  // namespace
}  // namespace tembrola
