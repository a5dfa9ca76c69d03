// What only Windows shows of the atomic writer: replacing a target that exists (C rename refuses
// that there), wide file names, and targets Windows itself will not let go of.
#include "programfile/atomic_file.h"

#include <gtest/gtest.h>
#include <io.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "programfile/path_text.h"
#include "tests/support/temp_dir.h"

namespace tembrola {
namespace {

using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;

const std::vector<std::uint8_t> kOld(4096, 0xEE);
const std::vector<std::uint8_t> kNew = {'P', 'S', 'Y', 'S', 0x00, 0x0F};

// Entry names as UTF-8, the way the program sees them.
std::vector<std::string> entryNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(fromFsPath(entry.path().filename()));
    return names;
}

TEST(AtomicFileWin32, ReplacesAnExistingLongerFile) {
    TempDir dir;
    const auto target = dir / "Drums.s3p";
    writeBytes(target, kOld);

    writeFileAtomically(target, kNew);

    EXPECT_EQ(readBytes(target), kNew);
    EXPECT_EQ(entryNames(dir.path()), std::vector<std::string>{"Drums.s3p"});
}

TEST(AtomicFileWin32, WritesNamesOutsideAscii) {
    TempDir dir;
    const std::string folderName = "Kl\xC3\xA4nge \xE2\x99\xAA";  // "Klänge ♪"
    const std::string fileName = "\xC3\x9C" "ber Bass \xD0\x91.s3p";  // "Über Bass Б.s3p"
    std::filesystem::create_directory(dir / toFsPath(folderName));
    const auto target = dir / toFsPath(folderName) / toFsPath(fileName);
    writeBytes(target, kOld);

    writeFileAtomically(target, kNew);

    EXPECT_EQ(readBytes(target), kNew);
    EXPECT_EQ(entryNames(dir / toFsPath(folderName)), std::vector<std::string>{fileName});
}

TEST(AtomicFileWin32, ErrorNamesAWidePathAndGivesTheSystemsReason) {
    TempDir dir;
    const std::string missingFolder = "Fehlt \xC3\xB6";  // "Fehlt ö"
    const auto target = dir / toFsPath(missingFolder) / "Drums.s3p";

    try {
        writeFileAtomically(target, kNew);
        FAIL() << "writing into a missing folder succeeded";
    } catch (const FileError& error) {
        EXPECT_EQ(error.path(), target);
        EXPECT_NE(std::string(error.what()).find(missingFolder), std::string::npos) << error.what();
        EXPECT_FALSE(error.reason().empty());
        EXPECT_EQ(error.reason().find("Windows error"), std::string::npos) << "no system text for: " << error.reason();
        EXPECT_NE(error.reason().back(), '\n');
    }
}

TEST(AtomicFileWin32, DescriptorWritesIntoTheFile) {
    TempDir dir;
    const auto target = dir / "Kick.wav";
    {
        AtomicFileWriter writer(target);
        ASSERT_EQ(_write(writer.descriptor(), "RIFF", 4), 4);
        writer.write(std::vector<std::uint8_t>{'W', 'A', 'V', 'E'});
        writer.commit();
    }
    EXPECT_EQ(readBytes(target), (std::vector<std::uint8_t>{'R', 'I', 'F', 'F', 'W', 'A', 'V', 'E'}));
}

// Windows refuses to replace a read-only file or one another program holds open; the old file
// must then stay as it was, with no temporary file left beside it.
void expectRefusedAndIntact(const TempDir& dir, const std::filesystem::path& target) {
    EXPECT_THROW(writeFileAtomically(target, kNew), FileError);
    EXPECT_EQ(readBytes(target), kOld);
    EXPECT_EQ(entryNames(dir.path()), std::vector<std::string>{fromFsPath(target.filename())});
}

TEST(AtomicFileWin32, LeavesAReadOnlyTargetAlone) {
    TempDir dir;
    const auto target = dir / "Locked.s3p";
    writeBytes(target, kOld);
    std::filesystem::permissions(target, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);

    expectRefusedAndIntact(dir, target);

    std::filesystem::permissions(target, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
}

TEST(AtomicFileWin32, LeavesATargetOpenElsewhereAlone) {
    TempDir dir;
    const auto target = dir / "Open.s3p";
    writeBytes(target, kOld);
    std::ifstream reader(target, std::ios::binary);  // shares reading and writing, not deletion
    ASSERT_TRUE(reader.is_open());

    expectRefusedAndIntact(dir, target);
}

}  // namespace
}  // namespace tembrola
