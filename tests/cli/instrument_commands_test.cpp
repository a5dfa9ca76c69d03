// What every instrument command does alike, whatever the format: the cases are one table over
// the SoundFont, Hydrogen and SFZ commands, each with a small input of its own.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "files/path_text.h"
#include "tests/cli/run_tool.h"
#include "tests/soundfont/bank_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/wave/wave_builder.h"

namespace tembrola {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// SoundFont generators by their numbers: keyRange 43, velRange 44, instrument 41, sampleID 53.
constexpr std::uint16_t kInstrument = 41, kVelocityRange = 44, kSampleId = 53;

// A bank of one preset, "Loud", whose one zone plays velocities 64..127.
void writeLoudBank(const fs::path& path) {
    TestBank bank;
    bank.samples = {{"Tone", 100, 300, 0, 0}};
    bank.instruments = {{"Loud", {{{range(kVelocityRange, 64, 127), {kSampleId, 0}}}}}};
    bank.presets = {{"Loud", 0, 0, {{{{kInstrument, 0}}}}}};
    writeBytes(path, buildBank(bank).bytes);
}

void writeKit(const fs::path& folder, const std::string& instruments) {
    fs::create_directories(folder);
    writeBytes(folder / "snare.wav", plainWave());
    writeText(folder / "drumkit.xml", "<?xml version=\"1.0\"?>\n<drumkit_info><name>Kit</name><instrumentList>" + instruments +
                                          "</instrumentList></drumkit_info>\n");
}

// An input of which no program would be written is refused, exit 1, in a dry run too, with what
// was left out and why; its folder is not made.
TEST(InstrumentCommands, NothingConvertedIsRefusedWithTheReason) {
    struct Case {
        const char* name;
        std::vector<std::string> command;  // before the input
        const char* input;                 // inside the test's folder
        const char* folder;                // the output folder that must not be made
        const char* reason;                // a line of the refusal
    };
    const Case cases[] = {
        {"SFZ regions all on a key's release", {"sfz"}, "Release.sfz", "Release", "regions played on the release of a key are left out"},
        {"SFZ regions all of another key switch", {"sfz"}, "Switch.sfz", "Switch",
         "regions of a key switch other than the default one (sw_default), or of a key held down, are left out"},
        {"SFZ regions outside the velocity", {"sfz", "--velocity", "10"}, "Loud.sfz", "Loud",
         "Instrument Loud is not converted: none of its regions sounds at velocity 10 on keys 24..120"},
        {"SoundFont preset outside the velocity", {"soundfont", "--velocity", "1"}, "Loud.sf2", "Loud",
         "Preset Loud is not converted: none of its zones sounds at velocity 1 on keys 24..120"},
        {"Hydrogen layers outside the velocity", {"hydrogen", "--velocity", "40"}, "drums", "Kit",
         "Kit Kit is not converted: none of its layers sounds at velocity 40 on keys 24..120"},
    };
    for (const Case& c : cases) {
        for (const bool dryRun : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (dryRun ? ", dry run" : ""));
            TempDir dir;
            writeBytes(dir / "snare.wav", plainWave());
            writeText(dir / "Release.sfz", "<region> sample=snare.wav key=38 trigger=release\n");
            writeText(dir / "Switch.sfz", "<group> sw_last=24 sw_default=25\n<region> sample=snare.wav key=38\n");
            writeText(dir / "Loud.sfz", "<region> sample=snare.wav key=38 lovel=64\n");
            writeLoudBank(dir / "Loud.sf2");
            writeKit(dir / "drums", "<instrument><id>0</id><name>Snare</name><layer><filename>snare.wav</filename><min>0.5</min><max>1</max></layer></instrument>");

            std::vector<std::string> command = c.command;
            if (dryRun) command.push_back("--dry-run");
            const std::string input = fromFsPath(dir / c.input);
            command.push_back(input);
            const ToolRun run = runTool(command);
            EXPECT_EQ(run.status, 1) << run.err;
            EXPECT_EQ(run.err.rfind("Cannot convert " + input + ": it would give no program, so nothing is written\n", 0), 0u) << run.err;
            EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
            EXPECT_FALSE(fs::exists(dir / c.folder));
        }
    }
}

// On a terminal the progress line counts the command's own inputs, one wave each here: the input
// read, then its wave, cleared as the wave's path is printed; what the input reports follows.
TEST(InstrumentCommands, OnATerminalTheProgressCountsTheFormatsInputs) {
    struct Case {
        const char* command;
        const char* input;
        const char* counted;  // one input, as the line counts them
    };
    const Case cases[] = {
        {"soundfont", "Loud.sf2", "bank"},
        {"sfz", "Lead.sfz", "instrument"},
        {"hydrogen", "drums", "kit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        TempDir dir;
        writeBytes(dir / "snare.wav", plainWave());
        writeText(dir / "Lead.sfz", "<region> sample=snare.wav key=38\n");
        writeLoudBank(dir / "Loud.sf2");
        writeKit(dir / "drums", "<instrument><id>0</id><name>Snare</name><layer><filename>snare.wav</filename></layer></instrument>");
        const std::vector<std::string> args{"tembrola-cli", c.command, fromFsPath(dir / c.input)};
        std::ostringstream out, err;
        ASSERT_EQ(runCli(args, out, err, true), 0) << err.str();
        const std::string clear = "\r\x1b[K", counted = std::string(c.counted) + " 1 of 1";
        EXPECT_TRUE(err.str().starts_with(clear + counted + clear + counted + ", wave 1 of 1" + clear)) << err.str();
        EXPECT_EQ(err.str().find("listing"), std::string::npos) << err.str();
    }
}

}  // namespace
}  // namespace tembrola
