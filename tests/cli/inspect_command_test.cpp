/*
 * Checks the inspect command from the outside: a test builds a program file in a temporary folder,
 * runs the tool on it through inspect() and compares exit status, output and error text.
 * programImage makes a whole file from names and key ranges; tests that need particular byte
 * values fill a ProgramBlock and KeygroupBlocks, defaults first, and join them with
 * assembleProgramFile. Table rows are compared character by character and JSON by parsed value, so
 * a change of column widths or field names has to be made here too.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "programfile/program_file.h"
#include "tests/cli/run_tool.h"
#include "tests/support/program_image.h"
#include "tests/support/temp_dir.h"

namespace tembrola {
namespace {

using namespace testing;

// args is the function's own copy, so the command word can go in front without changing the
// caller's list.
ToolRun inspect(std::vector<std::string> args) {
    args.insert(args.begin(), "inspect");
    return testing::runTool(std::move(args));
}

// The same text goes to the tool and into the expected output, which holds the tool to printing a
// path as it was given.
std::string path(const TempDir& dir, const char* name) { return (dir / name).string(); }

TEST(Inspect, ShowsTheProgramAndOneLinePerKeygroup) {
    TempDir dir;
    writeBytes(dir / "Drums.s3p", programImage("DRUMS", {{"KICK", 36, 36}, {"SNARE", 60, 61}, {"LOW", 10, 127}}));
    const ToolRun result = inspect({path(dir, "Drums.s3p")});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");

    const std::vector<std::string> lines = linesOf(result.out);
    // Nine lines are the path, four program lines, the heading and a row for each of the three
    // keygroups. ASSERT ends the test on any other count, before an index below can run past the
    // vector.
    ASSERT_EQ(lines.size(), 9u) << result.out;
    EXPECT_EQ(lines[0], path(dir, "Drums.s3p"));
    EXPECT_EQ(lines[1], "  program     DRUMS");
    EXPECT_EQ(lines[2], "  keygroups   3");
    EXPECT_EQ(lines[3], "  legato      off");
    EXPECT_EQ(lines[4], "  portamento  off");
    // Index, keys, notes, cutoff 99, resonance 0, amplitude 0 50 99 45, filter R1-R4 0 50 50 45,
    // L1-L4 99 99 99 0, zone 1 sample.
    EXPECT_EQ(lines[5], "   #  keys     notes      cutoff  resonance  amp ADSR      filter R1-R4  filter L1-L4  sample");
    EXPECT_EQ(lines[6], "   0  36-36    C1-C1          99          0   0 50 99 45    0 50 50 45   99 99 99  0   KICK");
    EXPECT_EQ(lines[7], "   1  60-61    C3-C#3         99          0   0 50 99 45    0 50 50 45   99 99 99  0   SNARE");
    // Key 36 is C1 and an octave has 12 keys, so C0 is 24 and 127, which is 103 keys higher, is
    // eight octaves and seven keys up: G8. Key 10 lies below C0 and stands as its number.
    EXPECT_EQ(lines[8], "   2  10-127   10-G8          99          0   0 50 99 45    0 50 50 45   99 99 99  0   LOW");
}

TEST(Inspect, ShowsLegatoAndPortamento) {
    struct Case {
        int legato, amount, timeMode, enabled;
        const char* legatoLine;
        const char* portamentoLine;
    };
    // timeMode picks the word before the amount: {1, 20, 1, 1} gives "time 20" and {0, 44, 0, 1}
    // gives "rate 44". With enabled at 0 the line is just "off", with neither mode nor amount.
    constexpr Case kCases[] = {
        {1, 20, 1, 1, "  legato      on", "  portamento  time 20"},
        {0, 44, 0, 1, "  legato      off", "  portamento  rate 44"},
        {0, 0, 0, 0, "  legato      off", "  portamento  off"},
    };
    for (const Case& c : kCases) {
        ProgramBlock program{};
        // The defaults go in before the case's own values, so that those values are what ends up
        // in the file.
        applyProgramDefaults(program);
        setParameter(program, program_byte::legatoEnabled, c.legato);
        setParameter(program, program_byte::portamentoAmount, c.amount);
        setParameter(program, program_byte::portamentoTimeMode, c.timeMode);
        setParameter(program, program_byte::portamentoEnabled, c.enabled);
        const std::vector<KeygroupBlock> keygroups{prepareKeygroupBlock("PAD")};
        TempDir dir;
        writeBytes(dir / "Pad.s3p", assembleProgramFile(program, keygroups));
        const auto lines = linesOf(inspect({path(dir, "Pad.s3p")}).out);
        // The status is not looked at here; a run that failed without printing the table stops at
        // this check instead of at lines[3].
        ASSERT_GE(lines.size(), 5u);
        EXPECT_EQ(lines[3], c.legatoLine);
        EXPECT_EQ(lines[4], c.portamentoLine);
    }
}

TEST(Inspect, JsonGivesOneDocumentPerFileWithEveryDecodedByte) {
    TempDir dir;
    writeBytes(dir / "A.s3p", programImage("KIT-1", {{"KICK", 36, 36}, {"B.2", 12, 23}}));
    writeBytes(dir / "B.s3p", programImage("EMPTY", {}));
    const ToolRun result = inspect({"--json", path(dir, "A.s3p"), path(dir, "B.s3p")});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto lines = linesOf(result.out);
    // Two files give two lines, each a complete JSON document, so a script can read the output
    // line by line. The documents come in the order of the arguments.
    ASSERT_EQ(lines.size(), 2u);

    const auto a = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(a["file"], path(dir, "A.s3p"));
    EXPECT_EQ(a["programName"], "KIT-1");
    EXPECT_EQ(a["keygroupCount"], 2);
    EXPECT_EQ(a["legatoEnabled"], false);
    EXPECT_EQ(a["portamentoEnabled"], false);
    ASSERT_EQ(a["programBytes"].size(), 192u);
    EXPECT_EQ(a["programBytes"][0], 1);
    EXPECT_EQ(a["programBytes"][15], 126);
    EXPECT_EQ(a["programBytes"][22], 255);
    EXPECT_EQ(a["programBytes"][42], 2);
    EXPECT_EQ(a["programBytes"][114], 25);

    const auto& kick = a["keygroups"][0];
    EXPECT_EQ(kick["index"], 0);
    EXPECT_EQ(kick["keyLow"], 36);
    EXPECT_EQ(kick["keyLowNote"], "C1");
    EXPECT_EQ(kick["filterCutoff"], 99);
    EXPECT_EQ(kick["filterResonance"], 0);
    // nlohmann::json turns a list of pairs that start with a string into an object, and compares
    // objects by key whatever their order. A missing or additional field therefore fails as well
    // as a wrong value.
    EXPECT_EQ(kick["ampEnvelope"], nlohmann::json({{"attack", 0}, {"decay", 50}, {"sustain", 99}, {"release", 45}}));
    EXPECT_EQ(kick["filterEnvelope"], nlohmann::json({{"rate1", 0}, {"rate2", 50}, {"rate3", 50}, {"rate4", 45},
                                                      {"level1", 99}, {"level2", 99}, {"level3", 99}, {"level4", 0}}));
    EXPECT_EQ(kick["sampleName"], "KICK");
    ASSERT_EQ(kick["bytes"].size(), 192u);
    EXPECT_EQ(kick["bytes"][0], 2);
    // The sampler's letters begin at A = 11, so K, ten further on, is 21.
    EXPECT_EQ(kick["bytes"][34], 21);  // "K"
    EXPECT_EQ(kick["bytes"][160], 255);
    EXPECT_EQ(kick["bytes"][177], 99);

    const auto& low = a["keygroups"][1];
    EXPECT_EQ(low["index"], 1);
    EXPECT_TRUE(low["keyLowNote"].is_null());   // 12: below C0
    // 23 is the last key without a name, as C0 is 24. JSON gives null for such a key, where the
    // table prints the number.
    EXPECT_TRUE(low["keyHighNote"].is_null());  // 23
    EXPECT_EQ(low["sampleName"], "B.2");

    const auto b = nlohmann::json::parse(lines[1]);
    // A program without keygroups is a valid file: it gets its document, with an empty array.
    EXPECT_EQ(b["keygroupCount"], 0);
    EXPECT_TRUE(b["keygroups"].empty());
}

TEST(Inspect, TakesEachValueFromItsOwnByte) {
    // Filter envelope: R1, R3, L3, R4 in bytes 20-23; L1, R2, L2, L4 in bytes 156-159.
    struct ByteValue {
        std::size_t byte;
        int value;
    };
    // No value occurs twice, so a field read from a neighbour's byte shows up as the wrong number.
    // Rate 2 must come from byte 157 and be 6; taken from byte 21, next to rate 1, it would be 7.
    constexpr ByteValue kValues[] = {{7, 11},  {149, 12}, {12, 1},   {13, 2},   {14, 3},   {15, 4},   {20, 5},   {157, 6},
                                     {21, 7},  {23, 8},   {156, 9},  {158, 10}, {22, 13},  {159, 14}, {3, 40},   {4, 52}};
    ProgramBlock program{};
    applyProgramDefaults(program);
    std::vector<KeygroupBlock> keygroups{prepareKeygroupBlock("TOM")};
    for (const ByteValue& v : kValues) setParameter(keygroups[0], v.byte, v.value);
    TempDir dir;
    writeBytes(dir / "Tom.s3p", assembleProgramFile(program, keygroups));

    const auto document = nlohmann::json::parse(inspect({"--json", path(dir, "Tom.s3p")}).out);
    const auto& keygroup = document["keygroups"][0];
    EXPECT_EQ(keygroup["filterCutoff"], 11);
    EXPECT_EQ(keygroup["filterResonance"], 12);
    EXPECT_EQ(keygroup["ampEnvelope"], nlohmann::json({{"attack", 1}, {"decay", 2}, {"sustain", 3}, {"release", 4}}));
    EXPECT_EQ(keygroup["filterEnvelope"], nlohmann::json({{"rate1", 5}, {"rate2", 6}, {"rate3", 7}, {"rate4", 8},
                                                          {"level1", 9}, {"level2", 10}, {"level3", 13}, {"level4", 14}}));
    EXPECT_EQ(keygroup["keyLowNote"], "E1");
    EXPECT_EQ(keygroup["keyHighNote"], "E2");

    const auto lines = linesOf(inspect({path(dir, "Tom.s3p")}).out);
    // The path, four program lines, the heading and one keygroup row make seven, so the row is
    // lines[6].
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[6], "   0  40-52    E1-E2          11         12   1  2  3  4    5  6  7  8    9 10 13 14   TOM");
}

TEST(Inspect, ShowsCodesWithoutACharacterAsQuestionMarks) {
    ProgramBlock program{};
    applyProgramDefaults(program);
    encodeSamplerName("AB", nameSlots(program, program_byte::programName));
    // This replaces the code of "B" after the name was encoded, since the aim is a code that no
    // character stands for.
    setParameter(program, program_byte::programName + 1, 41);  // one past "."
    TempDir dir;
    writeBytes(dir / "Odd.s3p", assembleProgramFile(program, {}));
    const auto document = nlohmann::json::parse(inspect({"--json", path(dir, "Odd.s3p")}).out);
    // The name is "A?" and no longer: the blanks that fill up the name are not part of what is
    // shown.
    EXPECT_EQ(document["programName"], "A?");
}

TEST(Inspect, ReportsEachBadFileAndGoesOnWithTheOthers) {
    TempDir dir;
    auto damaged = programImage("DRUMS", {{"KICK", 36, 36}});
    // A keygroup takes 397 bytes and the first starts at 408, so 816 is byte 11 of the second and
    // 816 - 397 = 419 is byte 11 of the first, the offset the message has to give.
    damaged[816 - 397] = 0x05;  // keygroup 0 carries index 5
    writeBytes(dir / "Damaged.s3p", damaged);
    writeBytes(dir / "Good.s3p", programImage("GOOD", {{"KICK", 36, 36}}));
    // A folder with a program file's name exists but has no bytes to read, a different failure
    // from the missing file.
    std::filesystem::create_directory(dir / "Folder.s3p");

    const ToolRun result = inspect({path(dir, "Damaged.s3p"), path(dir, "Missing.s3p"), path(dir, "Folder.s3p"), path(dir, "Good.s3p")});
    EXPECT_EQ(result.status, 1);
    const auto errors = linesOf(result.err);
    ASSERT_EQ(errors.size(), 3u) << result.err;
    EXPECT_NE(errors[0].find(path(dir, "Damaged.s3p")), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("offset 419"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find(path(dir, "Missing.s3p")), std::string::npos) << errors[1];
    // The reason is taken from the standard library, not spelled out, because its wording depends
    // on the platform.
    EXPECT_NE(errors[1].find(std::make_error_code(std::errc::no_such_file_or_directory).message()), std::string::npos) << errors[1];
    EXPECT_NE(errors[2].find(path(dir, "Folder.s3p")), std::string::npos) << errors[2];
    // at() throws on an empty output, which GoogleTest reports as a failure of this test.
    EXPECT_EQ(linesOf(result.out).at(0), path(dir, "Good.s3p"));
    EXPECT_NE(result.out.find("  program     GOOD"), std::string::npos);
    // The damaged file must leave nothing in the output, not even its path as the head of a table.
    EXPECT_EQ(result.out.find("Damaged"), std::string::npos);
}

TEST(Inspect, RejectsAFileLargerThanAnyProgramFile) {
    TempDir dir;
    // 200000 bytes is far beyond the 24625 of a program with 61 keygroups (408 + 61 * 397).
    writeBytes(dir / "Big.s3p", std::vector<std::uint8_t>(200000, 0));
    const ToolRun result = inspect({path(dir, "Big.s3p")});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find(path(dir, "Big.s3p")), std::string::npos) << result.err;
}

}  // namespace
}  // namespace tembrola
