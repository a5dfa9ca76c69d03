/*
 * Checks what a write leaves in the folder: after a success exactly the new bytes under the
 * target's name, after a failed or abandoned write what was there before. Each case works in a
 * TempDir of its own and compares contents through readBytes and names through listFolder, so a
 * leftover temporary file fails a test just as wrong bytes do. Writes meant to fail go through
 * failingWrite, which hands back the FileError to inspect.
 */
#include "files/atomic_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "files/path_text.h"
#include "tests/files/file_test_support.h"
#include "tests/support/temp_dir.h"

namespace tembrola {
namespace {

using namespace testing;

TEST(WriteFileAtomically, CreatesTheFileWithExactlyItsBytesAndNothingBeside) {
    TempDir dir;
    const auto bytes = pattern(24625, 1);
    writeFileAtomically(dir / "Drums.s3p", bytes);
    EXPECT_EQ(readBytes(dir / "Drums.s3p"), bytes);
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"Drums.s3p"});
}

// Writing over the old bytes in place without cutting the file would leave 24625 - 805 = 23820 old
// bytes at the end.
TEST(WriteFileAtomically, AShorterFileReplacesALongerOneCompletely) {
    TempDir dir;
    writeBytes(dir / "Drums.s3p", pattern(24625, 1));
    const auto shorter = pattern(805, 9);
    writeFileAtomically(dir / "Drums.s3p", shorter);
    EXPECT_EQ(readBytes(dir / "Drums.s3p"), shorter);
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"Drums.s3p"});
}

TEST(WriteFileAtomically, TakesAnyNameThatTheFolderAllows) {
    TempDir dir;
    const std::string name = "Caf\xC3\xA9 kit #1.s3p";
    writeFileAtomically(dir / toFsPath(name), pattern(5, 0));
    // The expected name makes the same trip through toFsPath and fromFsPath as the name read from
    // the folder.
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{fromFsPath(toFsPath(name))});
    EXPECT_EQ(readBytes(dir / toFsPath(name)), pattern(5, 0));
}

struct FailureCase {
    const char* name;
    // A plain function pointer, so the lambdas capture nothing and get the folder as their
    // argument.
    void (*arrange)(const TempDir&);  // builds the fault
    const char* target;               // relative to the folder
    int systemError;                  // the reason on POSIX
};

TEST(WriteFileAtomically, AFailedWriteLeavesEverythingAsItWas) {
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
        TempDir dir;
        writeBytes(dir / "Other.s3p", pattern(100, 5));
        c.arrange(dir);
        // Listed after arrange, so the fault itself counts as before; for the missing folder that
        // is Other.s3p alone, and a write that created the folder would show.
        const auto before = listFolder(dir.path());

        const FileError error = failingWrite(dir / c.target, pattern(805, 1));
        expectErrorNames(error, dir / c.target);
#ifndef _WIN32
        EXPECT_EQ(error.reason(), std::strerror(c.systemError));
#endif
        EXPECT_EQ(listFolder(dir.path()), before);
        EXPECT_EQ(readBytes(dir / "Other.s3p"), pattern(100, 5));
    }
}

// The listing in the table test shows only the top folder, so a target folder emptied by the
// failed write would go unnoticed there.
TEST(WriteFileAtomically, AFolderAtTheTargetsNameKeepsItsContents) {
    TempDir dir;
    std::filesystem::create_directory(dir / "Kit.s3p");
    writeBytes(dir / "Kit.s3p" / "inside", pattern(3, 0));
    failingWrite(dir / "Kit.s3p", pattern(805, 1));
    EXPECT_EQ(listFolder(dir / "Kit.s3p"), std::vector<std::string>{"inside"});
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"Kit.s3p"});
}

TEST(AtomicFileWriter, ShowsNothingUntilCommitAndCleansUpWithoutIt) {
    TempDir dir;
    writeBytes(dir / "Kit.s3p", pattern(50, 1));
    {
        AtomicFileWriter writer(dir / "Kit.s3p");
        writer.write(pattern(10, 2));
        writer.write(pattern(10, 3));
        // 20 new bytes are written by now, yet the target still reads as its old 50.
        EXPECT_EQ(readBytes(dir / "Kit.s3p"), pattern(50, 1));
    }  // abandoned
    EXPECT_EQ(readBytes(dir / "Kit.s3p"), pattern(50, 1));
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"Kit.s3p"});

    AtomicFileWriter writer(dir / "Kit.s3p");
    writer.write(pattern(10, 2));
    writer.write(pattern(10, 3));
    writer.commit();
    // Both writes in call order, 20 bytes in all, replacing the old 50 rather than following them.
    auto expected = pattern(10, 2);
    const auto second = pattern(10, 3);
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(readBytes(dir / "Kit.s3p"), expected);
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"Kit.s3p"});
}

}  // namespace
}  // namespace tembrola
