/*
 * Writes files into temporary folders and checks what a reader finds there: the complete new bytes
 * after success, the untouched old state after a failure, and no leftover file in either case.
 * Most tests go through writeFileAtomically; one drives AtomicFileWriter step by step, where
 * commit is what makes the bytes visible, and the last goes through writeProgramFile. Failures are
 * provoked with real conditions such as missing folders, a full file system and a file size limit,
 * and their errors are compared with the system's own text.
 */
#include "programfile/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "programfile/path_text.h"
#include "programfile/program_file.h"
#include "tests/support/temp_dir.h"

namespace tembrola {
namespace {

using testing::listFolder;
using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;

// The values step by 7 and wrap at 256: seed 1 gives 1, 8, 15. Different seeds give different
// bytes at each position, so old and new contents cannot be mistaken for one another.
std::vector<std::uint8_t> pattern(std::size_t size, std::uint8_t seed) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    return bytes;
}

// The file type is masked out, so the result compares directly with a mode given to chmod.
mode_t permissionBits(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
}

// Runs the write and returns its error; fails the test when it succeeds.
using WriteFunction = void (*)(const std::filesystem::path&, std::span<const std::uint8_t>);
FileError failingWrite(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                       WriteFunction write = writeFileAtomically) {
    // Only FileError is caught; an exception of another type leaves the helper and fails the test
    // by itself.
    try {
        write(target, bytes);
    } catch (const FileError& error) {
        return error;
    }
    ADD_FAILURE() << "writing " << target << " succeeded";
    // ADD_FAILURE does not stop the function, so something has to be returned. The empty reason
    // makes the caller's checks on the error fail as well.
    return FileError(target, "");
}

// The path and the system's reason must appear in the message and be available separately. The
// path is the target the caller asked for, not that of a temporary file.
void expectErrorNames(const FileError& error, const std::filesystem::path& target, int systemError) {
    const std::string message = error.what();
    EXPECT_NE(message.find(fromFsPath(target)), std::string::npos) << message;
    EXPECT_NE(message.find(std::strerror(systemError)), std::string::npos) << message;
    EXPECT_EQ(error.path(), target);
    EXPECT_EQ(error.reason(), std::strerror(systemError));
}

TEST(WriteFileAtomically, CreatesTheFileWithExactlyItsBytesAndNothingBeside) {
    TempDir dir;
    const auto bytes = pattern(24625, 1);
    writeFileAtomically(dir / "Drums.s3p", bytes);
    EXPECT_EQ(readBytes(dir / "Drums.s3p"), bytes);
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"Drums.s3p"});
}

TEST(WriteFileAtomically, AShorterFileReplacesALongerOneCompletely) {
    TempDir dir;
    writeBytes(dir / "Drums.s3p", pattern(24625, 1));
    // Had the file been overwritten in place without being cut, the last 23820 of the 24625 old
    // bytes would remain.
    const auto shorter = pattern(805, 9);
    writeFileAtomically(dir / "Drums.s3p", shorter);
    EXPECT_EQ(readBytes(dir / "Drums.s3p"), shorter);
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"Drums.s3p"});
}

TEST(WriteFileAtomically, KeepsTheExistingFilesPermissionBits) {
    TempDir dir;
    for (mode_t mode : {mode_t{0640}, mode_t{0604}, mode_t{0755}}) {
        writeBytes(dir / "Kit.s3p", pattern(10, 0));
        // The mode is set after creation because the umask would narrow it, for instance 0604
        // under a mask of 027.
        ASSERT_EQ(::chmod((dir / "Kit.s3p").c_str(), mode), 0);
        writeFileAtomically(dir / "Kit.s3p", pattern(20, 3));
        EXPECT_EQ(permissionBits(dir / "Kit.s3p"), mode);
    }
}

TEST(WriteFileAtomically, GivesANewFileTheUsualModeUnderTheUmask) {
    TempDir dir;
    // Setting the umask returns the old one, which is restored before the check so that a failure
    // cannot carry the mask into other tests.
    const mode_t previous = ::umask(027);
    writeFileAtomically(dir / "New.s3p", pattern(10, 0));
    ::umask(previous);
    EXPECT_EQ(permissionBits(dir / "New.s3p"), mode_t{0640});
}

TEST(WriteFileAtomically, KeepsAnyNameThatTheFolderAllows) {
    TempDir dir;
    // The name holds a two-byte UTF-8 letter, spaces and a hash sign; it must come back byte for
    // byte and not be replaced or escaped.
    const std::string name = "Caf\xC3\xA9 kit #1.s3p";
    writeFileAtomically(dir / toFsPath(name), pattern(5, 0));
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{name});
}

struct FailureCase {
    const char* name;
    // A plain function pointer, so the lambdas that fill it cannot capture and get the folder as
    // their argument.
    void (*arrange)(const TempDir&);  // builds the fault
    const char* target;               // relative to the folder
    int systemError;
};

TEST(WriteFileAtomically, AFailedWriteLeavesEverythingAsItWas) {
    // Each fault has its own error number: a missing folder, a path that runs through a regular
    // file, and a target that is itself a folder.
    const FailureCase kCases[] = {
        {"folder missing", [](const TempDir&) {}, "missing/Kit.s3p", ENOENT},
        {"a file where the folder should be", [](const TempDir& d) { writeBytes(d / "notafolder", pattern(3, 0)); },
         "notafolder/Kit.s3p", ENOTDIR},
        {"a folder at the target's name", [](const TempDir& d) {
             std::filesystem::create_directory(d / "Kit.s3p");
             writeBytes(d / "Kit.s3p" / "inside", pattern(3, 0));
         },
         "Kit.s3p", EISDIR},
    };
    for (const FailureCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so that one fault cannot leak into the next.
        TempDir dir;
        writeBytes(dir / "Other.s3p", pattern(100, 5));
        c.arrange(dir);
        // Taken after the fault is arranged, so the list includes what the fault itself put there.
        const auto before = listFolder(dir.path());

        const FileError error = failingWrite(dir / c.target, pattern(805, 1));
        expectErrorNames(error, dir / c.target, c.systemError);
        EXPECT_EQ(listFolder(dir.path()), before);
        // A neighbour of the target must keep its bytes too; the list of names alone would not
        // show a change in them.
        EXPECT_EQ(readBytes(dir / "Other.s3p"), pattern(100, 5));
    }
}

TEST(WriteFileAtomically, AFolderAtTheTargetsNameKeepsItsContents) {
    TempDir dir;
    std::filesystem::create_directory(dir / "Kit.s3p");
    writeBytes(dir / "Kit.s3p" / "inside", pattern(3, 0));
    failingWrite(dir / "Kit.s3p", pattern(805, 1));
    // The list of the outer folder shows names at its own level only, so the contents of the
    // folder at the target's name need a look of their own.
    EXPECT_EQ(listFolder(dir / "Kit.s3p"), std::vector<std::string>{"inside"});
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"Kit.s3p"});
}

// Keeps an existing target and removes the temporary file when the bytes do not fit.
void expectFullDiskLeavesTheTargetAlone(const std::filesystem::path& folder, std::size_t tooMany, int systemError) {
    // The old file is small enough to be written under either limit; the larger write after it is
    // the one that must fail.
    const auto old = pattern(805, 2);
    writeBytes(folder / "Kit.s3p", old);
    const FileError error = failingWrite(folder / "Kit.s3p", pattern(tooMany, 4));
    expectErrorNames(error, folder / "Kit.s3p", systemError);
    EXPECT_EQ(readBytes(folder / "Kit.s3p"), old);
    EXPECT_EQ(listFolder(folder), std::vector<std::string>{"Kit.s3p"});
}

TEST(WriteFileAtomically, AFullDiskLeavesTheOldFileAndNoTemporaryFile) {
    TempDir dir;
    const auto folder = dir / "small";
    std::filesystem::create_directory(folder);
    // Without the privilege to mount, the condition cannot be produced, so the test reports a skip
    // with the system's reason.
    if (::mount("tembrola-test", folder.c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
    }
    // Its destructor runs before that of the TempDir, which could not remove a folder that is
    // still a mount point. MNT_DETACH detaches it even if something there is still in use.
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
    // Has to come before the limit is lowered: by default SIGXFSZ ends the process, and once
    // ignored the write returns EFBIG instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Restores from the destructor, so the limit and the handler come back even when an assertion
    // leaves the test early.
    struct Restore {
        rlimit limit;
        void (*handler)(int);
        ~Restore() {
            ::setrlimit(RLIMIT_FSIZE, &limit);
            std::signal(SIGXFSZ, handler);
        }
    } restore{previous, oldHandler};
    struct rlimit limited = previous;
    // The hard limit stays, which lets the destructor raise the soft one again. 4096 lies between
    // the 805 bytes of the old file and the 10000 of the new one.
    limited.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    expectFullDiskLeavesTheTargetAlone(dir.path(), 10000, EFBIG);
}

TEST(AtomicFileWriter, ShowsNothingUntilCommitAndCleansUpWithoutIt) {
    TempDir dir;
    writeBytes(dir / "Kit.s3p", pattern(50, 1));
    {
        // The inner scope ends the writer's life without a commit, which must throw away the 20
        // bytes written so far.
        AtomicFileWriter writer(dir / "Kit.s3p");
        writer.write(pattern(10, 2));
        writer.write(pattern(10, 3));
        // Read while the writer is still open: the target holds its old 50 bytes even after two
        // writes.
        EXPECT_EQ(readBytes(dir / "Kit.s3p"), pattern(50, 1));
    }  // abandoned
    EXPECT_EQ(readBytes(dir / "Kit.s3p"), pattern(50, 1));
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"Kit.s3p"});

    // A new writer on the same target also shows that the abandoned one left nothing in its way.
    AtomicFileWriter writer(dir / "Kit.s3p");
    writer.write(pattern(10, 2));
    writer.write(pattern(10, 3));
    writer.commit();
    auto expected = pattern(10, 2);
    const auto second = pattern(10, 3);
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(readBytes(dir / "Kit.s3p"), expected);
    // Checked while the writer still exists, so the commit itself has to leave no temporary file,
    // not the destructor.
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"Kit.s3p"});
}

TEST(WriteProgramFile, WritesTheImageThroughTheAtomicPath) {
    TempDir dir;
    writeBytes(dir / "Drums.s3p", pattern(24625, 1));
    const std::vector<KeygroupBlock> keygroups(1);
    const auto image = assembleProgramFile(ProgramBlock{}, keygroups);
    writeProgramFile(dir / "Drums.s3p", image);
    EXPECT_EQ(readBytes(dir / "Drums.s3p"), image);
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"Drums.s3p"});
    // The folder is never created, so the error shows that writeProgramFile passes on the failure
    // with the path it was given.
    const auto nowhere = dir / "nowhere" / "Drums.s3p";
    expectErrorNames(failingWrite(nowhere, image, writeProgramFile), nowhere, ENOENT);
}

}  // namespace
}  // namespace tembrola
