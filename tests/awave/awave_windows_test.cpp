// The Awave conversion with listings as Awave writes them on Windows: CR LF line breaks, wave
// names with folders in backslashes, drive letters, any letter case, and names outside ASCII in
// UTF-8 or in the ANSI code page.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "awave/awave_converter.h"
#include "files/path_text.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_dir.h"
#include "tests/wave/wave_builder.h"

namespace tembrola {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// One layer, one entry per (root key, wave name), with CR LF line breaks.
std::string crlfListing(std::string_view instrument, const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string text = "Exported by Awave\r\ninstrument '" + std::string(instrument) + "'\r\nLayer: 0\r\nkeyrange root waveform\r\n";
    for (const auto& [root, wave] : entries) text += "C0..C8 " + root + " '" + wave + "'\r\n";
    return text + "Total\r\nTotal size: 1 bytes\r\n";
}

// Path text with backslashes, as Windows programs hand it over.
std::string windowsText(const fs::path& path) { return fromFsPath(fs::path(path).make_preferred()); }

class AwaveWindows : public ::testing::Test {
protected:
    void writeWave(const fs::path& name, std::uint32_t root) const {
        fs::create_directories((dir / name).parent_path());
        writeBytes(dir / name, plainWave(root));
    }
    bool convert(const fs::path& listing, const std::string& text, const std::string& listingPath = {}) {
        writeText(dir / listing, text);
        AwaveConverter converter(ui);
        const bool converted = converter.convertAwaveFile(listingPath.empty() ? windowsText(dir / listing) : listingPath);
        EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
        return converted;
    }

    TempDir dir;
    RecordingUi ui;
};

TEST_F(AwaveWindows, FindsWavesByRelativeNamesInAnyCaseWithEitherSeparator) {
    writeWave(fs::path("Samples") / "Strings" / "Violin A3.WAV", 1);
    writeWave(fs::path("Samples") / "cello.wav", 2);
    // Unity notes 60 (C3) and 62 (D3) are written into the copies.
    ASSERT_TRUE(convert("str.txt", crlfListing("Str", {{"C3", "samples\\STRINGS\\violin a3"}, {"D3", "Samples/CELLO"}})));
    EXPECT_EQ(readBytes(dir / "str" / "STR0000.wav"), plainWave(60));
    EXPECT_EQ(readBytes(dir / "str" / "STR0001.wav"), plainWave(62));
    EXPECT_EQ(readBytes(dir / "str" / "str.s3p").size(), 408U + 2 * 397U);
}

// Names keep 49 characters, so an absolute name needs a short folder: the short (8.3) form of the
// temporary folder, as old programs write long names.
TEST_F(AwaveWindows, FindsWavesByAbsoluteNamesWithAndWithoutTheDrive) {
    writeWave("abs.wav", 1);
    writeWave("ROOT.WAV", 2);
    wchar_t shortForm[MAX_PATH];
    const DWORD length = GetShortPathNameW(dir.path().c_str(), shortForm, MAX_PATH);
    ASSERT_GT(length, 0U);
    ASSERT_LT(length, static_cast<DWORD>(MAX_PATH));
    const std::string folder = windowsText(fs::path(shortForm));
    if (folder.size() + 5 > kAwaveMaxNameLength) GTEST_SKIP() << "no path to the temporary folder is short enough: " << folder;
    ASSERT_EQ(folder.substr(1, 2), ":\\");
    const std::string withoutDrive = folder.substr(2);  // "\users\...": on the listing's own drive

    ASSERT_TRUE(convert("abs.txt", crlfListing("Abs", {{"E3", folder + "\\abs"}, {"F3", withoutDrive + "\\root"}})));
    EXPECT_EQ(readBytes(dir / "abs" / "ABS0000.wav"), plainWave(64));
    EXPECT_EQ(readBytes(dir / "abs" / "ABS0001.wav"), plainWave(65));
}

TEST_F(AwaveWindows, AListingInAFolderTypedInAnotherCase) {
    writeWave(fs::path("Set") / "W.WAV", 1);
    const std::string typed = windowsText(dir.path()) + "\\sET\\set.txt";
    ASSERT_TRUE(convert(fs::path("Set") / "set.txt", crlfListing("Set", {{"G3", "w"}}), typed));
    EXPECT_EQ(readBytes(dir / "Set" / "set" / "SET0000.wav"), plainWave(67));
    EXPECT_TRUE(fs::exists(dir / "Set" / "set" / "set.s3p"));
}

// The wave named in UTF-8, and in the ANSI code page as Awave itself writes it.
TEST_F(AwaveWindows, NamesOutsideAsciiInUtf8AndInTheAnsiCodePage) {
    const fs::path folder = toFsPath("Batterie \xC3\xA9t\xC3\xA9");  // "Batterie été"
    writeWave(folder / toFsPath("Caisse claire \xC3\xA9.wav"), 1);
    ASSERT_TRUE(convert(folder / "utf8.txt", crlfListing("Caisse", {{"A3", "Caisse claire \xC3\xA9"}})));
    EXPECT_EQ(readBytes(dir / folder / "utf8" / "CAISSE0000.wav"), plainWave(69));
    EXPECT_TRUE(fs::exists(dir / folder / "utf8" / "utf8.s3p"));

    char ansi[4] = {};
    BOOL lossy = FALSE;
    if (WideCharToMultiByte(CP_ACP, 0, L"\u00E9", 1, ansi, sizeof ansi, nullptr, &lossy) != 1 || lossy) {
        GTEST_SKIP() << "the ANSI code page " << GetACP() << " has no single byte for \"\xC3\xA9\"";
    }
    ASSERT_TRUE(convert(folder / "ansi.txt", crlfListing("Caisse", {{"B3", std::string("Caisse claire ") + ansi[0]}})));
    EXPECT_EQ(readBytes(dir / folder / "ansi" / "CAISSE0000.wav"), plainWave(71));
}

}  // namespace
}  // namespace tembrola
