/*
 * Runs the kit command through runTool on small folders under a temporary directory, then checks
 * the exit status, both output streams and what is on disk afterwards. A test lays out its folders
 * with makeFolder or makeKit, hands their paths to runKit, and reads the written program back with
 * the decoding helpers. Where nothing may be written, a snapshot or folder listing is compared
 * with the state from before the run. Exact message texts and byte sizes are part of what is
 * checked, so a change of wording or layout in the command shows up here.
 */
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "files/path_text.h"
#include "tests/cli/run_tool.h"
#include "tests/support/program_decoder.h"
#include "tests/support/temp_dir.h"

namespace tembrola {
namespace {

using namespace testing;

// The list may hold options as well as folders, in the order the command line would have them. It
// is taken by value, so a caller can go on using its own vector after the call.
ToolRun runKit(std::vector<std::string> folders) {
    folders.insert(folders.begin(), "kit");
    return runTool(std::move(folders));
}

class KitCommandTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so a folder name such as Drums can
    // recur from test to test without the two meeting.
    TempDir dir;

    // The sounds hold plain text rather than wave data, which is enough because a kit is made here
    // from the file names alone. Names pass through toFsPath, so that accented and multi-byte ones
    // can be used.
    std::string makeFolder(const char* name, const std::vector<std::string>& sounds) {
        std::filesystem::create_directory(dir / toFsPath(name));
        for (const std::string& sound : sounds) testing::writeText(dir / toFsPath(name) / toFsPath(sound), "not read");
        return fromFsPath(dir / toFsPath(name));
    }
    // Only works out where the kit should be, as in Drums/Drums.s3p for "Drums", and does not look
    // for it, so it also serves the checks that no kit was written.
    std::string kitOf(const char* name) const { return fromFsPath(dir / toFsPath(name) / toFsPath(std::string(name) + ".s3p")); }
    // Every sound holds its own name, so that copies can be told apart.
    std::string makeKit(const char* name, const std::vector<std::string>& sounds) {
        // The name is joined as it stands, without toFsPath, so on POSIX systems a byte that is
        // not UTF-8 reaches the file system unchanged.
        std::filesystem::create_directory(dir / name);
        for (const std::string& sound : sounds) testing::writeText(dir / name / sound, "the sound " + sound);
        return fromFsPath(dir / name);
    }
};

// The character codes of a kit's zone 1 sample names, in key order.
std::vector<std::vector<int>> sampleNamesOf(const std::string& kit) {
    const std::vector<std::uint8_t> bytes = testing::readBytes(toFsPath(kit));
    std::vector<std::vector<int>> names;
    // A kit has one keygroup per sound, so the index in the result is also the sound's place in
    // the kit.
    for (std::size_t k = 0; k < keygroupCountOf(bytes); ++k) names.push_back(sampleNameCodes(bytes, k));
    return names;
}

// Every file under folder with its bytes: what a dry run must leave as it was.
std::map<std::string, std::vector<std::uint8_t>> snapshot(const std::filesystem::path& folder) {
    // The keys are whole paths, so two snapshots can be compared only when both are of the same
    // folder.
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        // A folder is entered with no bytes, so that one made or removed by a run still changes
        // the map.
        files[fromFsPath(entry.path())] = entry.is_regular_file() ? testing::readBytes(entry.path()) : std::vector<std::uint8_t>{};
    }
    return files;
}

// Five of the six names begin with the same twelve characters, PaisteRideFl, which is all a sample
// name holds; only kick.wav stands apart.
const std::vector<std::string> kRideTakes = {"PaisteRideFlat-Hard.wav", "PaisteRideFlat-Med.wav", "PaisteRideFlat-Soft.wav",
                                             "PaisteRideFlat-Soft2.wav", "kick.wav", "PaisteRideFl.wav"};

TEST_F(KitCommandTest, PrintsEachKitWritten) {
    const std::string drums = makeFolder("Drums", {"kick.wav", "snare.wav"});
    // The upper-case extension must count as a sound too.
    const std::string perc = makeFolder("Perc", {"clap.WAV"});
    // The second folder is given with a separator at its end, which must neither hide its name
    // from the kit nor be doubled in the printed path.
    const ToolRun run = runKit({drums, perc + kPathSeparator});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kitOf("Drums") + "\n" + kitOf("Perc") + "\n");
    EXPECT_EQ(run.err, "");
    // A program is 408 bytes followed by 397 for each keygroup, so two sounds give 1202.
    EXPECT_EQ(testing::readBytes(kitOf("Drums")).size(), 408u + 2 * 397u);
}

// One character of a file name is one character of the sampler's name, whatever its bytes in
// UTF-8: the program name comes from the folder, the sample name from the sound, both the same
// name here. Codes from the format's table: 0-9 digits, 10 blank, 11-36 A-Z.
TEST_F(KitCommandTest, EachCharacterOfANameIsOneSamplerCharacter) {
    struct Case {
        std::string name;
        std::vector<int> codes;
    };
    // Some literals are split, as in "\xAF" "c", because a hex escape takes in each hex digit that
    // follows and would otherwise swallow the c. Short names are filled up to twelve codes with
    // blanks (10). Longer ones are cut by characters, not bytes: in the fourth case the emoji
    // takes one place of the twelve, and "Long" falls away.
    const Case kCases[] = {
        {"\xC3\x9Cn\xC3\xAF" "c\xC3\xB6" "d\xC3\xA9", {10, 24, 10, 13, 10, 14, 10, 10, 10, 10, 10, 10}},  // Ünïcödé: a blank a letter
        {"U\xCC\x88ni\xCC\x88" "co\xCC\x88" "de\xCC\x81", {31, 24, 19, 13, 25, 14, 15, 10, 10, 10, 10, 10}},  // combining marks add nothing
        {"\xE9\xBC\x93 Kick", {10, 10, 21, 19, 13, 21, 10, 10, 10, 10, 10, 10}},  // a three-byte character is one blank
        {"Snare \xF0\x9F\x98\x80 Hit Long", {29, 24, 11, 28, 15, 10, 10, 10, 18, 19, 30, 10}},  // and a four-byte one
        {"Kick_01", {21, 19, 13, 21, 10, 0, 1, 10, 10, 10, 10, 10}},
#ifndef _WIN32
        {"\xE9t\xE9", {10, 30, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10}},  // a byte that is not UTF-8 is one blank
#endif
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string folder = makeFolder(c.name.c_str(), {c.name + ".wav"});
        const ToolRun run = runKit({folder});
        // Stops before the kit is read, since a failed run may have left none.
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<std::uint8_t> kit = testing::readBytes(toFsPath(kitOf(c.name.c_str())));
        EXPECT_EQ(programNameCodes(kit), c.codes);
        EXPECT_EQ(sampleNameCodes(kit, 0), c.codes);
    }
}

// One sound more than the 61 a kit can take: the extra one is left out with a warning, and the run
// still counts as a success.
TEST_F(KitCommandTest, TooManySoundsWarnsAndStillWrites) {
    std::vector<std::string> sounds;
    // The numbers run from 100 to 161, all of three digits, so the names differ within twelve
    // characters and no warning of shared names joins the one expected.
    for (int i = 0; i < 62; ++i) sounds.push_back("s" + std::to_string(100 + i) + ".wav");
    const ToolRun run = runKit({makeFolder("Big", sounds)});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "Too many Wavs in the folder !\nOnly the 61 first wavs will be treated...\n" + fromFsPath(dir / "Big") + "\n");
    EXPECT_EQ(run.out, kitOf("Big") + "\n");
    // 408 + 61 * 397 = 24625, so the sixty-second sound has no keygroup.
    EXPECT_EQ(testing::readBytes(kitOf("Big")).size(), 24625u);
}

// Two folders fail in different ways before a good one. The good one is still built, but its
// success does not bring the status back to 0.
TEST_F(KitCommandTest, FolderWithoutSoundsFailsAndLaterFoldersStillRun) {
    const std::string empty = makeFolder("Empty", {"notes.txt"});
    testing::writeText(dir / "plain", "a file where a folder should be");
    const std::string drums = makeFolder("Drums", {"kick.wav"});
    const ToolRun run = runKit({empty, fromFsPath(dir / "plain"), drums});
    EXPECT_EQ(run.status, 1);
    // Each message says which folder it is about.
    EXPECT_EQ(run.err, "No *.wav files in current directory!\n" + empty + "\nCannot read " + fromFsPath(dir / "plain") + ": " +
                           std::make_error_code(std::errc::not_a_directory).message() + "\n");
    EXPECT_EQ(run.out, kitOf("Drums") + "\n");
    EXPECT_EQ(testing::listFolder(dir / "Empty"), (std::vector<std::string>{"notes.txt"}));
}

TEST_F(KitCommandTest, UnwritableKitNamesTheFileAndTheReason) {
    const std::string blocked = makeFolder("Blocked", {"kick.wav"});
    // A file cannot take the place of a folder, so the write to the kit's own path has to fail.
    std::filesystem::create_directory(dir / "Blocked" / "Blocked.s3p");  // stops root too
    const std::string drums = makeFolder("Drums", {"kick.wav"});
    const ToolRun run = runKit({blocked, drums});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(namesFileAndReason(run.err, kitOf("Blocked"))) << run.err;
    EXPECT_EQ(run.out, kitOf("Drums") + "\n") << "each folder is its own job";
    EXPECT_EQ(testing::listFolder(dir / "Blocked"), (std::vector<std::string>{"Blocked.s3p", "kick.wav"})) << "no temporary left";
}

TEST_F(KitCommandTest, UsageErrors) {
    // No folder and an empty folder text are both errors of usage, with status 2, as against the 1
    // of a folder that could not be converted.
    for (const std::vector<std::string>& folders : {std::vector<std::string>{}, std::vector<std::string>{""}}) {
        const ToolRun run = runKit(folders);
        EXPECT_EQ(run.status, 2) << folders.size();
        EXPECT_NE(run.err.find("FOLDER"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(KitCommandTest, SharedSampleNamesWarnAfterTheKitAndTheStatusStays) {
    // The first two names differ only after their twelfth character: both are cut to BassDrum_Har,
    // which the sampler's characters turn into BASSDRUM HAR.
    const std::string drums = makeKit("Drums", {"BassDrum_Hard_01.wav", "BassDrum_Hard_02.wav", "snare.wav"});
    const ToolRun run = runKit({drums});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kitOf("Drums") + "\n");
    EXPECT_EQ(run.err,
              kitOf("Drums") + ":\n"
              "Some sounds of this kit share a sample name, and the sampler plays one sound on all their keys:\n"
              "  \"BASSDRUM HAR\": BassDrum_Hard_01.wav, BassDrum_Hard_02.wav\n"
              "Run the kit command again with --unique-names to make the kit from copies with unique names.\n");
}

TEST_F(KitCommandTest, UniqueNamesMakeAKitOfDistinctlyNamedByteIdenticalCopies) {
    const std::string drums = makeKit("Drums", kRideTakes);
    const ToolRun run = runKit({"--unique-names", drums});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");

    // Kit order: by upper-cased name, byte by byte ("." before digits before letters).
    const std::filesystem::path copies = dir / "Drums" / "Drums-unique";
    // The first of the sounds that share a name in kit order, PaisteRideFl.wav, keeps it whole.
    // Each later one is cut to ten characters to make room for a blank and its number: PAISTERIDE
    // and " 2" fill the twelve exactly.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"kick.wav", "KICK"},                       {"PaisteRideFl.wav", "PAISTERIDEFL"},
        {"PaisteRideFlat-Hard.wav", "PAISTERIDE 2"}, {"PaisteRideFlat-Med.wav", "PAISTERIDE 3"},
        {"PaisteRideFlat-Soft.wav", "PAISTERIDE 4"}, {"PaisteRideFlat-Soft2.wav", "PAISTERIDE 5"}};
    std::vector<std::string> lines;
    for (const auto& [source, name] : expected) {
        // A copy's file name is its sample name, so the two can be matched by eye.
        const std::filesystem::path copy = copies / (name + ".wav");
        lines.push_back(fromFsPath(copy));
        const std::string original = "the sound " + source;
        EXPECT_EQ(testing::readBytes(dir / "Drums" / source), std::vector<std::uint8_t>(original.begin(), original.end())) << "the original stays";
        EXPECT_EQ(testing::readBytes(copy), testing::readBytes(dir / "Drums" / source)) << name;
    }
    const std::string kit = fromFsPath(copies / "Drums.s3p");
    lines.push_back(kit);
    EXPECT_EQ(linesOf(run.out), lines) << "each file written, the copies first";

    ASSERT_EQ(testing::readBytes(toFsPath(kit)).size(), 408u + 397u * expected.size());
    const std::vector<std::vector<int>> names = sampleNamesOf(kit);
    // The loop below uses the same index for both lists, so a difference in length must end the
    // test here.
    ASSERT_EQ(names.size(), expected.size());
    // Twelve blanks are added before the cut to twelve, so a short name such as KICK is compared
    // with its padding.
    for (std::size_t k = 0; k < names.size(); ++k) EXPECT_EQ(names[k], samplerCodes((expected[k].second + "            ").substr(0, 12)));
    // A set drops duplicates, so equal sizes mean that no two keygroups share a name.
    EXPECT_EQ(std::set<std::vector<int>>(names.begin(), names.end()).size(), names.size());
    EXPECT_EQ(testing::listFolder(copies).size(), expected.size() + 2) << "the copies, the kit and the folder's record";
    EXPECT_FALSE(std::filesystem::exists(kitOf("Drums"))) << "the kit is the one of copies";
}

// With every sample name already distinct, the option makes no copies, and the kit goes to its
// usual place.
TEST_F(KitCommandTest, UniqueNamesChangeNothingWithoutSharedNames) {
    const std::string plain = makeKit("Plain", {"kick.wav", "snare.wav"});
    const std::string unique = makeKit("Unique", {"kick.wav", "snare.wav"});
    const ToolRun plainRun = runKit({plain});
    const ToolRun uniqueRun = runKit({"--unique-names", unique});
    EXPECT_EQ(uniqueRun.status, 0);
    EXPECT_EQ(uniqueRun.err, "");
    EXPECT_EQ(uniqueRun.out, kitOf("Unique") + "\n");
    // The program names differ with the folders; the keygroups do not.
    const auto plainBytes = testing::readBytes(kitOf("Plain")), uniqueBytes = testing::readBytes(kitOf("Unique"));
    // The std::equal below is given no end for its second range, so it relies on the sizes being
    // the same.
    ASSERT_EQ(plainBytes.size(), uniqueBytes.size());
    // Skips the 408 bytes before the keygroups, which hold the program name.
    EXPECT_TRUE(std::equal(plainBytes.begin() + 408, plainBytes.end(), uniqueBytes.begin() + 408));
    EXPECT_EQ(testing::listFolder(dir / "Unique"), (std::vector<std::string>{"Unique.s3p", "kick.wav", "snare.wav"}));
}

TEST_F(KitCommandTest, UniqueNamesRefuseEntriesThatCannotBeCopied) {
    // The underscore becomes a blank, and so does the padding, so both names come out as KICK and
    // copies would be needed.
    const std::string drums = makeKit("Drums", {"kick.wav", "Kick_.WAV"});
    // A folder whose name ends in .wav is listed among the sounds, yet cannot be copied as one.
    std::filesystem::create_directory(dir / "Drums" / "loops.wav");
    const auto before = snapshot(dir.path());
    const ToolRun run = runKit({"--unique-names", drums});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    // The entry is looked for as a whole indented line, so a mention of loops.wav elsewhere in the
    // text would not do.
    EXPECT_NE(run.err.find("\n  loops.wav\n"), std::string::npos) << run.err;
    EXPECT_EQ(snapshot(dir.path()), before) << "nothing written";
}

// A file where the folder of copies should be stops the kit before its first copy, with a message
// that names the folder, and nothing is left half-written.
TEST_F(KitCommandTest, UniqueNamesThatCannotBeWrittenNameTheFile) {
    // The two sounds must share a sample name, or the command would have no copies to make and
    // would never touch the blocked folder.
    const std::string drums = makeKit("Drums", {"kick.wav", "Kick_.WAV"});
    testing::writeText(dir / "Drums" / "Drums-unique", "a file where the folder should be");
    const ToolRun run = runKit({"--unique-names", drums});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "Cannot make the folder " + fromFsPath(dir / "Drums" / "Drums-unique") + ": " +
                           std::make_error_code(std::errc::file_exists).message() + "\n");
    EXPECT_EQ(testing::listFolder(dir / "Drums"), (std::vector<std::string>{"Drums-unique", "Kick_.WAV", "kick.wav"}));
}

// The dry run prints what the run prints, in inspect's layout, and leaves every file as it was.
TEST_F(KitCommandTest, DryRunShowsThePlanAndWritesNothing) {
    for (const bool unique : {false, true}) {
        // Each round has a folder of its own, because the real run at the end of a round writes
        // into it.
        TempDir scratch;
        std::filesystem::create_directory(scratch / "Drums");
        for (const std::string& sound : kRideTakes) testing::writeText(scratch / "Drums" / sound, sound);
        const std::string drums = fromFsPath(scratch / "Drums");
        std::vector<std::string> options = {"--dry-run"};
        if (unique) options.push_back("--unique-names");
        options.push_back(drums);

        const auto before = snapshot(scratch.path());
        // The dry run goes first, while the folder still is as the real run will find it.
        const ToolRun dry = runKit(options);
        EXPECT_EQ(snapshot(scratch.path()), before) << "the dry run wrote";
        // The dry-run option was put in first, so taking it out leaves the same command for the
        // real run.
        options.erase(options.begin());
        const ToolRun real = runKit(options);
        EXPECT_EQ(dry.status, real.status);
        // Without unique names this includes the warning about shared sample names, which the dry
        // run must give as well.
        EXPECT_EQ(dry.err, real.err) << "the same messages";

        // Each path the run printed heads an entry of the dry run, in the same order.
        const std::vector<std::string> written = linesOf(real.out);
        std::vector<std::string> heads;
        for (const std::string& line : linesOf(dry.out)) {
            // The details of an entry are indented and its path is not, so the lines without a
            // leading blank are the paths.
            if (!line.starts_with(" ")) heads.push_back(line);
        }
        EXPECT_EQ(heads, written);
        // The program's entry is what inspect shows of the written kit, but for its parameter columns.
        const std::vector<std::string> shown = linesOf(runTool({"inspect", written.back()}).out);
        const std::vector<std::string> dryLines = linesOf(dry.out);
        const auto programAt = std::find(dryLines.begin(), dryLines.end(), written.back());
        ASSERT_NE(programAt, dryLines.end());
        EXPECT_EQ(std::vector<std::string>(programAt, programAt + 3), std::vector<std::string>(shown.begin(), shown.begin() + 3));
        EXPECT_EQ(*(programAt + 3), "   #  keys     notes      sample");
        EXPECT_EQ(*(programAt + 4), "   0  36-36    C1-C1      KICK");
        EXPECT_EQ(*(programAt + 5), "   1  37-37    C#1-C#1    PAISTERIDEFL");
        // The third sound, PaisteRideFlat-Hard.wav, is the second to come out as PAISTERIDEFL, so
        // it takes the number 2 when names are made unique.
        EXPECT_EQ(*(programAt + 6), unique ? "   2  38-38    D1-D1      PAISTERIDE 2" : "   2  38-38    D1-D1      PAISTERIDEFL");
        // Three lines shared with inspect, the heading of the columns and six keygroups make ten,
        // and nothing follows them.
        ASSERT_EQ(dryLines.end() - programAt, 4 + 6);
        if (unique) {
            EXPECT_EQ(dryLines[1], "  copy of     " + drums + kPathSeparator + "kick.wav");
        }
    }
}

TEST_F(KitCommandTest, DryRunAsJson) {
    // In kit order "KICK.WAV" comes before "KICK_.WAV", as "." sorts before "_". So kick.wav keeps
    // the name KICK on key 36, and Kick_.WAV becomes KICK 2 on key 37.
    const std::string drums = makeKit("Drums", {"kick.wav", "Kick_.WAV", "snare.wav"});
    const ToolRun dry = runKit({"--dry-run", "--json", "--unique-names", drums});
    ASSERT_EQ(dry.status, 0) << dry.err;
    const std::vector<std::string> lines = linesOf(dry.out);
    // One JSON object to a line: the three copies in kit order, then the program.
    ASSERT_EQ(lines.size(), 4u);
    const auto copy = nlohmann::json::parse(lines[1]);
    EXPECT_EQ(copy, nlohmann::json({{"file", fromFsPath(dir / "Drums" / "Drums-unique" / "KICK 2.wav")},
                                    {"copyOf", fromFsPath(dir / "Drums" / "Kick_.WAV")}}));
    const auto program = nlohmann::json::parse(lines[3]);
    EXPECT_EQ(program["file"], fromFsPath(dir / "Drums" / "Drums-unique" / "Drums.s3p"));
    EXPECT_EQ(program["programName"], "DRUMS");
    EXPECT_EQ(program["keygroupCount"], 3);
    // The whole object is compared, so a field added to or dropped from a keygroup fails the test.
    EXPECT_EQ(program["keygroups"][1], nlohmann::json({{"index", 1}, {"keyLow", 37}, {"keyHigh", 37}, {"keyLowNote", "C#1"},
                                                       {"keyHighNote", "C#1"}, {"sampleName", "KICK 2"}}));
    EXPECT_FALSE(std::filesystem::exists(dir / "Drums" / "Drums-unique"));
}

#ifndef _WIN32  // Windows names are always Unicode
// JSON carries only Unicode: a path that is not UTF-8 comes with its bytes in hex beside it, so
// that a script can still reach the file; a UTF-8 path has none.
TEST_F(KitCommandTest, DryRunAsJsonGivesTheBytesOfANameThatIsNotUtf8) {
    // The same accented name twice: as the single byte E9, which is not valid UTF-8 here, and as
    // the UTF-8 pair C3 A9. They are two different folders.
    const std::string latin = makeKit("Caf\xE9", {"kick.wav"});
    const std::string utf8 = makeKit("Caf\xC3\xA9", {"kick.wav"});
    const ToolRun dry = runKit({"--dry-run", "--json", latin, utf8});
    ASSERT_EQ(dry.status, 0) << dry.err;
    const std::vector<std::string> lines = linesOf(dry.out);
    ASSERT_EQ(lines.size(), 2u);
    const auto fromHex = [](const std::string& hex) {
        std::string bytes;
        // Two hex digits make a byte, so "e9" gives the one character E9.
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        return bytes;
    };
    const auto latinProgram = nlohmann::json::parse(lines[0]);
    ASSERT_TRUE(latinProgram.contains("fileBytes")) << lines[0];
    // Decoded, the hex must give the exact path of the kit, folder included, and not just its last
    // part.
    EXPECT_EQ(fromHex(latinProgram["fileBytes"]), latin + "/Caf\xE9.s3p");
    const auto utf8Program = nlohmann::json::parse(lines[1]);
    EXPECT_EQ(utf8Program["file"], utf8 + "/Caf\xC3\xA9.s3p");
    EXPECT_FALSE(utf8Program.contains("fileBytes"));
}
#endif

TEST_F(KitCommandTest, DryRunStopsAndFailsAsTheRunDoes) {
    const std::string empty = makeFolder("Empty", {"notes.txt"});
    const std::string drums = makeFolder("Drums", {"kick.wav"});
    const ToolRun run = runKit({"--dry-run", empty, drums});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "No *.wav files in current directory!\n" + empty + "\n");
    // The empty folder adds nothing to standard output, so the first line already belongs to
    // Drums.
    EXPECT_EQ(linesOf(run.out).front(), kitOf("Drums"));
    EXPECT_FALSE(std::filesystem::exists(kitOf("Drums")));
    EXPECT_EQ(runKit({"--json", drums}).status, 2) << "--json needs --dry-run";
}

// "Drums/." is the folder Drums, and "Sub/.." the folder that holds what Sub leads to: the kit is
// named after the folder the system finds, never "." or "..", and goes where the text leads.
TEST_F(KitCommandTest, AFolderTextEndingInDotsNamesTheKitAfterTheFolderItIs) {
    const std::string drums = makeFolder("Drums", {"kick.wav"});
    const std::string here = drums + kPathSeparator + ".";
    const ToolRun run = runKit({here});
    EXPECT_EQ(run.status, 0) << run.err;
    // The path keeps the text as it was given, "Drums/./Drums.s3p"; only the file's name comes
    // from the folder found.
    EXPECT_EQ(run.out, here + kPathSeparator + "Drums.s3p\n");
    EXPECT_EQ(testing::listFolder(dir / "Drums"), (std::vector<std::string>{"Drums.s3p", "kick.wav"}));
    EXPECT_EQ(sampleNamesOf(kitOf("Drums")), (std::vector<std::vector<int>>{samplerCodes("KICK        ")}));
#ifndef _WIN32
    // Sub leads into Place/Inner, so Drums/Sub/.. is Place, not Drums.
    makeFolder("Place", {"snare.wav"});
    std::filesystem::create_directory(dir / "Place" / "Inner");
    std::filesystem::create_directory_symlink(dir / "Place" / "Inner", dir / "Drums" / "Sub");
    // Folding the text alone would turn this into Drums. The system follows the link into Inner
    // first and then goes up, which leads to Place.
    const std::string up = drums + "/Sub/..";
    const ToolRun linked = runKit({up});
    EXPECT_EQ(linked.status, 0) << linked.err;
    EXPECT_EQ(linked.out, up + "/Place.s3p\n");
    // SNARE shows that the sounds came from Place as well; those of Drums would have given KICK.
    EXPECT_EQ(sampleNamesOf(kitOf("Place")), (std::vector<std::vector<int>>{samplerCodes("SNARE       ")}));
    EXPECT_EQ(testing::listFolder(dir / "Drums"), (std::vector<std::string>{"Drums.s3p", "Sub", "kick.wav"}));
#endif
}

// A folder named twice is what the user meant once: its kit is built once, the later name is
// noted, and nothing fails.
TEST_F(KitCommandTest, AFolderNamedTwiceIsBuiltOnce) {
    const std::string drums = makeFolder("Drums", {"Kick.wav"});
    const std::string beta = makeFolder("Beta", {"Snare.wav"});
    // The same folder spelled as before, with a slash at its end, and by way of another folder.
    std::vector<std::string> againNames = {drums, drums + "/", fromFsPath(dir / "Beta" / ".." / "Drums")};
#ifndef _WIN32
    // A relative target is resolved from the folder that holds the link, so "Drums" here means the
    // one in dir.
    std::filesystem::create_directory_symlink("Drums", dir / "Link");
    againNames.push_back(fromFsPath(dir / "Link"));
#endif
    for (const std::string& again : againNames) {
        // Beta stands between the two, so a repeat has to be noticed even when it does not follow
        // at once. From the second round on, the kits of the round before are already there and
        // are written again.
        const ToolRun run = runKit({drums, beta, again});
        EXPECT_EQ(run.status, 0) << again;
        EXPECT_EQ(run.out, kitOf("Drums") + "\n" + kitOf("Beta") + "\n") << again;
        // The message gives the skipped folder as it was typed and the first one by the name it
        // was given before.
        EXPECT_EQ(run.err, "Skipped " + withPreferredSeparators(again) + ": it is " + drums + ", named before\n");  // "\" on Windows
    }
}

}  // namespace
}  // namespace tembrola
