// The summary of a command's reports: one line per kind over every input, counting what the
// lines are about, and each input's report file.

#include "instrument/instrument_report.h"

#include "files/path_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tembrola {
namespace {

// Checks how the report lines of several inputs become a short summary, and how one input's lines
// become the text of its report file. A summary is filled one input at a time with its lines and
// its number of parts, then asked for its text with the nouns to count in. A line's kind groups it
// with others, and the parts it names decide whether presets or banks are counted. Both tests
// share the nouns and kinds below.
constexpr ReportNouns kBanks{"bank", "banks", "preset", "presets"};
// The kinds open the expected summary lines, where they are spelled out again, so a change of
// wording here has to be made there too.
constexpr std::string_view kEnvelopes = "envelopes not carried";
constexpr std::string_view kLowBytes = "24-bit samples played at 16 bits";
constexpr std::string_view kOpcodes = "other opcodes not carried";

struct Input {
    std::vector<ReportLine> lines;
    // All the parts the input has, reported on or not. Their sum is the total after "of": 2 and 3
    // give "of 5 presets".
    std::size_t parts;
};

TEST(ReportSummary, OneLinePerKindOverEveryInputCountingWhatItIsAbout) {
    struct Case {
        const char* what;
        // Part names are distinct only within one input: "0" in two banks is two presets, so "0",
        // "1" and again "0" count 3.
        std::vector<Input> inputs;
        std::vector<std::string> summary;
    };
    // The noun follows the total, not the count: "1 of 1 preset" but "1 of 2 presets".
    const Case cases[] = {
        {"presets of two banks add up, of all the presets converted",
         {{{{kEnvelopes, "Preset 000-000 A: its envelopes are not carried", {"0"}}, {kEnvelopes, "Preset 000-001 B: its envelopes are not carried", {"1"}}}, 2},
          {{{kEnvelopes, "Preset 000-000 C: its envelopes are not carried", {"0"}}}, 3}},
         {"envelopes not carried: 3 of 5 presets"}},
        {"lines of one kind about the same preset count it once",
         {{{{kOpcodes, "a, line 1: opcode x is not carried", {"0"}}, {kOpcodes, "a, line 2: opcode y is not carried", {"0"}}}, 1}},
         {"other opcodes not carried: 1 of 1 preset"}},
        {"a line about the input itself counts the inputs",
         {{{{kLowBytes, "The bank's 24-bit low bytes are not used"}}, 4}, {{}, 4}},
         {"24-bit samples played at 16 bits: 1 of 2 banks"}},
        {"a line about several of an input's parts counts each",
         {{{{kEnvelopes, "The instruments' envelopes are not carried: Kick, Snare", {"0", "1"}}, {kEnvelopes, "... : Snare", {"1"}}}, 12}},
         {"envelopes not carried: 2 of 12 presets"}},
        {"kinds in the order they were first found; a line of no kind changes nothing and is not counted",
         {{{{"", "regions without a sample are left out"}, {kOpcodes, "x", {"0"}}}, 1}, {{{kEnvelopes, "y", {"0"}}, {kOpcodes, "z", {"0"}}}, 1}},
         {"other opcodes not carried: 2 of 2 presets", "envelopes not carried: 1 of 2 presets"}},
        {"nothing reported: no line", {{{{"", "regions without a sample are left out"}}, 1}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Counts add up over calls to add, so each case needs a summary of its own.
        ReportSummary summary;
        for (const Input& input : c.inputs) summary.add(input.lines, input.parts);
        EXPECT_EQ(summary.lines(kBanks), c.summary);
        // Having been given lines is not enough to make a summary non-empty: in the last case the
        // one line has no kind.
        EXPECT_EQ(summary.empty(), c.summary.empty());
    }
}

// The report file of an input: what it is of, its own summary, then every line a listener would
// miss; a line that changes nothing is left out of it.
TEST(ReportFile, NamesTheInputThenItsSummaryThenEveryLine) {
    const std::vector<ReportLine> lines = {
        {kEnvelopes, "Preset 000-000 A: its envelopes are not carried", {"0"}},
        {"", "Sample X: the loop has few guard points"},
        {kLowBytes, "The bank's 24-bit low bytes (sm24) are not used: the waves hold the 16-bit points"},
    };
    // The 2 is the number of presets; the bank total is 1, as the text covers a single input.
    EXPECT_EQ(reportFileText("/banks/Big.sf2", lines, 2, kBanks),
              "What the programs of Big.sf2 leave out:\n"
              "\n"
              "envelopes not carried: 1 of 2 presets\n"
              "24-bit samples played at 16 bits: 1 of 1 bank\n"
              "\n"
              "In detail:\n"
              "\n"
              "Preset 000-000 A: its envelopes are not carried\n"
              "The bank's 24-bit low bytes (sm24) are not used: the waves hold the 16-bit points\n");
    // A lone line without a kind gives the same sentence as no lines at all.
    EXPECT_EQ(reportFileText("/banks/Big.sf2", {{"", "Sample X: the loop has few guard points"}}, 2, kBanks),
              "Nothing is left out of the programs of Big.sf2.\n");
    EXPECT_EQ(reportFileText("kits/Rock Kit/", {}, 9, kBanks), "Nothing is left out of the programs of Rock Kit.\n");  // a kit's folder
    // The folder and the file joined as the system joins them.
    EXPECT_EQ(reportFilesNamed({"/out/Big"}), "The details are in " + fromFsPath(std::filesystem::path("/out/Big") / "REPORT.txt") + ".");
    // With several folders the sentence names none of them.
    EXPECT_EQ(reportFilesNamed({"/out/Big", "/out/Small"}), "The details are in the REPORT.txt of each folder.");
}

}  // namespace
}  // namespace tembrola
