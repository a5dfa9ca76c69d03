// The batch tool's commands on sounds that are not 16-bit PCM WAV files: made by Debian's own
// tools in the tests, and every decoded wave checked against those tools' own decoding.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "automakit/kit_words.h"
#include "cli/cli_words.h"
#include "files/messages.h"
#include "files/path_text.h"
#include "tests/cli/run_tool.h"
#include "tests/support/program_decoder.h"
#include "tests/support/sound_tools.h"
#include "tests/support/temp_dir.h"
#include "topmodel/model_words.h"

namespace tembrola {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// One sound for makeFolder to make. No field names the encoding, so the extension in the name is
// the one sign of whether WAV, FLAC, AIFF or Ogg is wanted.
struct SoundSpec {
    const char* name;
    // Width of the ramp samples handed to the encoder. For an Ogg sound it describes that input
    // alone, since a Vorbis stream stores no sample width; the dry run accordingly prints "(Ogg
    // Vorbis)" with no bit count.
    std::uint16_t bits;
    std::uint16_t channels;
};
// A folder of every kind: a 16-bit wave (copied), a 24-bit wave, FLAC, AIFF and Ogg (decoded).
constexpr SoundSpec kMixedKit[] = {
    {"Kick.wav", 16, 1}, {"Hat.wav", 24, 1}, {"Snare.flac", 24, 2}, {"Pad.aiff", 16, 2}, {"Vox.ogg", 16, 1},
};

// Makes the input sounds with the command-line encoders and gives each test a folder of its own.
// Tests that run several cases make a further TempDir per case, so that the output of one case
// cannot be met by the next.
class ConvertSoundsTest : public ::testing::Test {
protected:
    // A skip raised in SetUp keeps gtest from running the test body, so on a machine without one
    // of these tools the tests are reported as skipped, with the missing tool as the reason,
    // instead of failing.
    void SetUp() override {
        if (const std::string missing = missingTool({"flac", "sox", "oggenc", "oggdec"}); !missing.empty()) GTEST_SKIP() << missing;
    }
    TempDir dir;

    // Makes the folder under dir and fills it with the sounds, returning its path as the text that
    // runTool takes. Every sound is 2000 frames long, whatever its channel count. The folder's
    // parent must exist, as create_directory makes one level.
    std::string makeFolder(const char* folder, std::span<const SoundSpec> sounds) {
        fs::create_directory(dir / folder);
        std::int32_t offset = 0;
        for (const SoundSpec& sound : sounds) {
            // The offset grows before it is used, so the sounds of kMixedKit get 11, 22, 33, 44
            // and 55. With differing ramps, a wave decoded from the wrong source does not pass for
            // the right one when samples are compared.
            const std::vector<std::int32_t> samples = rampSamples(sound.bits, 2000, sound.channels, offset += 11);
            // EXPECT, because gtest's ASSERT macros return without a value and do not compile in a
            // function returning a string. A sound that cannot be made fails the test, yet the
            // loop goes on to the next.
            EXPECT_TRUE(makeSound(dir / folder / sound.name, sound.bits, sound.channels, samples)) << sound.name;
        }
        return fromFsPath(dir / folder);
    }
    // The path under dir as text, in the form compared with what the tool prints.
    std::string at(const fs::path& relative) const { return fromFsPath(dir / relative); }
};

// Every file under folder with its bytes.
std::map<std::string, std::vector<std::uint8_t>> snapshot(const fs::path& folder) {
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // Folders are entered too, with no bytes, so a run that leaves just an empty folder behind
        // still changes the snapshot. The keys are full paths: two snapshots compare meaningfully
        // only when taken of the same folder.
        files[fromFsPath(entry.path())] = entry.is_regular_file() ? readBytes(entry.path()) : std::vector<std::uint8_t>{};
    }
    return files;
}

// Reads the sample name of each keygroup back from a program's bytes, in keygroup order, so a test
// can check both which sounds the program plays and how they are ordered.
std::vector<std::string> sampleNamesOf(const fs::path& program) {
    const std::vector<std::uint8_t> bytes = readBytes(program);
    std::vector<std::string> names;
    for (std::size_t k = 0; k < keygroupCountOf(bytes); ++k) {
        std::string name;
        for (int code : sampleNameCodes(bytes, k)) {
            // Turns a sampler code back into a character by trying each one through samplerCode
            // until the codes agree. A code that matches none adds nothing, so the name comes out
            // short and the caller's comparison fails.
            for (char c : std::string(" ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789#+-.")) {
                if (samplerCode(c) == code) {
                    name += c;
                    break;
                }
            }
        }
        while (!name.empty() && name.back() == ' ') name.pop_back();
        // Trailing spaces have been taken off as padding by now, while spaces inside a name stay.
        // A name made up of spaces alone becomes empty but is still added, so the result keeps one
        // entry per keygroup.
        names.push_back(name);
    }
    return names;
}

TEST_F(ConvertSoundsTest, AKitDecodesEverySoundThatIsNotA16BitWaveAndCopiesTheOthers) {
    const std::string drums = makeFolder("Drums", kMixedKit);
    // Taken before the run, so it holds the five sources and nothing of Drums-converted. The last
    // loop of the test reads these same paths again to show that converting left the sources
    // alone.
    const auto sources = snapshot(dir / "Drums");
    const ToolRun run = runTool({"kit", "--convert-sounds", drums});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const fs::path converted = fs::path("Drums") / "Drums-converted";
    // Copies first, then the decoded waves, then the program, each in kit order.
    EXPECT_EQ(linesOf(run.out), (std::vector<std::string>{at(converted / "KICK.wav"), at(converted / "HAT.wav"), at(converted / "PAD.wav"),
                                                          at(converted / "SNARE.wav"), at(converted / "VOX.wav"), at(converted / "Drums.s3p")}));
    // The keygroups follow the names in alphabetical order, across copies and decoded waves alike.
    // That differs from the printed order above, where KICK comes first because it is a copy.
    EXPECT_EQ(sampleNamesOf(dir / converted / "Drums.s3p"), (std::vector<std::string>{"HAT", "KICK", "PAD", "SNARE", "VOX"}));
    EXPECT_EQ(readBytes(dir / converted / "KICK.wav"), readBytes(dir / "Drums" / "Kick.wav")) << "a 16-bit wave is copied as it is";
    const std::pair<const char*, const char*> decoded[] = {{"Hat.wav", "HAT.wav"}, {"Snare.flac", "SNARE.wav"}, {"Pad.aiff", "PAD.wav"}, {"Vox.ogg", "VOX.wav"}};
    for (const auto& [source, wave] : decoded) {
        SCOPED_TRACE(source);
        // The expected samples come from the tools' decoding of the finished file, not from the
        // ramp that went in: Vorbis is lossy, and the 24-bit sources end as 16-bit waves, so the
        // ramp itself could not be matched.
        const std::optional<std::vector<std::int32_t>> expected = toolDecoding(dir / "Drums" / source);
        const std::optional<WaveData> written = readWaveData(dir / converted / wave);
        // Has to be an ASSERT: the lines below dereference both optionals, and either is empty
        // when its file could not be read.
        ASSERT_TRUE(expected && written);
        EXPECT_EQ(written->bits, 16);
        EXPECT_EQ(written->samples, *expected);
    }
    for (const auto& [path, bytes] : sources) EXPECT_EQ(readBytes(toFsPath(path)), bytes) << path << " changed";
}

// A FLAC file encoded into a pipe has no length in its header: it is decoded to its end.
TEST_F(ConvertSoundsTest, AFlacSoundWrittenToAPipeIsDecodedWhole) {
    fs::create_directory(dir / "Drums");
    // The source wave lies beside Drums, not in it, so the kit folder holds Loop.flac as its one
    // sound.
    writeBytes(dir / "src.wav", pcmWave(16, 2, 22050, rampSamples(16, 70000, 2)));
    // The encoder's output goes through tee because a pipe cannot be rewound: flac writes its
    // header first and cannot return to fill in the length. Redirecting straight into a file would
    // let it seek back, and the case under test would be gone.
    ASSERT_TRUE(runShell("sox " + quoted(dir / "src.wav") + " -t raw - | flac -s --force-raw-format --endian=little --sign=signed --channels=2 "
                         "--bps=16 --sample-rate=22050 -o - - | tee " + quoted(dir / "Drums" / "Loop.flac")));
    const ToolRun run = runTool({"kit", "--convert-sounds", at("Drums")});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::optional<std::vector<std::int32_t>> expected = toolDecoding(dir / "Drums" / "Loop.flac");
    const std::optional<WaveData> written = readWaveData(dir / "Drums" / "Drums-converted" / "LOOP.wav");
    ASSERT_TRUE(expected && written);
    // 70000 frames of 2 channels are 140000 samples. The fixed count is checked besides the
    // comparison below, which alone would also pass if both decoders stopped early at the same
    // place.
    EXPECT_EQ(written->samples.size(), 140000u);
    EXPECT_EQ(written->samples, *expected);
}

// Hat.wav is 24-bit but still a WAV file, so the plain command takes it into the program and does
// not report it. Leaving out the other three is a notice on stderr, not a failure: the status
// stays 0.
TEST_F(ConvertSoundsTest, WithoutTheOptionAKitListsTheOtherSoundsAsLeftOut) {
    const std::string drums = makeFolder("Drums", kMixedKit);
    const ToolRun run = runTool({"kit", drums});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, soundsLeftOutOfKit(drums, {"Pad.aiff", "Snare.flac", "Vox.ogg"}, kConvertSoundsHint) + "\n");
    EXPECT_EQ(run.out, at(fs::path("Drums") / "Drums.s3p") + "\n");
    EXPECT_EQ(sampleNamesOf(dir / "Drums" / "Drums.s3p"), (std::vector<std::string>{"HAT", "KICK"}));
    EXPECT_FALSE(fs::exists(dir / "Drums" / "Drums-converted"));
}

// When no sound needs decoding, the option changes nothing: no converted folder is made, and the
// program goes into the kit folder itself, as it does without the option.
TEST_F(ConvertSoundsTest, AKitOf16BitWavesIsMadeAsItStands) {
    constexpr SoundSpec kWaves[] = {{"Kick.wav", 16, 1}, {"Snare.wav", 16, 2}};
    const std::string drums = makeFolder("Drums", kWaves);
    const ToolRun run = runTool({"kit", "--convert-sounds", drums});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, at(fs::path("Drums") / "Drums.s3p") + "\n");
    EXPECT_FALSE(fs::exists(dir / "Drums" / "Drums-converted"));
}

TEST_F(ConvertSoundsTest, AKitsDryRunListsWhatIsDecodedWithItsFormatAndWritesNothing) {
    const std::string drums = makeFolder("Drums", kMixedKit);
    // Covers the whole temporary folder, not just Drums, so that a file written beside the kit
    // folder would show as well.
    const auto before = snapshot(dir.path());
    const ToolRun dry = runTool({"kit", "--convert-sounds", "--dry-run", drums});
    ASSERT_EQ(dry.status, 0) << dry.err;
    EXPECT_EQ(snapshot(dir.path()), before);
    const fs::path converted = fs::path("Drums") / "Drums-converted";
    const std::vector<std::string> lines = linesOf(dry.out);
    ASSERT_GE(lines.size(), 10u);
    // Two lines for each sound, the target and then its source, in the order a real run prints its
    // files. Five sounds fill indexes 0 to 9, which puts the program's own line at index 10.
    const std::vector<std::string> expected = {
        at(converted / "KICK.wav"),  "  copy of     " + at(fs::path("Drums") / "Kick.wav"),
        at(converted / "HAT.wav"),   "  decoded from " + at(fs::path("Drums") / "Hat.wav") + " (WAV 24-bit)",
        at(converted / "PAD.wav"),   "  decoded from " + at(fs::path("Drums") / "Pad.aiff") + " (AIFF 16-bit)",
        at(converted / "SNARE.wav"), "  decoded from " + at(fs::path("Drums") / "Snare.flac") + " (FLAC 24-bit)",
        at(converted / "VOX.wav"),   "  decoded from " + at(fs::path("Drums") / "Vox.ogg") + " (Ogg Vorbis)",
    };
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 10), expected);
    EXPECT_EQ(lines[10], at(converted / "Drums.s3p"));

    const ToolRun json = runTool({"kit", "--convert-sounds", "--dry-run", "--json", drums});
    ASSERT_EQ(json.status, 0) << json.err;
    // JSON output has one object to a line for each file, so SNARE, fourth after KICK, HAT and
    // PAD, is at index 3. Comparing parsed values leaves key order and spacing out of the test,
    // and at() throws, failing the test, if there are fewer lines.
    EXPECT_EQ(nlohmann::json::parse(linesOf(json.out).at(3)),
              nlohmann::json({{"file", at(converted / "SNARE.wav")}, {"decodedFrom", at(fs::path("Drums") / "Snare.flac")}, {"format", "FLAC 24-bit"}}));
}

// A kit that cannot be made whole is not begun: the message names the file and says why, the status
// is 1, and nothing is written (a user's file in the converted folder stays as it was).
TEST_F(ConvertSoundsTest, AKitThatCannotBeMadeWholeWritesNothing) {
    struct Case {
        const char* name;
        const char* file;  // put into the folder, under Drums
        const char* text;
        // It also picks the expected message: a file in the converted folder stands in the way of
        // an output (cannot write), while one among the sources is taken as a sound (cannot read).
        bool kitOfCopiesFolder;  // the file is in the converted folder
    };
    const Case cases[] = {
        {"a sound that cannot be read", "Broken.flac", "not a sound", false},
        {"a user's file where a decoded wave goes", "SNARE.wav", "the user's own", true},
        {"a user's file where the program goes", "Drums.s3p", "the user's own", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir scratch;
        fs::create_directory(scratch / "Drums");
        for (const SoundSpec& sound : kMixedKit) ASSERT_TRUE(makeSound(scratch / "Drums" / sound.name, sound.bits, sound.channels, rampSamples(sound.bits, 500, sound.channels)));
        const fs::path folder = c.kitOfCopiesFolder ? scratch / "Drums" / "Drums-converted" : scratch / "Drums";
        fs::create_directories(folder);
        writeText(folder / c.file, c.text);
        // Taken after the obstacle is in place, so equality afterwards shows both that nothing was
        // added and that the user's file kept its bytes.
        const auto before = snapshot(scratch.path());
        // The real run goes first. As it must leave the folder unchanged, the dry run then meets
        // the same state and is held to the same status and message.
        for (const bool dryRun : {false, true}) {
            std::vector<std::string> arguments = {"kit", "--convert-sounds", fromFsPath(scratch / "Drums")};
            if (dryRun) arguments.push_back("--dry-run");
            const ToolRun run = runTool(arguments);
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.out, "");
            const std::string path = fromFsPath(folder / c.file);
            if (c.kitOfCopiesFolder) {
                EXPECT_EQ(run.err, failedOn(kCannotWrite, path, fileThereAlready(UnrecordedFile::noRecord, "", kRemoveOrMoveAway)) + "\n");
            } else {
                EXPECT_TRUE(run.err.starts_with(failedOn(kCannotRead, path, ""))) << run.err;
                // The reason is the library's wording, so just its presence is checked. The extra
                // 1 stands for the closing newline: an error of the bare prefix and a newline has
                // exactly that size and fails.
                EXPECT_GT(run.err.size(), failedOn(kCannotRead, path, "").size() + 1) << "libsndfile's reason";
            }
            EXPECT_EQ(snapshot(scratch.path()), before);
        }
    }
}

// A 16-bit wave is used where it lies, so Kick's program goes beside it in Synths. A decoded sound
// gets its wave and its program together in Synths-converted, where the program can sit next to
// the wave it plays.
TEST_F(ConvertSoundsTest, AModelBatchDecodesTheSoundsThatAreNot16BitWavesAndWritesTheirProgramsBesideThem) {
    constexpr SoundSpec kSounds[] = {{"Kick.wav", 16, 1}, {"Hat.wav", 24, 2}, {"Bass.flac", 24, 1}, {"Lead.aiff", 16, 2}};
    makeFolder("Synths", kSounds);
    const fs::path synths = "Synths";
    const fs::path converted = synths / "Synths-converted";
    // The order matters: the output below follows the arguments, with each decoded wave directly
    // before its program, unlike a kit, which is sorted by name.
    const std::vector<std::string> files = {at(synths / "Kick.wav"), at(synths / "Hat.wav"), at(synths / "Bass.flac"), at(synths / "Lead.aiff")};

    std::vector<std::string> arguments = {"model", "--model", "pad", "--convert-sounds"};
    arguments.insert(arguments.end(), files.begin(), files.end());
    const ToolRun run = runTool(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(linesOf(run.out), (std::vector<std::string>{at(synths / "Kick_P.s3p"), at(converted / "HAT.wav"), at(converted / "HAT_P.s3p"),
                                                         at(converted / "BASS.wav"), at(converted / "BASS_P.s3p"), at(converted / "LEAD.wav"),
                                                         at(converted / "LEAD_P.s3p")}));
    const std::pair<const char*, const char*> decoded[] = {{"Hat.wav", "HAT"}, {"Bass.flac", "BASS"}, {"Lead.aiff", "LEAD"}};
    for (const auto& [source, sample] : decoded) {
        SCOPED_TRACE(source);
        const std::optional<std::vector<std::int32_t>> expected = toolDecoding(dir / synths / source);
        const std::optional<WaveData> written = readWaveData(dir / converted / (std::string(sample) + ".wav"));
        ASSERT_TRUE(expected && written);
        EXPECT_EQ(written->samples, *expected);
        // The _P ending belongs to the program's file name alone. The sample name inside must stay
        // that of the wave, HAT for HAT.wav, for the program to find it.
        EXPECT_EQ(sampleNamesOf(dir / converted / (std::string(sample) + "_P.s3p")), std::vector<std::string>{sample});
    }

    // Without the option the other sounds are left out, each said, and the batch still succeeds.
    TempDir other;
    // Copying into a new folder keeps the programs of the first run out of the way. All four
    // sounds are copied, though just Kick and Bass are named in the command.
    for (const std::string& file : files) fs::copy_file(toFsPath(file), other / toFsPath(file).filename());
    const ToolRun plain = runTool({"model", fromFsPath(other / "Kick.wav"), fromFsPath(other / "Bass.flac")});
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.err, soundLeftOut(fromFsPath(other / "Bass.flac"), kConvertSoundHint) + "\n");
    EXPECT_EQ(plain.out, fromFsPath(other / "Kick.s3p") + "\n");
}

// A sound refused gets neither wave nor program, the others still do, and the status is 1.
TEST_F(ConvertSoundsTest, AModelBatchRefusesASoundItCannotDecodeOrWhoseWaveWouldReplaceAFile) {
    constexpr SoundSpec kSounds[] = {{"Bass.flac", 16, 1}, {"Lead.aiff", 16, 1}};
    makeFolder("Synths", kSounds);
    writeText(dir / "Synths" / "Broken.ogg", "not a sound");
    fs::create_directory(dir / "Synths" / "Synths-converted");
    // Puts a user's file exactly where the wave decoded from Lead.aiff would go, before the run
    // starts.
    writeText(dir / "Synths" / "Synths-converted" / "LEAD.wav", "the user's own");
    // The two sounds that must be refused come before the good one, so BASS being written shows
    // that the batch goes on after a refusal. The messages are then expected in this same order.
    const ToolRun run = runTool({"model", "--convert-sounds", at("Synths/Broken.ogg"), at("Synths/Lead.aiff"), at("Synths/Bass.flac")});
    EXPECT_EQ(run.status, 1);
    const std::vector<std::string> messages = linesOf(run.err);
    ASSERT_EQ(messages.size(), 2u) << run.err;
    EXPECT_TRUE(messages[0].starts_with(failedOn(kCannotRead, at("Synths/Broken.ogg"), ""))) << messages[0];
    EXPECT_EQ(messages[1], failedOn(kCannotWrite, at("Synths/Synths-converted/LEAD.wav"), kNotWrittenByThisCommand));
    EXPECT_EQ(linesOf(run.out), (std::vector<std::string>{at("Synths/Synths-converted/BASS.wav"), at("Synths/Synths-converted/BASS.s3p")}));
    const std::vector<std::uint8_t> users = readBytes(dir / "Synths" / "Synths-converted" / "LEAD.wav");
    EXPECT_EQ(std::string(users.begin(), users.end()), "the user's own");
    // LEAD.wav is the user's file, and there is no LEAD.s3p: a sound whose wave is refused must
    // not leave a program that would play somebody else's file under that name.
    EXPECT_EQ(listFolder(dir / "Synths" / "Synths-converted"), (std::vector<std::string>{"BASS.s3p", "BASS.wav", "LEAD.wav"}));
}

// An Awave listing of one layer naming each wave with root key C2 (48).
std::string writeListing(const fs::path& path, const std::vector<std::string>& waves) {
    std::string text = "instrument 'Grand Piano'\r\nLayer: 0\r\nkeyrange root waveform\r\n";
    // Waves are named without an extension, as the lookup under test has to find the file's real
    // one. Each gets the same key range, C0 to B2, and the same root.
    for (const std::string& wave : waves) text += "C0..B2 C2 '" + wave + "'\r\n";
    writeText(path, text + "Total\r\nsize: 1\r\n");
    return fromFsPath(path);
}

// Covers the ways a listed name finds its sound: a WAV file when there is one, otherwise a FLAC or
// AIFF file of that name, with .aif and an upper-case .AIFF accepted too.
TEST_F(ConvertSoundsTest, AnAwaveListingFindsAMissingWavesSoundBesideItAndDecodesItIntoTheCopy) {
    constexpr SoundSpec kSounds[] = {{"Piano C2.wav", 16, 1}, {"Bell.flac", 24, 2}, {"Organ.aif", 16, 1}, {"Choir.AIFF", 24, 1}};
    const std::string folder = makeFolder("Lib", kSounds);
    // This text is no FLAC stream. If the lookup preferred it to Piano C2.wav, the run would fail
    // on reading it, so the success below proves the order of preference.
    writeText(dir / "Lib" / "Piano C2.flac", "the wave of the same name is taken first");
    const std::string listing = writeListing(dir / "Lib" / "piano.txt", {"Piano C2", "Bell", "Organ", "Choir"});
    const fs::path out = fs::path("Lib") / "piano";

    const ToolRun dry = runTool({"awave", "--dry-run", listing});
    ASSERT_EQ(dry.status, 0) << dry.err;
    const std::vector<std::string> lines = linesOf(dry.out);
    ASSERT_GE(lines.size(), 11u);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.begin() + 6),
              (std::vector<std::string>{at(out / "GRAND PI0001.wav"), "  decoded from " + at(fs::path("Lib") / "Bell.flac") + " (FLAC 24-bit)",
                                        "  root key    48 C2"}));
    EXPECT_FALSE(fs::exists(dir / out));

    const ToolRun run = runTool({"awave", listing});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(linesOf(run.out), (std::vector<std::string>{at(out / "GRAND PI0000.wav"), at(out / "GRAND PI0001.wav"), at(out / "GRAND PI0002.wav"),
                                                         at(out / "GRAND PI0003.wav"), at(out / "piano.s3p")}));
    // GRAND PI0000 is missing from this list because it comes from Piano C2.wav, which is not one
    // of the decoded sounds.
    const std::pair<const char*, const char*> decoded[] = {{"Bell.flac", "GRAND PI0001.wav"}, {"Organ.aif", "GRAND PI0002.wav"}, {"Choir.AIFF", "GRAND PI0003.wav"}};
    for (const auto& [source, wave] : decoded) {
        SCOPED_TRACE(source);
        const std::optional<std::vector<std::int32_t>> expected = toolDecoding(dir / "Lib" / source);
        const std::optional<WaveData> written = readWaveData(dir / out / wave);
        ASSERT_TRUE(expected && written);
        EXPECT_EQ(written->unityNote, 48u) << "the entry's root key";
        EXPECT_EQ(written->samples, *expected);
    }
}

TEST_F(ConvertSoundsTest, AnAwaveSoundThatCannotBeReadFailsItsListingWithTheReason) {
    // A good wave listed first, so that a tool which began copying before checking the later
    // entries would leave a folder behind for the last check to find.
    writeBytes(dir / "Piano C2.wav", pcmWave(16, 1, 22050, rampSamples(16, 100, 1)));
    writeText(dir / "Bell.flac", "not a sound");
    const std::string listing = writeListing(dir / "piano.txt", {"Piano C2", "Bell"});
    const ToolRun run = runTool({"awave", listing});
    EXPECT_EQ(run.status, 1);
    const std::string start = listing + ": " + failedOn(kCannotRead, at("Bell.flac"), "");
    EXPECT_TRUE(run.err.starts_with(start) && run.err.size() > start.size() + 1) << run.err;
    EXPECT_FALSE(fs::exists(dir / "piano")) << "not even the copy before it";
}

// A sound whose header promises frames that its stream does not hold stops decoding part way. The
// run that meets it takes away what it made (its folder, the files written before), and once the
// sound is whole again the same command works.
TEST_F(ConvertSoundsTest, ASoundThatStopsDecodingLeavesNothingOfItsRun) {
    struct Case {
        const char* name;
        // Writes the command's own input file into root/Lib where it needs one, then returns the
        // arguments. It takes the root as a parameter because each case runs in a new scratch
        // folder that does not exist when the table is built.
        std::function<std::vector<std::string>(const fs::path& root)> layOut;  // the command, the sounds in root/Lib
        // Mostly a folder inside Lib, but the Hydrogen kit goes to a folder beside Lib, named
        // after the kit's <name>, Mine.
        const char* made;  // what the run makes, under root
    };
    const Case cases[] = {
        {"sfz", [](const fs::path& root) {
             writeText(root / "Lib" / "Set.sfz", "<region> key=36 sample=good.wav\n<region> key=38 sample=cut.flac\n");
             return std::vector<std::string>{"sfz", fromFsPath(root / "Lib" / "Set.sfz")};
         }, "Lib/Set"},
        {"hydrogen", [](const fs::path& root) {
             writeText(root / "Lib" / "drumkit.xml",
                       "<drumkit_info><name>Mine</name><instrumentList>"
                       "<instrument><id>0</id><name>Good</name><filename>good.wav</filename></instrument>"
                       "<instrument><id>1</id><name>Cut</name><filename>cut.flac</filename></instrument></instrumentList></drumkit_info>");
             return std::vector<std::string>{"hydrogen", fromFsPath(root / "Lib")};
         }, "Mine"},
        {"kit", [](const fs::path& root) { return std::vector<std::string>{"kit", "--convert-sounds", fromFsPath(root / "Lib")}; }, "Lib/Lib-converted"},
        {"awave", [](const fs::path& root) { return std::vector<std::string>{"awave", writeListing(root / "Lib" / "set.txt", {"good", "cut"})}; }, "Lib/set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir scratch;
        fs::create_directory(scratch / "Lib");
        writeBytes(scratch / "Lib" / "good.wav", pcmWave(16, 1, 22050, rampSamples(16, 500, 1)));
        ASSERT_TRUE(makeSound(scratch / "Lib" / "cut.flac", 16, 1, rampSamples(16, 40000, 1)));
        const std::vector<std::uint8_t> whole = readBytes(scratch / "Lib" / "cut.flac");
        // Keeping the first half of the bytes leaves the header whole, still promising 40000
        // frames. The sound therefore opens normally, and the failure comes only once decoding is
        // under way, when output may already exist.
        fs::resize_file(scratch / "Lib" / "cut.flac", whole.size() / 2);
        const std::vector<std::string> command = c.layOut(scratch.path());
        // Must follow both the cut and layOut, as each changes the folder; taken earlier, it would
        // differ from the later snapshot even if the tool left nothing.
        const auto before = snapshot(scratch.path());

        const ToolRun failed = runTool(command);
        EXPECT_EQ(failed.status, 1);
        EXPECT_NE(failed.err.find(fromFsPath(scratch / "Lib" / "cut.flac")), std::string::npos) << failed.err;
        EXPECT_EQ(snapshot(scratch.path()), before) << "the failed run left something";

        // Restores the full sound and repeats the very same command. Success shows that the failed
        // run left no folder or file that would block a second attempt.
        writeBytes(scratch / "Lib" / "cut.flac", whole);
        const ToolRun rerun = runTool(command);
        EXPECT_EQ(rerun.status, 0) << rerun.err;
        EXPECT_TRUE(fs::is_directory(scratch / c.made));
    }
}

}  // namespace
}  // namespace tembrola
