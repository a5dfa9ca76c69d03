// The atomic writer as only Windows shows it: wide names in backslash paths, Windows' own texts
// for the reasons, targets Windows will not let go of, and the C runtime descriptor.
#include "files/atomic_file.h"

#include <gtest/gtest.h>
#include <io.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/path_text.h"
#include "tests/files/file_test_support.h"
#include "tests/support/temp_dir.h"

namespace tembrola {
namespace {

using namespace testing;

// A reason Windows gave in words, not a bare error number or a line break of its message.
void expectSystemText(const FileError& error) {
    ASSERT_FALSE(error.reason().empty());
    EXPECT_EQ(error.reason().find("Windows error"), std::string::npos) << error.reason();
    EXPECT_EQ(error.reason().find_first_of("\r\n"), std::string::npos) << error.reason();
}

const std::string kFolder = "Kl\xC3\xA4nge \xE2\x99\xAA";           // "Klänge ♪"
const std::string kFile = "\xC3\x9C" "ber Bass \xD0\x91.s3p";      // "Über Bass Б.s3p"

TEST(AtomicFileWin32, ReplacesAFileNamedOutsideAsciiThroughABackslashPath) {
    TempDir dir;
    std::filesystem::create_directory(dir / toFsPath(kFolder));
    const auto target = dir / toFsPath(kFolder + "\\" + kFile);
    writeBytes(target, pattern(4096, 1));

    writeFileAtomically(target, pattern(805, 2));

    EXPECT_EQ(readBytes(target), pattern(805, 2));
    EXPECT_EQ(listFolder(dir / toFsPath(kFolder)), std::vector<std::string>{kFile});
}

TEST(AtomicFileWin32, NamesAWidePathInTheErrorWithWindowsReason) {
    TempDir dir;
    const auto target = dir / toFsPath(kFolder + "\\" + kFile);  // the folder is missing

    const FileError error = failingWrite(target, pattern(805, 2));

    expectErrorNames(error, target);
    EXPECT_NE(std::string(error.what()).find(kFolder + "\\" + kFile), std::string::npos) << error.what();
    expectSystemText(error);
    EXPECT_TRUE(listFolder(dir.path()).empty());
}

// Names of 255 bytes, the usual limit: the temporary name beside them keeps only the front of the
// name, cut between characters.
TEST(AtomicFileWin32, ReplacesFilesWithNamesAsLongAsTheFolderAllows) {
    TempDir dir;
    std::string accented = "x";
    for (int i = 0; i < 125; ++i) accented += "\xC3\xA9";  // "é": 200 bytes in falls inside one
    std::vector<std::string> names{std::string(251, 'k') + ".s3p", accented + ".s3p"};
    for (const std::string& name : names) {
        ASSERT_EQ(name.size(), 255U);
        const auto target = dir / toFsPath(name);
        writeBytes(target, pattern(4096, 1));
        if (!std::filesystem::exists(target)) GTEST_SKIP() << "this system refuses a path of " << fromFsPath(target).size() << " bytes";

        writeFileAtomically(target, pattern(805, 2));

        EXPECT_EQ(readBytes(target), pattern(805, 2));
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(listFolder(dir.path()), names);
}

// The old file stays byte for byte, with nothing left beside it.
void expectRefusedAndIntact(const TempDir& dir, const std::filesystem::path& target) {
    const FileError error = failingWrite(target, pattern(805, 2));
    expectErrorNames(error, target);
    expectSystemText(error);
    EXPECT_EQ(readBytes(target), pattern(4096, 1));
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{fromFsPath(target.filename())});
}

TEST(AtomicFileWin32, LeavesAReadOnlyTargetAlone) {
    TempDir dir;
    const auto target = dir / "Locked.s3p";
    writeBytes(target, pattern(4096, 1));
    std::filesystem::permissions(target, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);

    expectRefusedAndIntact(dir, target);

    // Or the folder cannot be removed afterwards.
    std::filesystem::permissions(target, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
}

TEST(AtomicFileWin32, LeavesATargetOpenElsewhereAlone) {
    TempDir dir;
    const auto target = dir / "Open.s3p";
    writeBytes(target, pattern(4096, 1));
    std::ifstream reader(target, std::ios::binary);  // shares reading and writing, not deletion
    ASSERT_TRUE(reader.is_open());

    expectRefusedAndIntact(dir, target);
}

// descriptor() is a C runtime descriptor that writes into the file, as it is on POSIX.
TEST(AtomicFileWin32, TheDescriptorWritesIntoTheFile) {
    TempDir dir;
    const auto target = dir / "Kick.wav";
    AtomicFileWriter writer(target);
    ASSERT_EQ(_write(writer.descriptor(), "RIFF", 4), 4);
    writer.write(std::vector<std::uint8_t>{'W', 'A', 'V', 'E'});
    writer.commit();
    EXPECT_EQ(readBytes(target), (std::vector<std::uint8_t>{'R', 'I', 'F', 'F', 'W', 'A', 'V', 'E'}));
}

}  // namespace
}  // namespace tembrola
