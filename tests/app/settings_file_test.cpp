/*
 * Checks the settings file in both directions: two strings, each stored as a 32-bit little-endian
 * length followed by its bytes. Byte images built by small helpers here, not by saveSettings, go
 * through parseSettings and then through loadSettings from a real file. Saved files are compared
 * byte for byte with images from the same helpers, so a mistake shared by reader and writer would
 * still show. The remaining tests cover paths that hold no ordinary file, where loading gives
 * empty strings and saving fails without an exception.
 */
#include "app/settings_file.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cctype>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace tembrola {
namespace {

using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;

using Bytes = std::vector<std::uint8_t>;

// Lowest byte first, whatever the machine's own order: 4097 is 0x1001 and gives 1, 0x10, 0, 0.
Bytes lengthBytes(std::uint32_t length) {
    return {static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length >> 16),
            static_cast<std::uint8_t>(length >> 24)};
}

// Takes left by value, so a chain of + extends its own copy and the operands stay as they were.
Bytes operator+(Bytes left, const Bytes& right) {
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

// Adds neither a length nor a terminating zero; the caller puts lengthBytes in front, and may give
// a length that does not match.
Bytes textBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// what also becomes the test's name, so two cases must still differ once their punctuation is
// replaced.
struct LoadCase {
    const char* what;
    Bytes file;
    SettingsFile expected;
};
// GoogleTest finds this by argument type and prints the case's description in place of its raw
// bytes.
void PrintTo(const LoadCase& c, std::ostream* out) { *out << c.what; }

class SettingsLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(SettingsLoad, ReadsWhatTheFileHolds) {
    const LoadCase& c = GetParam();
    EXPECT_EQ(parseSettings(c.file), c.expected);

    // The same bytes again from disk, so that loadSettings is held to the parser's results.
    TempDir dir;
    writeBytes(dir / kSettingsFileName, c.file);
    EXPECT_EQ(loadSettings(dir / kSettingsFileName), c.expected);
}

// Exactly at the limit; adding "y" puts it one over. The table spells the lengths as 4096 and
// 4097, so changing the constant breaks those rows.
const std::string kLongest(kMaxStoredStringLength, 'x');

// An incomplete string reads as empty and ends the reading, while a complete one before it is
// kept: "Drums" followed by length 9 and only three bytes gives "Drums" and "". A length over the
// limit counts as incomplete, so the "ok" after 4097 bytes is not reached. The huge lengths catch
// 32-bit sums that wrap: 4 + 0xFFFFFFFF is 3.
INSTANTIATE_TEST_SUITE_P(
    Files, SettingsLoad,
    ::testing::Values(
        LoadCase{"empty file", {}, {}},
        LoadCase{"two empty strings", Bytes(8, 0), {}},
        LoadCase{"both strings", lengthBytes(8) + textBytes("C:\\DRUMS") + lengthBytes(3) + textBytes("abc"), {"C:\\DRUMS", "abc"}},
        LoadCase{"L1 = 0 and a valid string 2", lengthBytes(0) + lengthBytes(5) + textBytes("notes"), {"", "notes"}},
        LoadCase{"cut inside the first length", Bytes{8, 0}, {}},
        LoadCase{"cut inside string 1", lengthBytes(8) + textBytes("C:\\DR"), {}},
        LoadCase{"string 1 whole, no second length", lengthBytes(5) + textBytes("Drums"), {"Drums", ""}},
        LoadCase{"cut inside the second length", lengthBytes(5) + textBytes("Drums") + Bytes{1, 0}, {"Drums", ""}},
        LoadCase{"cut inside string 2", lengthBytes(5) + textBytes("Drums") + lengthBytes(9) + textBytes("abc"), {"Drums", ""}},
        LoadCase{"bytes after string 2 are ignored", lengthBytes(8) + textBytes("C:\\DRUMS") + lengthBytes(0) + textBytes("tail"),
                 {"C:\\DRUMS", ""}},
        LoadCase{"a string is taken byte for byte", lengthBytes(3) + Bytes{0, 0xFF, '\n'} + lengthBytes(0), {std::string("\0\xFF\n", 3), ""}},
        LoadCase{"a huge first length", lengthBytes(0xFFFFFFFF) + textBytes("Drums") + lengthBytes(0), {}},
        LoadCase{"a huge second length", lengthBytes(5) + textBytes("Drums") + lengthBytes(0x80000000) + textBytes("abc"), {"Drums", ""}},
        LoadCase{"the longest string accepted", lengthBytes(4096) + textBytes(kLongest) + lengthBytes(2) + textBytes("ok"), {kLongest, "ok"}},
        LoadCase{"one byte longer counts as incomplete even when present",
                 lengthBytes(4097) + textBytes(kLongest + "y") + lengthBytes(2) + textBytes("ok"), {}}),
    [](const ::testing::TestParamInfo<LoadCase>& paramInfo) {
        std::string name = paramInfo.param.what;
        for (char& c : name) {
            // Test names may hold only letters, digits and underscores, so "L1 = 0" becomes
            // "L1___0". The cast matters because isalnum is undefined for negative char values.
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name;
    });

TEST(SettingsFileTest, MissingFileGivesTwoEmptyStrings) {
    TempDir dir;
    EXPECT_EQ(loadSettings(dir / kSettingsFileName), SettingsFile{});
    EXPECT_EQ(loadSettings(dir.path()), SettingsFile{}) << "a folder at the file's name reads as nothing";
}

#ifndef _WIN32
// A FIFO at the file's name would wait for a writer: the program would never start. The load runs
// in a child that an alarm ends if it blocks.
TEST(SettingsFileDeathTest, AFifoAtTheFilesNameReadsAsNothingAtOnce) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / kSettingsFileName).c_str(), 0644), 0);
    // A blocked load dies by SIGALRM, which is not an exit with code 0, so the test fails and does
    // not hang.
    EXPECT_EXIT(
        {
            ::alarm(10);
            ::_exit(loadSettings(dir / kSettingsFileName) == SettingsFile{} ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
#endif

TEST(SettingsFileTest, SaveWritesTheExactLayout) {
    TempDir dir;
    const auto file = dir / kSettingsFileName;
    saveSettings(file, {});
    // Empty strings still write their lengths: two zeros of four bytes each.
    EXPECT_EQ(readBytes(file), Bytes(8, 0));

    saveSettings(file, {"/home/me/Drums", "kept"});
    EXPECT_EQ(readBytes(file), lengthBytes(14) + textBytes("/home/me/Drums") + lengthBytes(4) + textBytes("kept"));
    EXPECT_EQ(loadSettings(file), (SettingsFile{"/home/me/Drums", "kept"}));

    // A shorter file replaces a longer one whole: nothing of the old one is left behind.
    saveSettings(file, {"D", ""});
    // Nine bytes, 4 + 1 + 4, where the previous save left 26.
    EXPECT_EQ(readBytes(file), lengthBytes(1) + textBytes("D") + lengthBytes(0));
}

TEST(SettingsFileTest, StringTooLongToLoadIsSavedEmptySoTheOtherSurvives) {
    TempDir dir;
    const auto file = dir / kSettingsFileName;
    // Written as it is, its length of 4097 would stop the loader at string 1 and lose "kept" as
    // well.
    saveSettings(file, {kLongest + "y", "kept"});
    EXPECT_EQ(loadSettings(file), (SettingsFile{"", "kept"}));
}

TEST(SettingsFileTest, SaveFailsSilentlyAndLeavesNothing) {
    TempDir dir;
    writeBytes(dir / "plain", Bytes{1, 2, 3});
    EXPECT_NO_THROW(saveSettings(dir / "plain" / kSettingsFileName, {"x", "y"})) << "a file where the folder should be";

    std::filesystem::create_directory(dir / kSettingsFileName);
    EXPECT_NO_THROW(saveSettings(dir / kSettingsFileName, {"x", "y"})) << "a folder at the file's name";
    EXPECT_TRUE(std::filesystem::is_directory(dir / kSettingsFileName));
    // The full listing shows that no temporary file is left behind by either failed save.
    EXPECT_EQ(testing::listFolder(dir.path()), (std::vector<std::string>{"Tembrola.ini", "plain"}));
}

}  // namespace
}  // namespace tembrola
