/*
 * Builds a small SoundFont bank on disk, runs the soundfont command on it in-process and checks
 * status, printed text and the files made. The fixture writes the bank before each test, and the
 * tests differ only in the options they pass. One follows real conversions, from default velocity
 * to a bank named twice; the other covers listing, a dry run in JSON and requests that are
 * refused.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "files/path_text.h"
#include "tests/cli/run_tool.h"
#include "tests/soundfont/bank_builder.h"
#include "tests/support/temp_dir.h"

namespace tembrola {
namespace {

using namespace testing;
class SoundFontCommandTest : public ::testing::Test {
protected:
    // Two presets over one sample, stored out of their numbers' order; Soft Lead (6) has a velocity
    // layer below 100 only.
    void SetUp() override {
        TestBank bank;
        bank.samples = {{"Tone", 100, 300, 0, 0}};
        // Zones are lists of SoundFont generators: 53 picks a sample by index, 41 an instrument
        // and 44 gives a velocity range. Tone has no range and so sounds at every velocity, while
        // Soft answers only up to 63.
        bank.instruments = {{"Tone", {{{{53, 0}}}}}, {"Soft", {{{range(44, 0, 63), {53, 0}}}}}};
        bank.presets = {{"Soft Lead", 6, 0, {{{{41, 1}}}}}, {"Lead", 5, 0, {{{{41, 0}}}}}};  // --list gives them by their numbers
        writeBytes(dir / "Bank.sf2", buildBank(bank).bytes);
    }
    // Expected paths get the platform's own separators, because they are compared as text with
    // what the tool prints.
    std::string at(const std::filesystem::path& name) const { return fromFsPath((dir / name).make_preferred()); }

    TempDir dir;
};

TEST_F(SoundFontCommandTest, ConvertsAndPrintsThePathsWritten) {
    const ToolRun run = runTool({"soundfont", at("Bank.sf2")});
    EXPECT_EQ(run.status, 0) << run.err;
    // Without -o the files go to a folder named after the bank, beside it. Soft Lead has no
    // program here, as its layer ends at 63 and the default velocity is 100.
    EXPECT_EQ(linesOf(run.out), (std::vector<std::string>{at("Bank/TONE.wav"), at("Bank/000-005 Lead.s3p"), at("Bank/REPORT.txt")}));
    // On the terminal a line per kind, counting the presets of the bank, and where the lines are.
    EXPECT_EQ(run.err, "keys below 24 or above 120 silent: 1 of 2 presets\n"
                       "not converted: nothing sounds at the velocity: 1 of 2 presets\n"
                       "louder or softer layers left out: 1 of 2 presets\n"
                       "The details are in " + at("Bank/REPORT.txt") + ".\n");
    // Soft Lead causes two of the lines, so it counts under two kinds in the summary. The bank's
    // range 0-63 is reported as 1-63, and the suggested --velocity 1 is its low end.
    const std::string lines[] = {"Preset 000-005 Lead: 1 key range is cut to keys 24..120\n",
                                 "Preset Soft Lead is not converted: none of its zones sounds at velocity 100 on keys 24..120\n",
                                 "Preset 000-006 Soft Lead: the velocity layers that do not hold velocity 100 are left out: 1-63 (--velocity 1)\n"};
    const std::string report = readFileText(dir / "Bank" / "REPORT.txt");
    // The leading newline makes each match begin at the start of a report line.
    for (const std::string& line : lines) EXPECT_NE(report.find("\n" + line), std::string::npos) << line << report;
    // --verbose shows them too, before the summary.
    const ToolRun verbose = runTool({"soundfont", "--verbose", "-o", at("verbose"), at("Bank.sf2")});
    EXPECT_EQ(verbose.status, 0) << verbose.err;
    EXPECT_TRUE(verbose.err.starts_with(lines[0] + lines[1] + lines[2] + "keys below 24")) << verbose.err;
    // --velocity takes the soft layer; the second run refuses nothing and writes the same names.
    const ToolRun soft = runTool({"soundfont", "--velocity", "40", "-o", at("out"), at("Bank.sf2")});
    EXPECT_EQ(soft.status, 0) << soft.err;
    // Velocity 40 lies in the soft layer and Lead has no limit, so both presets convert; they
    // share sample 0 and therefore one TONE.wav.
    EXPECT_EQ(listFolder(dir / "out" / "Bank"), (std::vector<std::string>{".tembrola-written", "000-005 Lead.s3p", "000-006 Soft Lead.s3p", "REPORT.txt", "TONE.wav"}));
    // A bank named twice is converted once, the later name noted.
    const ToolRun twice = runTool({"soundfont", "-o", at("twice"), at("Bank.sf2"), at("./Bank.sf2")});
    EXPECT_EQ(twice.status, 0) << twice.err;
    // One conversion prints three paths: wave, program and report. A second one would add to them.
    EXPECT_EQ(linesOf(twice.out).size(), 3u);
    EXPECT_NE(twice.err.find("Skipped " + at("./Bank.sf2")), std::string::npos) << twice.err;
}

TEST_F(SoundFontCommandTest, ListDryRunAndPreset) {
    const ToolRun list = runTool({"soundfont", "--list", at("Bank.sf2")});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(linesOf(list.out), (std::vector<std::string>{at("Bank.sf2"), "  000-005  Lead  (1 zone)", "  000-006  Soft Lead  (1 zone)"}));

    const ToolRun dry = runTool({"soundfont", "--dry-run", "--json", "--preset", "0:5", at("Bank.sf2")});
    EXPECT_EQ(dry.status, 0) << dry.err;
    const std::vector<std::string> lines = linesOf(dry.out);
    ASSERT_EQ(lines.size(), 4u) << dry.out;  // the wave, the program, the report file and its one line
    const nlohmann::json wave = nlohmann::json::parse(lines[0]);
    // The name is padded with spaces to 12 characters.
    EXPECT_EQ(wave["sampleName"], "TONE        ");
    EXPECT_EQ(wave["frames"], 200);
    EXPECT_EQ(wave["unityNote"], 60);
    EXPECT_EQ(nlohmann::json::parse(lines[1])["keygroups"].size(), 1u);
    // Whole objects are compared, so an extra field fails the test; reportLines must agree with
    // the single report line that follows.
    EXPECT_EQ(nlohmann::json::parse(lines[2]), (nlohmann::json{{"file", at("Bank/REPORT.txt")}, {"reportLines", 1}}));
    EXPECT_EQ(nlohmann::json::parse(lines[3]), (nlohmann::json{{"report", "Preset 000-005 Lead: 1 key range is cut to keys 24..120"},
                                                               {"kind", "keys below 24 or above 120 silent"}}));
    // The total counts the presets chosen by --preset, hence 1 of 1 although the bank holds two.
    EXPECT_EQ(dry.err, "keys below 24 or above 120 silent: 1 of 1 preset\nThe details are in " + at("Bank/REPORT.txt") + ".\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "Bank"));

    const ToolRun none = runTool({"soundfont", "--preset", "Piano*", at("Bank.sf2")});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "No preset of " + at("Bank.sf2") + " matches Piano*\n");
    // A velocity of 0 is refused as a bad argument with status 2, unlike the pattern without a
    // match, which gives 1.
    EXPECT_EQ(runTool({"soundfont", "--velocity", "0", at("Bank.sf2")}).status, 2);
}

}  // namespace
}  // namespace tembrola
