// The SFZ conversion on instruments and sounds written by the tests. Expected bytes come from the
// layouts: a written wave is RIFF (12 bytes), "fmt " (8 + 16), "smpl" (8 + 36, and 24 per loop),
// then "data"; a program's keygroup k holds its low and high key in its parameter bytes 3 and 4.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "files/path_text.h"
#include "sfz/sfz_conversion.h"
#include "tests/support/program_decoder.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_dir.h"
#include "tests/wave/wave_builder.h"

namespace tembrola {
namespace {

using namespace testing;
namespace fs = std::filesystem;

constexpr std::size_t kSamplerAt = 36;           // 12 + 8 + 16
constexpr std::size_t kUnityNoteAt = kSamplerAt + 8 + 12;
constexpr std::size_t kPitchFractionAt = kSamplerAt + 8 + 16;
constexpr std::size_t kLoopCountAt = kSamplerAt + 8 + 28;
constexpr std::size_t kLoopStartAt = kSamplerAt + 8 + 36 + 8;
constexpr std::size_t kLoopEndAt = kLoopStartAt + 4;
constexpr std::size_t kLoopedDataAt = kSamplerAt + 8 + 36 + 24;  // the data chunk's header
constexpr std::size_t kPlainDataAt = kSamplerAt + 8 + 36;
constexpr std::size_t kKeyLowByte = 3;  // the high key follows it

std::uint32_t le32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return bytes.at(at) | bytes.at(at + 1) << 8 | bytes.at(at + 2) << 16 | static_cast<std::uint32_t>(bytes.at(at + 3)) << 24;
}

// pcmFrames: frame i holds i x 300.
std::int16_t frameValue(std::size_t i) { return static_cast<std::int16_t>(i * 300); }

std::vector<std::string> run(const fs::path& instrument, SfzOptions options, RecordingUi& ui, std::size_t& refused) {
    std::vector<std::string> written;
    const std::vector<std::string> paths{fromFsPath(instrument)};
    refused = convertInstruments<SfzFormat>(ui, paths, options, [&written](const std::string& path) { written.push_back(path); });
    return written;
}

TEST(SfzConversion, RegionsBecomeKeygroupsOverWavesCutAsTheyPlay) {
    TempDir dir;
    writeBytes(dir / "low.wav", buildWave({formatChunk(), dataChunk(pcmFrames(64))}));
    writeBytes(dir / "high.wav", buildWave({formatChunk(), samplerChunk(72, 22675, 1), dataChunk(pcmFrames(64))}));  // its loop: 4..40
    // c2 = 36, b2 = 47, c3 = 48. tune -50 with its centre at 48: unity 48.5. The high region plays
    // frames 8..39 with the sound's own root and loop, the loop held at frame 39; its keys cut at 120.
    // The third region repeats the first: one keygroup.
    writeText(dir / "Keys.sfz",
              "<group> lovel=0 hivel=127\n"
              "<region> sample=low.wav lokey=c2 hikey=b2 pitch_keycenter=c3 tune=-50\n"
              "<region> sample=high.wav lokey=c3 hikey=127 pitch_keycenter=sample offset=8 end=39\n"
              "<region> sample=low.wav lokey=c2 hikey=b2 pitch_keycenter=c3 tune=-50\n");
    RecordingUi ui;
    std::size_t refused = 1;
    const std::vector<std::string> written = run(dir / "Keys.sfz", {}, ui, refused);
    ASSERT_EQ(refused, 0u) << (ui.messages.empty() ? "" : ui.messages[0]);
    EXPECT_EQ(listFolder(dir / "Keys"), (std::vector<std::string>{"HIGH.wav", "Keys.s3p", "LOW.wav"}));
    EXPECT_EQ(written.size(), 3u);

    const std::vector<std::uint8_t> low = readBytes(dir / "Keys" / "LOW.wav");
    EXPECT_EQ(le32(low, kUnityNoteAt), 48u);
    EXPECT_EQ(le32(low, kPitchFractionAt), 0x80000000u);
    EXPECT_EQ(le32(low, kLoopCountAt), 0u);
    ASSERT_EQ(le32(low, kPlainDataAt + 4), 2u * 64);

    const std::vector<std::uint8_t> high = readBytes(dir / "Keys" / "HIGH.wav");
    EXPECT_EQ(le32(high, kUnityNoteAt), 72u);
    EXPECT_EQ(le32(high, kLoopCountAt), 1u);
    EXPECT_EQ(le32(high, kLoopStartAt), 0u);   // frame 8 of the sound, the first of the wave
    EXPECT_EQ(le32(high, kLoopEndAt), 31u);    // frame 39, the last played
    ASSERT_EQ(le32(high, kLoopedDataAt + 4), 2u * 32);
    for (std::size_t f = 0; f < 32; ++f) {
        const std::size_t at = kLoopedDataAt + 8 + 2 * f;
        ASSERT_EQ(static_cast<std::int16_t>(high[at] | high[at + 1] << 8), frameValue(8 + f)) << f;
    }

    const std::vector<std::uint8_t> program = readBytes(dir / "Keys" / "Keys.s3p");
    ASSERT_EQ(keygroupCountOf(program), 2u);
    EXPECT_EQ(programNameCodes(program), samplerCodes("KEYS        "));
    EXPECT_EQ(keygroupBytes(program, 0, kKeyLowByte, 2), (std::vector<int>{36, 47}));
    EXPECT_EQ(sampleNameCodes(program, 0), samplerCodes("LOW         "));
    EXPECT_EQ(keygroupBytes(program, 1, kKeyLowByte, 2), (std::vector<int>{48, 120}));
    EXPECT_EQ(sampleNameCodes(program, 1), samplerCodes("HIGH        "));

    // The progress names each file as it is written.
    std::vector<std::string> items;
    for (const ConversionProgress& p : ui.progress) {
        if (p.step != ConversionStep::readingListing) items.push_back(p.item);
    }
    EXPECT_EQ(items, (std::vector<std::string>{"LOW         ", "HIGH        ", fromFsPath(dir / "Keys" / "Keys.s3p")}));

    ASSERT_EQ(ui.messages.size(), 1u);  // the reports, in one message
    EXPECT_NE(ui.messages[0].find("Keys: 1 key range is cut to keys 24..120"), std::string::npos) << ui.messages[0];
    EXPECT_NE(ui.messages[0].find("Keys: 1 loop ends past the end of its sound"), std::string::npos) << ui.messages[0];
}

// What a program cannot carry of a region's pitch and loop is said, once per kind.
TEST(SfzConversion, AnAssumedRootAndASustainLoopAreReported) {
    TempDir dir;
    writeBytes(dir / "plain.wav", buildWave({formatChunk(), dataChunk(pcmFrames(64))}));
    writeText(dir / "Pad.sfz",
              "<region> sample=plain.wav lokey=36 hikey=47 pitch_keycenter=sample\n"
              "<region> sample=plain.wav lokey=48 hikey=59 pitch_keycenter=sample loop_mode=loop_sustain loop_start=4 loop_end=40\n");
    RecordingUi ui;
    std::size_t refused = 1;
    run(dir / "Pad.sfz", {}, ui, refused);
    ASSERT_EQ(refused, 0u) << (ui.messages.empty() ? "" : ui.messages[0]);
    EXPECT_EQ(le32(readBytes(dir / "Pad" / "PLAIN.wav"), kUnityNoteAt), 60u);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("Pad: 2 regions take their root from their sounds, which name none: they play as if the root were 60"),
              std::string::npos)
        << ui.messages[0];
    EXPECT_NE(ui.messages[0].find("Pad: loop_sustain plays as an endless loop: its release past the loop is not carried"), std::string::npos)
        << ui.messages[0];
}

TEST(SfzConversion, VelocityLayers) {
    TempDir dir;
    writeBytes(dir / "soft.wav", plainWave());
    writeBytes(dir / "loud.wav", plainWave());
    writeText(dir / "Drum.sfz", "<group> key=38\n<region> sample=soft.wav hivel=63\n<region> sample=loud.wav lovel=64\n");
    const std::string path = fromFsPath(dir / "Drum.sfz");

    const SfzPlan plain = planSfzInstrument(path, "out", {});
    ASSERT_EQ(plain.programs.size(), 1u) << plain.failure;
    ASSERT_EQ(plain.waves.size(), 1u);
    EXPECT_EQ(plain.waves[0].sampleName, "LOUD        ");
    EXPECT_EQ(plain.reports, (std::vector<std::string>{"Drum: the velocity layers that do not hold velocity 100 are left out: 0-63 (--velocity 1)"}));

    const SfzPlan soft = planSfzInstrument(path, "out", {1, false});
    ASSERT_EQ(soft.waves.size(), 1u);
    EXPECT_EQ(soft.waves[0].sampleName, "SOFT        ");

    const SfzPlan layers = planSfzInstrument(path, "out", {kDefaultVelocity, true});
    ASSERT_EQ(layers.programs.size(), 2u);
    EXPECT_EQ(toFsPath(layers.programs[0].program.path).filename(), "Drum_0.s3p");
    EXPECT_EQ(toFsPath(layers.programs[1].program.path).filename(), "Drum_1.s3p");
    EXPECT_EQ(layers.waves.size(), 2u);
    EXPECT_TRUE(layers.reports.empty());
}

TEST(SfzConversion, SoundsThatCannotBeTakenStopTheInstrument) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> sound;  // written as other.wav; empty: none
        const char* reason;               // after the sound's path
    };
    const Case cases[] = {
        {"missing", {}, " cannot be opened: "},
        {"not a sound", std::vector<std::uint8_t>(64, 'x'), " cannot be decoded: "},
        {"three channels", buildWave({formatChunk(44100, 3, 16), dataChunk(std::vector<std::uint8_t>(60))}), " cannot be decoded: "},
    };
    for (const Case& c : cases) {
        TempDir dir;
        writeBytes(dir / "good.wav", plainWave());
        if (!c.sound.empty()) writeBytes(dir / "other.wav", c.sound);
        writeText(dir / "Keys.sfz", "<region> sample=good.wav key=60\n<region> sample=other.wav key=61\n");
        RecordingUi ui;
        std::size_t refused = 0;
        EXPECT_TRUE(run(dir / "Keys.sfz", {}, ui, refused).empty()) << c.name;
        EXPECT_EQ(refused, 1u) << c.name;
        EXPECT_FALSE(fs::exists(dir / "Keys")) << c.name;
        ASSERT_EQ(ui.messages.size(), 1u) << c.name;
        // The instrument as named, the line of the region that asks for the sound, the sound.
        const std::string expected = fromFsPath(dir / "Keys.sfz") + ", line 2: the sound " + fromFsPath(dir / "other.wav") + c.reason;
        EXPECT_EQ(ui.messages[0].rfind(expected, 0), 0u) << ui.messages[0];
    }
}

// Waves are named after their sounds: one named like a sound the command reads, in the folder
// where that sound lies, would replace it. The instrument is refused instead, and the sound kept.
TEST(SfzConversion, NoWaveReplacesASoundTheCommandReads) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> instruments;  // file name, text, in the command's order
        const char* kept;  // the sound a wave would replace
    };
    const Case cases[] = {
        {"a sound the region plays", {{"Keys.sfz", "<region> sample=Keys/LOW.wav key=60 offset=8\n"}}, "Keys/LOW.wav"},
        {"a sound of a region left out", {{"Keys.sfz", "<region> sample=low.wav key=60\n<region> sample=Keys/LOW.wav key=60 trigger=release\n"}}, "Keys/LOW.wav"},
        {"a sound of a later instrument", {{"Keys.sfz", "<region> sample=low.wav key=60\n"}, {"Pad.sfz", "<region> sample=Keys/LOW.wav key=60\n"}},
         "Keys/LOW.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeBytes(dir / "low.wav", plainWave());
        fs::create_directories(dir / "Keys");
        const std::vector<std::uint8_t> kept = buildWave({formatChunk(), dataChunk(pcmFrames(64))});
        writeBytes(dir / c.kept, kept);
        std::vector<std::string> paths;
        for (const auto& [file, text] : c.instruments) {
            writeText(dir / file, text);
            paths.push_back(fromFsPath(dir / file));
        }
        RecordingUi ui;
        EXPECT_EQ(convertInstruments<SfzFormat>(ui, paths, {}, {}), 1u);
        EXPECT_EQ(readBytes(dir / c.kept), kept);
        ASSERT_FALSE(ui.messages.empty());
        const fs::path sound = (dir / c.kept).make_preferred();  // as the program names it on Windows too
        EXPECT_EQ(ui.messages[0], "Cannot write " + fromFsPath(sound) + ": it is one of the files this command reads");
    }
}

}  // namespace
}  // namespace tembrola
