#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "cli/cli.h"
#include "files/path_text.h"
#include "tests/cli/run_tool.h"
#include "tests/support/sparse_file.h"
#include "tests/support/temp_dir.h"
#include "tests/wave/wave_builder.h"

namespace tembrola {
namespace {

using namespace testing;

class AwaveCommandTest : public ::testing::Test {
protected:
    void SetUp() override { writeBytes(dir / "Piano C2.wav", plainWave()); }

    std::string at(const std::filesystem::path& name) const { return fromFsPath((dir / name).make_preferred()); }  // "\" on Windows

    // A listing of one layer per entry list, each entry naming a wave.
    std::string writeListing(const std::string& name, const std::vector<std::vector<std::string>>& layers) const {
        std::string text = "instrument 'Grand Piano'\r\n";
        for (std::size_t k = 0; k < layers.size(); ++k) {
            text += "Layer: " + std::to_string(k) + "\r\nkeyrange root waveform\r\n";
            for (const std::string& wave : layers[k]) text += "C0..B2 C2 '" + wave + "'\r\n";
            text += "Total\r\n";
        }
        writeText(dir / name, text + "size: 1\r\n");
        return at(name);
    }

    TempDir dir;
};

TEST_F(AwaveCommandTest, PrintsEveryFileWrittenInOrder) {
    const std::string one = writeListing("one.txt", {{"Piano C2"}});
    const std::string two = writeListing("two.txt", {{"Piano C2"}, {"Piano C2", "Piano C2"}});
    const ToolRun run = runTool({"awave", one, two});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(linesOf(run.out), (std::vector<std::string>{at("one/GRAND PI0000.wav"), at("one/one.s3p"), at("two/GRAND PI0000.wav"), at("two/two_0.s3p"),
                                                         at("two/GRAND PI0100.wav"), at("two/GRAND PI0101.wav"), at("two/two_1.s3p")}));
    EXPECT_EQ(readBytes(dir / "one" / "GRAND PI0000.wav"), plainWave(48));
}

TEST_F(AwaveCommandTest, AFailedListingGivesStatusOneAndTheOthersStillRun) {
    writeText(dir / "bad.txt", "instrument 'X'\nLayer: 3\nsize:\n");
    const std::string missingWave = writeListing("gone.txt", {{"Piano C2", "Gone"}});
    const std::string good = writeListing("good.txt", {{"Piano C2"}});
    const ToolRun run = runTool({"awave", at("bad.txt"), at("nowhere.txt"), missingWave, good});
    EXPECT_EQ(run.status, 1);
    // The messages stand as the application shows them, each naming its listing first; a listing
    // that cannot be read says why, in the system's words. A failing listing writes nothing.
    const std::vector<std::string> lines = linesOf(run.err);
    ASSERT_EQ(lines.size(), 4U) << run.err;
    EXPECT_EQ(lines[0] + "\n" + lines[1], at("bad.txt") + ": Error : Bad awave file format!\nAborting...");
    EXPECT_TRUE(lines[2].starts_with("Cannot read " + at("nowhere.txt") + ": ")) << lines[2];
    EXPECT_EQ(lines[3], missingWave + ": Can't find Gone.wav");
    EXPECT_EQ(linesOf(run.out), (std::vector<std::string>{at("good/GRAND PI0000.wav"), at("good/good.s3p")}));
    EXPECT_FALSE(std::filesystem::exists(dir / "gone"));
    EXPECT_FALSE(std::filesystem::exists(dir / "bad"));
}

// What can stand where a listing's output folder goes, and the system's reason it is no folder.
struct FolderInTheWay {
    const char* name;
    void (*plant)(const std::filesystem::path& at);
    std::errc reason;
};

const FolderInTheWay kFoldersInTheWay[] = {
    {"AFile", [](const std::filesystem::path& at) { writeText(at, "a file where the output folder should be"); }, std::errc::file_exists},
#ifndef _WIN32
    {"ADanglingLink", [](const std::filesystem::path& at) { std::filesystem::create_symlink("nowhere", at); }, std::errc::file_exists},
    {"ALoopingLink", [](const std::filesystem::path& at) { std::filesystem::create_symlink(at.filename(), at); }, std::errc::too_many_symbolic_link_levels},
#endif
};

// The folder and the reason it cannot be made, not the first copy that cannot go into it; the
// command ends there, in the dry run as in the real run.
TEST_F(AwaveCommandTest, AFolderThatCannotBeMadeEndsTheCommandInTheRealAndTheDryRun) {
    for (const FolderInTheWay& inTheWay : kFoldersInTheWay) {
        SCOPED_TRACE(inTheWay.name);
        const std::string name = inTheWay.name;
        inTheWay.plant(dir / name);
        const std::string blocked = writeListing(name + ".txt", {{"Piano C2"}});
        const std::string next = writeListing(name + "-next.txt", {{"Piano C2"}});
        const std::string message = "Cannot make the folder " + at(name) + ": " + std::make_error_code(inTheWay.reason).message() + "\n";

        for (const bool dryRun : {true, false}) {
            const ToolRun run = runTool(dryRun ? std::vector<std::string>{"awave", "--dry-run", blocked, next} : std::vector<std::string>{"awave", blocked, next});
            EXPECT_EQ(run.status, 1) << dryRun;
            EXPECT_EQ(run.err, message) << dryRun;
            EXPECT_EQ(run.out, "") << dryRun;
            EXPECT_FALSE(std::filesystem::exists(dir / (name + "-next")));
        }
    }
}

// A listing written on Windows names "Café é" in code page 1252; the wave's own name is UTF-8.
// A name that is found nowhere is shown as text, never as the listing's raw bytes.
TEST_F(AwaveCommandTest, NamesInTheWindowsCodePageFindTheirWavesAndShowAsText) {
    writeBytes(dir / toFsPath("Caf\xC3\xA9 \xC3\xA9.wav"), plainWave());
    const std::string found = writeListing("found.txt", {{"Caf\xE9 \xE9"}});
    const ToolRun run = runTool({"awave", found});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(linesOf(run.out), (std::vector<std::string>{at("found/GRAND PI0000.wav"), at("found/found.s3p")}));
    EXPECT_EQ(readBytes(dir / "found" / "GRAND PI0000.wav"), plainWave(48));

    const std::string missing = writeListing("missing.txt", {{"Gon\xE9"}});
    for (const bool dryRun : {true, false}) {
        const ToolRun failed = runTool(dryRun ? std::vector<std::string>{"awave", "--dry-run", missing} : std::vector<std::string>{"awave", missing});
        EXPECT_EQ(failed.status, 1) << dryRun;
        EXPECT_EQ(failed.err, missing + ": Can't find Gon\xC3\xA9.wav\n") << dryRun;
    }
}

// A wave of 4 GiB less 60 bytes with no sampler chunk: its copy would need a RIFF size past
// 0xFFFFFFFF. The file is a hole after its header, so nothing of that size is written.
TEST_F(AwaveCommandTest, AWaveWhoseCopyWouldPassTheLargestRiffSizeIsRefusedInTheRealAndTheDryRun) {
    constexpr std::uint32_t kDataSize = 0xFFFFFFC0;
    // 36 + the data's size is more than a RIFF size can state: the placeholder stands there.
    const std::vector<std::uint8_t> header = buildWave({formatChunk(), TestChunk{"data", {}, kDataSize}}, 0xFFFFFFFF);
    writeBytes(dir / "Huge.wav", header);
    std::filesystem::resize_file(dir / "Huge.wav", header.size() + kDataSize);
    const std::string listing = writeListing("huge.txt", {{"Piano C2", "Huge"}});
    for (const bool dryRun : {true, false}) {
        const ToolRun run = runTool(dryRun ? std::vector<std::string>{"awave", "--dry-run", listing} : std::vector<std::string>{"awave", listing});
        EXPECT_EQ(run.status, 1) << dryRun;
        EXPECT_EQ(run.err, listing + ": Cannot copy Huge.wav: with a sampler chunk added it would pass the 4 GiB a wav file can hold\n") << dryRun;
        EXPECT_EQ(run.out, "") << dryRun;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "huge")) << "no copy before the one refused";
}

#ifdef __linux__
// A wave that is mostly a hole is copied as cp copies it: its data, and holes where it has them.
// With no sampler chunk, the copy gets one before the data, which then lies 44 bytes further on;
// with one after the data, only its unity note changes (to C2, 48).
TEST_F(AwaveCommandTest, CopiesLeaveTheHolesOfTheirWaves) {
    constexpr std::uint32_t kDataSize = 16 << 20;
    constexpr std::uint64_t kHeldSamples = 4096;
    constexpr std::uint64_t kRoom = 64 * 1024;  // the blocks of the data held, and what the file system adds
    constexpr std::uint64_t kDataAt = 36, kSamplesAt = 44, kInsertedSize = 44, kUnityNoteInSampler = 8 + 12;
    const std::vector<std::uint8_t> held = pcmFrames(kHeldSamples / 2);
    const auto withSamples = [&held](std::vector<std::uint8_t> header) {
        header.insert(header.end(), held.begin(), held.end());
        return header;
    };
    const std::vector<std::uint8_t> samplerAfter = buildWave({samplerChunk(60)});  // "RIFF", size, "WAVE", then the chunk
    const std::vector<std::uint8_t> sampler(samplerAfter.begin() + 12, samplerAfter.end());

    // No sampler chunk: fmt at 12, data at 36; the copy has smpl at 36 and data at 80.
    const std::filesystem::path plain = dir / "Plain.wav";
    const std::vector<SparsePiece> plainPieces{{0, withSamples(buildWave({formatChunk(), TestChunk{"data", {}, kDataSize}}, 36 + kDataSize))}};
    // A sampler chunk after the data: the copy's unity note at 44 + data + 20.
    const std::filesystem::path tailed = dir / "Tailed.wav";
    const std::vector<SparsePiece> tailedPieces{
        {0, withSamples(buildWave({formatChunk(), TestChunk{"data", {}, kDataSize}}, 36 + kDataSize + 44))}, {kSamplesAt + kDataSize, sampler}};
    const std::uint64_t length = kSamplesAt + kDataSize;
    ASSERT_TRUE(writeSparseFile(plain, length, plainPieces));
    ASSERT_TRUE(writeSparseFile(tailed, length + sampler.size(), tailedPieces));
    if (allocatedBytes(plain) >= length) GTEST_SKIP() << "the file system here keeps no holes";

    const ToolRun run = runTool({"awave", writeListing("sparse.txt", {{"Plain", "Tailed"}})});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::filesystem::path plainCopy = dir / "sparse" / "GRAND PI0000.wav";
    const std::filesystem::path tailedCopy = dir / "sparse" / "GRAND PI0001.wav";

    const std::vector<std::uint8_t> start = buildWave({formatChunk(), samplerChunk(48, 22675), TestChunk{"data", {}, kDataSize}}, 36 + 44 + kDataSize);
    EXPECT_EQ(std::filesystem::file_size(plainCopy), length + kInsertedSize);
    EXPECT_EQ(readFileBytes(plainCopy, 0, kDataAt + kInsertedSize), std::vector<std::uint8_t>(start.begin(), start.begin() + kDataAt + kInsertedSize));
    EXPECT_TRUE(sameFileBytes(plain, kDataAt, plainCopy, kDataAt + kInsertedSize, length - kDataAt));
    EXPECT_LE(allocatedBytes(plainCopy), kRoom);

    const std::uint64_t field = length + kUnityNoteInSampler;
    EXPECT_EQ(std::filesystem::file_size(tailedCopy), length + sampler.size());
    EXPECT_TRUE(sameFileBytes(tailed, 0, tailedCopy, 0, field));
    EXPECT_EQ(readFileBytes(tailedCopy, field, 4), (std::vector<std::uint8_t>{48, 0, 0, 0}));
    EXPECT_TRUE(sameFileBytes(tailed, field + 4, tailedCopy, field + 4, sampler.size() - kUnityNoteInSampler - 4));
    EXPECT_LE(allocatedBytes(tailedCopy), kRoom);
}
#endif

#ifndef _WIN32
// Something named like the wave that is no wave file: the message says what is wrong with it, in
// the dry run as in the real run, rather than that it cannot be found.
TEST_F(AwaveCommandTest, AWaveNameThatIsNoFileSaysWhy) {
    struct Case {
        const char* name;
        void (*plant)(const std::filesystem::path& at);
        std::string reason;
    };
    const Case kCases[] = {
        {"AFolder", [](const std::filesystem::path& at) { std::filesystem::create_directory(at); },
         std::make_error_code(std::errc::is_a_directory).message()},
        {"ADanglingLink", [](const std::filesystem::path& at) { std::filesystem::create_symlink("nowhere.wav", at); },
         std::make_error_code(std::errc::no_such_file_or_directory).message()},
        {"ALoopingLink", [](const std::filesystem::path& at) { std::filesystem::create_symlink(at.filename(), at); },
         std::make_error_code(std::errc::too_many_symbolic_link_levels).message()},
    };
    for (const Case& c : kCases) {
        const std::string wave = std::string(c.name) + ".wav";
        c.plant(dir / wave);
        const std::string listing = writeListing(std::string(c.name) + ".txt", {{c.name}});
        for (const bool dryRun : {true, false}) {
            const ToolRun run = runTool(dryRun ? std::vector<std::string>{"awave", "--dry-run", listing} : std::vector<std::string>{"awave", listing});
            EXPECT_EQ(run.status, 1) << c.name << dryRun;
            EXPECT_EQ(run.err, listing + ": Cannot read " + wave + ": " + c.reason + "\n") << c.name << dryRun;
        }
    }
}
#endif

// One listing named twice is converted once, and the later name noted; two listings that only
// share an output folder are still refused (below).
TEST_F(AwaveCommandTest, AListingNamedTwiceIsConvertedOnce) {
    const std::string piano = writeListing("piano.txt", {{"Piano C2"}});
    const std::string again = fromFsPath(dir.path() / "." / "piano.txt");
    const ToolRun run = runTool({"awave", piano, again});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "Skipped " + again + ": it is " + piano + ", named before\n");
    EXPECT_EQ(linesOf(run.out), (std::vector<std::string>{at("piano/GRAND PI0000.wav"), at("piano/piano.s3p")}));
}

TEST_F(AwaveCommandTest, ASecondListingWithTheSameOutputFolderIsRefused) {
    const std::string first = writeListing("piano.txt", {{"Piano C2"}});
#ifdef _WIN32
    const std::string second = writeListing("piano.lst", {{"Piano C2", "Piano C2"}});  // "piano.TXT" is "piano.txt" there
#else
    const std::string second = writeListing("piano.TXT", {{"Piano C2", "Piano C2"}});
#endif
    const ToolRun run = runTool({"awave", first, second});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Cannot convert " + second + ": its output folder " + at("piano") + " is already that of " + first + "\n");
    EXPECT_EQ(linesOf(run.out), (std::vector<std::string>{at("piano/GRAND PI0000.wav"), at("piano/piano.s3p")}));
    EXPECT_EQ(listFolder(dir / "piano"), (std::vector<std::string>{"GRAND PI0000.wav", "piano.s3p"}));
}

TEST_F(AwaveCommandTest, ShowsProgressOnlyOnATerminal) {
    const std::string listing = writeListing("p.txt", {{"Piano C2", "Piano C2"}});
    const std::vector<std::string> args{"tembrola-cli", "awave", listing};
    std::ostringstream out, err;
    ASSERT_EQ(runCli(args, out, err, true), 0);
    const std::string clear = "\r\x1b[K";
    EXPECT_EQ(err.str(), clear + "listing 1 of 1" + clear + "listing 1 of 1, wave 1 of 2" + clear + clear + "listing 1 of 1, wave 2 of 2" + clear);
    EXPECT_EQ(linesOf(out.str()), (std::vector<std::string>{at("p/GRAND PI0000.wav"), at("p/GRAND PI0001.wav"), at("p/p.s3p")}));

    const ToolRun quiet = runTool({"awave", listing});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
}

// The same listings as a dry run: the same messages and status, each file the conversion prints
// heading an entry of its own in the same order, and nothing written.
TEST_F(AwaveCommandTest, DryRunShowsThePlanWithTheRootKeysAndWritesNothing) {
    writeText(dir / "bad.txt", "instrument 'X'\nLayer: 3\nsize:\n");
    const std::vector<std::string> listings = {writeListing("two.txt", {{"Piano C2"}, {"Piano C2", "Gone"}}), at("bad.txt"),
                                               writeListing("good.txt", {{"Piano C2"}})};
    std::vector<std::string> arguments = {"awave", "--dry-run"};
    arguments.insert(arguments.end(), listings.begin(), listings.end());
    const ToolRun dry = runTool(arguments);
    EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"Piano C2.wav", "bad.txt", "good.txt", "two.txt"}));
    arguments.erase(arguments.begin() + 1);
    const ToolRun real = runTool(arguments);
    EXPECT_EQ(dry.status, 1);
    EXPECT_EQ(dry.status, real.status);
    EXPECT_EQ(dry.err, listings[0] + ": Can't find Gone.wav\n" + at("bad.txt") + ": Error : Bad awave file format!\nAborting...\n");
    EXPECT_EQ(dry.err, real.err);

    std::vector<std::string> heads;
    for (const std::string& line : linesOf(dry.out)) {
        if (!line.starts_with(" ")) heads.push_back(line);
    }
    EXPECT_EQ(heads, linesOf(real.out));
    // C2 is key 48; the entries' keys C0..B2 are 24 to 59.
    const std::vector<std::string> good = {at("good/GRAND PI0000.wav"),        "  copy of     " + at("Piano C2.wav"),
                                           "  root key    48 C2",              at("good/good.s3p"),
                                           "  program     GRAND PIANO",        "  keygroups   1",
                                           "   #  keys     notes      root     sample",
                                           "   0  24-59    C0-B2      48 C2    GRAND PI0000"};
    const std::vector<std::string> lines = linesOf(dry.out);
    ASSERT_GE(lines.size(), good.size());
    EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<std::ptrdiff_t>(good.size()), lines.end()), good);

    const ToolRun json = runTool({"awave", "--dry-run", "--json", listings.back()});
    EXPECT_EQ(nlohmann::json::parse(linesOf(json.out).at(0)),
              nlohmann::json({{"copyOf", at("Piano C2.wav")}, {"file", at("good/GRAND PI0000.wav")}, {"rootKey", 48}, {"rootKeyNote", "C2"}}));
    const auto keygroup = nlohmann::json::parse(linesOf(json.out).at(1))["keygroups"][0];
    EXPECT_EQ(keygroup["rootKey"], 48);
    EXPECT_EQ(keygroup["rootKeyNote"], "C2");
    EXPECT_EQ(keygroup["sampleName"], "GRAND PI0000");
}

TEST_F(AwaveCommandTest, NeedsAListing) {
    const ToolRun run = runTool({"awave"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
}

}  // namespace
}  // namespace tembrola
