/*
 * Drives the batch tool's model command in-process and checks its exit status, its two output
 * streams and the files it leaves. Arguments go through runModel to runTool, which gives runCli
 * string streams to print to. The fixture is built anew for each test, so a test starts with a
 * temporary folder of its own holding three empty sounds. Status 0 means success, even with notes
 * or warnings; 1 means a program could not be written; 2 means a usage error, after which the
 * folder is as it was.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

#include "files/path_text.h"
#include "tests/cli/run_tool.h"
#include "tests/support/program_decoder.h"
#include "tests/support/temp_dir.h"

namespace tembrola {
namespace {

using namespace testing;

// Pass only what follows the command's name: "model" goes in front here and runTool then puts the
// program's name before it, so {"--json"} arrives as {"tembrola-cli", "model", "--json"}.
ToolRun runModel(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "model");
    return runTool(std::move(arguments));
}

class ModelCommandTest : public ::testing::Test {
protected:
    // The sounds are there, as a user's are; only their names are used.
    void SetUp() override {
        for (const char* sound : {"Kick.wav", "Snare.wav", "Hat.wav"}) writeText(dir / sound, "");
    }

    TempDir dir;
    // Expected messages are compared as exact text, so paths passed in and paths expected back
    // must both be spelled by this function.
    std::string at(const char* name) const { return fromFsPath((dir / name).make_preferred()); }  // "\" on Windows
};

TEST_F(ModelCommandTest, EachModelWritesBesideTheSound) {
    struct Row {
        std::vector<std::string> options;
        const char* output;
        int release;  // keygroup byte 15
    };
    // The letter in the file name and the release byte together tell the models apart. No option
    // and "simple" must agree; "custom" without values has their release of 45 too, so only its _C
    // sets it apart here.
    const Row rows[] = {
        {{}, "Kick.s3p", 45},
        {{"--model", "simple"}, "Kick.s3p", 45},
        {{"--model", "moog-bass"}, "Kick_B.s3p", 60},
        {{"--model", "pad"}, "Kick_P.s3p", 85},
        {{"--model", "custom"}, "Kick_C.s3p", 45},
    };
    for (const Row& row : rows) {
        std::vector<std::string> arguments = row.options;
        arguments.push_back(at("Kick.wav"));
        // The second row writes Kick.s3p over the one from the first row, so this also shows that
        // an earlier program is replaced when the command line does not name it.
        const ToolRun run = runModel(arguments);
        EXPECT_EQ(run.status, 0) << row.output << run.err;
        EXPECT_EQ(run.out, at(row.output) + "\n");
        EXPECT_EQ(run.err, "");
        const auto file = testing::readBytes(dir / row.output);
        // An assertion rather than an expectation, because the next line indexes into these bytes;
        // a file of the wrong size ends the test here.
        ASSERT_EQ(file.size(), 805u);
        EXPECT_EQ(keygroupByte(file, 0, 15), row.release) << row.output;
    }
}

TEST_F(ModelCommandTest, CustomValuesReachTheirBytes) {
    // The envelope values all differ, so two swapped options would show up as wrong bytes. "04"
    // and "010" carry leading zeros to prove that numbers are read as decimal.
    const ToolRun run = runModel({"--model", "custom", "--cutoff", "50", "--resonance", "15", "--attack", "1", "--decay", "2",
                              "--sustain", "3", "--release", "04", "--r1", "11", "--r2", "12", "--r3", "13", "--r4", "14",
                              "--l1", "21", "--l2", "22", "--l3", "23", "--l4", "24", "--portamento", "rate",
                              "--portamento-value", "010", "--legato", at("Kick.wav"), at("Snare.wav")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, at("Kick_C.s3p") + "\n" + at("Snare_C.s3p") + "\n");
    // The second sound's program is the one examined, which shows that the options hold for the
    // whole batch and not just for its first file.
    const auto file = testing::readBytes(dir / "Snare_C.s3p");
    EXPECT_EQ(keygroupByte(file, 0, 7), 50);
    EXPECT_EQ(keygroupByte(file, 0, 149), 15);
    // Rates and levels do not lie in option order: --r2 (12) lands in byte 157 while --r3 (13)
    // lands in 21, and --l3 (23) sits at 22 between two rates. Keep the pairs matched to the
    // values passed above when changing either.
    const std::pair<std::size_t, int> keygroupValues[] = {{12, 1},  {13, 2},  {14, 3},  {15, 4},  {20, 11}, {21, 13},
                                                          {22, 23}, {23, 14}, {156, 21}, {157, 12}, {158, 22}, {159, 24}};
    for (const auto& [byte, value] : keygroupValues) EXPECT_EQ(keygroupByte(file, 0, byte), value) << byte;
    EXPECT_EQ(programByte(file, 72), 1);
    EXPECT_EQ(programByte(file, 110), 10) << "a leading zero is no octal";
    EXPECT_EQ(programByte(file, 111), 0);
    EXPECT_EQ(programByte(file, 112), 1);
    // The last character of the program name is the model's letter, stored in the sampler's own
    // code, where C is 13, and not as ASCII.
    EXPECT_EQ(programByte(file, 14), 13) << "C";
}

TEST_F(ModelCommandTest, UsageErrorsNameTheOptionAndItsRange) {
    struct Row {
        std::vector<std::string> arguments;
        // Pieces of text that must all occur somewhere in the message; the rest of its wording is
        // free to change.
        std::vector<const char*> errorMentions;
    };
    // Besides values just past a limit (100 where 99 is the highest), the rows cover a negative
    // number, letters, and digits with a tail such as "5x". The later rows hold values that are
    // fine in themselves but lack what they depend on: a portamento mode, or --model custom.
    const Row rows[] = {
        {{"--model", "custom", "--cutoff", "100"}, {"--cutoff", "0 to 99"}},
        {{"--model", "custom", "--resonance", "16"}, {"--resonance", "0 to 15"}},
        {{"--model", "custom", "--attack", "-1"}, {"--attack", "0 to 99"}},
        {{"--model", "custom", "--l4", "abc"}, {"--l4", "0 to 99"}},
        {{"--model", "custom", "--r2", "5x"}, {"--r2", "0 to 99"}},
        {{"--model", "custom", "--portamento-value", "100", "--portamento", "time"}, {"--portamento-value", "0 to 99"}},
        {{"--model", "custom", "--portamento", "fast"}, {"--portamento", "off, time or rate"}},
        {{"--model", "custom", "--portamento-value", "5"}, {"--portamento-value", "time or rate"}},
        {{"--model", "bass"}, {"--model", "simple, moog-bass, pad or custom"}},
        {{"--cutoff", "5"}, {"--cutoff", "--model custom"}},
        {{"--model", "pad", "--legato"}, {"--legato", "--model custom"}},
        {{"--model", "moog-bass", "--portamento", "off"}, {"--portamento", "--model custom"}},
    };
    for (const Row& row : rows) {
        std::vector<std::string> arguments = row.arguments;
        // The sound is valid and comes last, so the option is the only thing wrong with the
        // command line.
        arguments.push_back(at("Kick.wav"));
        const ToolRun run = runModel(arguments);
        EXPECT_EQ(run.status, 2) << run.err;
        for (const char* mention : row.errorMentions) EXPECT_NE(run.err.find(mention), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    // Good options without any sound are a usage error as well, and the message must name the
    // missing FILE argument.
    const ToolRun noFiles = runModel({"--model", "pad"});
    EXPECT_EQ(noFiles.status, 2);
    EXPECT_NE(noFiles.err.find("FILE"), std::string::npos) << noFiles.err;
    EXPECT_EQ(testing::listFolder(dir.path()), (std::vector<std::string>{"Hat.wav", "Kick.wav", "Snare.wav"})) << "a usage error writes nothing";
}

TEST_F(ModelCommandTest, UnwritableProgramEndsTheBatch) {
    std::filesystem::create_directory(dir / "Snare_P.s3p");  // a folder where the program should go
    testing::writeText(dir / "plain", "a file where a folder should be");
    // The order matters: Kick comes before the blocked Snare and must be written, Hat comes after
    // it and must not be.
    const ToolRun run = runModel({"--model", "pad", at("Kick.wav"), at("Snare.wav"), at("Hat.wav")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, at("Kick_P.s3p") + "\n");
    EXPECT_TRUE(namesFileAndReason(run.err, at("Snare_P.s3p"))) << run.err;
    // Hat_P.s3p is absent, which proves that the batch stopped at the failure, while Kick_P.s3p
    // from before it stays.
    EXPECT_EQ(testing::listFolder(dir.path()), (std::vector<std::string>{"Hat.wav", "Kick.wav", "Kick_P.s3p", "Snare.wav", "Snare_P.s3p", "plain"}));

    // The parent of this path is a regular file, so the sound cannot exist and its program cannot
    // be created: first a note, then the error.
    const ToolRun notAFolder = runModel({fromFsPath(dir / "plain" / "Kick.wav")});
    EXPECT_EQ(notAFolder.status, 1);
    const std::vector<std::string> lines = linesOf(notAFolder.err);
    ASSERT_EQ(lines.size(), 2U) << notAFolder.err;
    EXPECT_TRUE(lines[0].starts_with("Note: ")) << "the sound is not there";
    // linesOf drops the line ends, but namesFileAndReason requires one, so it is put back.
    EXPECT_TRUE(namesFileAndReason(lines[1] + "\n", fromFsPath(dir / "plain" / "Kick.s3p"))) << notAFolder.err;
}

TEST_F(ModelCommandTest, NeverWritesOverAFileTheCommandReadsOrHasWritten) {
    writeText(dir / "mine.s3p", "the user's own program");
    writeText(dir / "Kick.WAV", "");
    // When only Hat.wav is named this file may be replaced; when it is named itself it must not
    // be.
    writeText(dir / "Hat.s3p", "an earlier program");
    struct Row {
        std::vector<std::string> files;
        std::vector<std::string> written;
        std::vector<std::string> refused;  // with the reason after "Cannot write PATH: "
    };
    const std::string reads = "it is one of the files this command reads";
    // A refused program does not end the batch, unlike a failed write: in the first row mine.s3p
    // would be its own output and is refused, yet Snare.s3p is still written. Where names are
    // case-sensitive, Kick.wav and Kick.WAV both lead to Kick.s3p, so the first gets it and the
    // second is refused.
    const Row rows[] = {
        {{at("mine.s3p"), at("Snare.wav")}, {at("Snare.s3p")}, {at("mine.s3p") + ": " + reads}},
#ifndef _WIN32  // there Kick.WAV is Kick.wav, one sound named twice (below)
        {{at("Kick.wav"), at("Kick.WAV"), at("Hat.wav")}, {at("Kick.s3p"), at("Hat.s3p")},
         {at("Kick.s3p") + ": this command has already written it for " + at("Kick.wav")}},
#endif
        // Hat.s3p is there and is named: neither name may replace it.
        {{at("Hat.wav"), at("Hat.s3p")}, {}, {at("Hat.s3p") + ": " + reads, at("Hat.s3p") + ": " + reads}},
    };
    for (const Row& row : rows) {
        const ToolRun run = runModel(row.files);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, [&] {
            std::string out;
            for (const std::string& path : row.written) out += path + "\n";
            return out;
        }());
        std::vector<std::string> messages;
        for (const std::string& refused : row.refused) messages.push_back("Cannot write " + refused);
        // The whole list is compared, so an extra note or a changed order fails too.
        EXPECT_EQ(linesOf(run.err), messages);
    }
    const std::string mine = "the user's own program";
    // Checked after all the runs, since a message of refusal alone would not prove that the bytes
    // were left untouched.
    EXPECT_EQ(testing::readBytes(dir / "mine.s3p"), std::vector<std::uint8_t>(mine.begin(), mine.end()));
}

// One sound named twice, or a name of nothing given twice, makes one program; the later name is
// noted and nothing fails.
TEST_F(ModelCommandTest, ASoundNamedTwiceMakesOneProgram) {
    // The first pair spells one existing file in two ways, the second repeats a name that has no
    // file behind it, so both kinds of sameness are covered.
    const std::vector<std::pair<std::string, std::string>> kTwice = {
        {at("Kick.wav"), fromFsPath(dir.path() / "." / "Kick.wav")},
        {at("Gone.wav"), at("Gone.wav")},
    };
    for (const auto& [first, again] : kTwice) {
        const ToolRun run = runModel({first, again});
        EXPECT_EQ(run.status, 0) << again << run.err;
        // Searched for instead of compared whole, because a sound that is not there brings a note
        // of its own.
        EXPECT_NE(run.err.find("Skipped " + again + ": it is " + first + ", named before\n"), std::string::npos) << run.err;
        EXPECT_EQ(linesOf(run.out).size(), 1u) << run.out;
    }
}

TEST_F(ModelCommandTest, NotesASoundThatIsNotThereAndWritesItsProgram) {
    const ToolRun run = runModel({at("Kick.wav"), at("Gone.wav")});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, at("Kick.s3p") + "\n" + at("Gone.s3p") + "\n");
    EXPECT_EQ(run.err, "Note: " + at("Gone.wav") + " is not there; its program is written from the name alone\n");
    // The program has the same 805 bytes as one made for a sound that exists.
    EXPECT_EQ(testing::readBytes(dir / "Gone.s3p").size(), 805U);
}

// Kick.wav in two folders gives two programs with one sample name; two names that differ only in
// their 12th character give one program name once the model's letter takes that character.
TEST_F(ModelCommandTest, SharedNamesOfTheBatchWarnAfterItAndTheStatusStays) {
    std::filesystem::create_directory(dir / "other");
    // SnareBrushLo and SnareBrushLx are exactly 12 characters long. As sample names they stay
    // distinct; with P as the 12th character both programs become SNAREBRUSHLP.
    const std::vector<std::string> sounds = {at("Kick.wav"), at("other/Kick.wav"), at("SnareBrushLo.wav"), at("SnareBrushLx.wav")};
    for (const std::string& sound : sounds) writeText(toFsPath(sound), "");
    std::vector<std::string> arguments = {"--model", "pad"};
    arguments.insert(arguments.end(), sounds.begin(), sounds.end());
    const ToolRun run = runModel(arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(linesOf(run.out).size(), 4u);
    // The sample group lists sounds and the program groups list the programs written. The
    // SnareBrush pair is therefore missing from the first list, while the two Kicks appear in
    // both.
    EXPECT_EQ(run.err,
              "Some programs of this batch share a sample name, and the sampler finds one sample for all of them:\n"
              "  \"KICK\": " + sounds[0] + ", " + sounds[1] + "\n"
              "Some programs of this batch share a program name, and the sampler keeps only one program of each name:\n"
              "  \"KICK       P\": " + at("Kick_P.s3p") + ", " + at("other/Kick_P.s3p") + "\n"
              "  \"SNAREBRUSHLP\": " + at("SnareBrushLo_P.s3p") + ", " + at("SnareBrushLx_P.s3p") + "\n");
}

// Keygroup defaults: keys 24 (C0) to 127 (G8).
TEST_F(ModelCommandTest, DryRunPrintsTheProgramsAndWritesNothing) {
    const ToolRun dry = runModel({"--dry-run", "--model", "moog-bass", at("Kick.wav"), at("Snare.wav")});
    EXPECT_EQ(dry.status, 0);
    EXPECT_EQ(dry.err, "");
    EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"Hat.wav", "Kick.wav", "Snare.wav"}));
    // Names are padded so that the letter falls on the 12th place: KICK, seven blanks, B. Key 127
    // is 103 above C0, that is 8 octaves and 7 semitones, hence G8.
    EXPECT_EQ(linesOf(dry.out), (std::vector<std::string>{
                                    at("Kick_B.s3p"), "  program     KICK       B", "  keygroups   1",
                                    "   #  keys     notes      sample", "   0  24-127   C0-G8      KICK",
                                    at("Snare_B.s3p"), "  program     SNARE      B", "  keygroups   1",
                                    "   #  keys     notes      sample", "   0  24-127   C0-G8      SNARE"}));

    const ToolRun json = runModel({"--dry-run", "--json", at("Kick.wav")});
    EXPECT_EQ(json.status, 0);
    ASSERT_EQ(linesOf(json.out).size(), 1u);
    // Comparing parsed values leaves key order and spacing free. The simple model adds no letter,
    // and the name is printed without its padding.
    EXPECT_EQ(nlohmann::json::parse(json.out),
              nlohmann::json({{"file", at("Kick.s3p")},
                              {"keygroupCount", 1},
                              {"keygroups", {{{"index", 0}, {"keyHigh", 127}, {"keyHighNote", "G8"}, {"keyLow", 24}, {"keyLowNote", "C0"}, {"sampleName", "KICK"}}}},
                              {"programName", "KICK"}}));
    EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"Hat.wav", "Kick.wav", "Snare.wav"}));
}

}  // namespace
}  // namespace tembrola
