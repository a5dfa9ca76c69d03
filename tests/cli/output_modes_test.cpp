// What a conversion writes is no more readable than what it comes from: each wave takes the
// permission bits of its sound (of what a link points to), a bank's waves the bank's, the programs
// those of the instrument file, the kit's drumkit.xml or the bank, all less the umask; the folder's
// record of them those of the programs.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "files/path_text.h"
#include "tests/cli/run_tool.h"
#include "tests/soundfont/bank_builder.h"
#include "tests/support/sound_tools.h"
#include "tests/support/temp_dir.h"

namespace tembrola {
namespace {

using namespace testing;
namespace fs = std::filesystem;
using Modes = std::map<std::string, fs::perms>;  // by the name of the file written

constexpr fs::perms kOwnerOnly = fs::perms::owner_read | fs::perms::owner_write;
constexpr fs::perms kGroupToo = kOwnerOnly | fs::perms::group_read;
constexpr char kRecord[] = ".tembrola-written";  // the folder's record of what the conversion wrote

void makeWave(const fs::path& path, fs::perms mode, std::uint16_t bits = 16) {
    writeBytes(path, pcmWave(bits, 1, 22050, rampSamples(bits, 64, 1)));
    fs::permissions(path, mode);
}

struct ModeCase {
    const char* name;
    // Lays out the inputs in dir; the command's arguments and the mode each output must have
    // before the umask.
    std::function<std::vector<std::string>(const fs::path& dir, Modes& expected)> layOut;
};

const ModeCase kCases[] = {
    {"SfzWavesTakeTheirSoundsProgramsTheInstruments",
     [](const fs::path& dir, Modes& expected) {
         makeWave(dir / "soft.wav", kOwnerOnly);
         fs::create_directory(dir / "private");
         makeWave(dir / "private" / "loud.wav", kGroupToo);
         fs::create_symlink("private/loud.wav", dir / "link.wav");  // the link's own mode means nothing
         writeText(dir / "Drum.sfz", "<region> key=38 sample=soft.wav\n<region> key=40 sample=link.wav\n");
         fs::permissions(dir / "Drum.sfz", kGroupToo);
         expected = {{"SOFT.wav", kOwnerOnly}, {"LINK.wav", kGroupToo}, {"Drum.s3p", kGroupToo}, {"REPORT.txt", kGroupToo}, {kRecord, kGroupToo}};
         return std::vector<std::string>{"sfz", fromFsPath(dir / "Drum.sfz")};
     }},
    {"HydrogenWavesTakeTheirSoundsProgramsTheKitFile",
     [](const fs::path& dir, Modes& expected) {
         fs::create_directory(dir / "Kit");
         makeWave(dir / "Kit" / "k.wav", kOwnerOnly);
         writeText(dir / "Kit" / "drumkit.xml",
                   "<drumkit_info><name>Mine</name><instrumentList><instrument><id>0</id><name>Kick</name><filename>k.wav</filename>"
                   "</instrument></instrumentList></drumkit_info>");
         fs::permissions(dir / "Kit" / "drumkit.xml", kGroupToo);
         expected = {{"KICK.wav", kOwnerOnly}, {"Mine.s3p", kGroupToo}, {"REPORT.txt", kGroupToo}, {kRecord, kGroupToo}};
         return std::vector<std::string>{"hydrogen", fromFsPath(dir / "Kit")};
     }},
    {"SoundFontWavesAndProgramsTakeTheBanks",
     [](const fs::path& dir, Modes& expected) {
         TestBank bank;
         bank.presets = {{"Piano", 0, 0, {{{{41, 0}}}}}};
         bank.instruments = {{"Piano", {{{{53, 0}}}}}};
         bank.samples = {{"Piano C4", 100, 600, 200, 500}};
         writeBytes(dir / "Bank.sf2", buildBank(bank).bytes);
         fs::permissions(dir / "Bank.sf2", kOwnerOnly);
         expected = {{"PIANO C4.wav", kOwnerOnly}, {"000-000 Piano.s3p", kOwnerOnly}, {"REPORT.txt", kOwnerOnly}, {kRecord, kOwnerOnly}};
         return std::vector<std::string>{"soundfont", fromFsPath(dir / "Bank.sf2")};
     }},
    {"DecodedKitWavesTakeTheirSounds",
     [](const fs::path& dir, Modes& expected) {
         fs::create_directory(dir / "Drums");
         makeWave(dir / "Drums" / "Hat.wav", kOwnerOnly, 24);
         makeWave(dir / "Drums" / "Kick.wav", kGroupToo);
         // The record of the kit's folder of waves: no more readable than the kit's folder.
         fs::permissions(dir / "Drums", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
         expected = {{"HAT.wav", kOwnerOnly}, {"KICK.wav", kGroupToo}, {kRecord, kGroupToo}};
         return std::vector<std::string>{"kit", "--convert-sounds", fromFsPath(dir / "Drums")};
     }},
};

fs::perms currentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<fs::perms>(mask);
}

TEST(OutputModes, NoOutputIsMoreReadableThanWhatItComesFrom) {
    const fs::perms umask = currentUmask();
    for (const ModeCase& c : kCases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Modes expected;
        const ToolRun run = runTool(c.layOut(dir.path(), expected));
        ASSERT_EQ(run.status, 0) << run.err;
        Modes written;
        for (const std::string& path : linesOf(run.out)) {
            written[fromFsPath(toFsPath(path).filename())] = fs::status(toFsPath(path)).permissions();
            const fs::path record = toFsPath(path).parent_path() / kRecord;
            if (fs::exists(record)) written[kRecord] = fs::status(record).permissions();
        }
        for (auto& [name, mode] : expected) mode &= ~umask;
        if (expected.size() < written.size()) written.erase("Drums.s3p");  // the kit program comes from no one file
        EXPECT_EQ(written, expected);
    }
}

}  // namespace
}  // namespace tembrola
