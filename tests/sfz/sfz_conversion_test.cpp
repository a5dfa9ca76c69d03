// The SFZ conversion on instruments and sounds written by the tests. Expected bytes come from the
// layouts: a written wave is RIFF (12 bytes), "fmt " (8 + 16), "smpl" (8 + 36, and 24 per loop),
// then "data"; a program's keygroup k holds its low and high key in its parameter bytes 3 and 4.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>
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
    EXPECT_EQ(listFolder(dir / "Keys"), (std::vector<std::string>{".tembrola-written", "HIGH.wav", "Keys.s3p", "LOW.wav", "REPORT.txt"}));
    EXPECT_EQ(written.size(), 4u);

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
        if (p.step != ConversionStep::readingInput) items.push_back(p.item);
    }
    EXPECT_EQ(items, (std::vector<std::string>{"LOW         ", "HIGH        ", fromFsPath(dir / "Keys" / "Keys.s3p")}));

    ASSERT_EQ(ui.messages.size(), 1u);  // the summary; the lines in the instrument's report
    const std::string report = readFileText(dir / "Keys" / "REPORT.txt");
    EXPECT_NE(report.find("\nKeys: 1 key range is cut to keys 24..120\n"), std::string::npos) << report;
    EXPECT_NE(report.find("\nKeys: 1 loop ends past the end of its sound"), std::string::npos) << report;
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
    const std::string report = readFileText(dir / "Pad" / "REPORT.txt");
    EXPECT_NE(report.find("\nPad: 2 regions take their root from their sounds, which name none: they play as if the root were 60\n"), std::string::npos)
        << report;
    EXPECT_NE(report.find("\nPad: loop_sustain plays as an endless loop: its release past the loop is not carried\n"), std::string::npos) << report;
}

// A region's loop as players read it: the mode, the points the region gives, the sound's own loop
// (frames 4..40 of 64) and the frames the region plays -> the wave's loop, counted from the wave's
// first frame, and what the report says of it.
TEST(SfzConversion, LoopsAsPlayersReadThem) {
    struct Case {
        const char* opcodes;  // after sample= and key=60
        bool soundLoops;
        std::optional<WaveLoop> loop;
        const char* report;  // a line of the report; empty: no line about loops
    };
    const Case cases[] = {
        {"loop_mode=loop_continuous", false, WaveLoop{0, 63}, ""},
        {"loop_mode=loop_continuous loop_start=10", false, WaveLoop{10, 63}, ""},
        {"loop_mode=loop_continuous loop_end=50", false, WaveLoop{0, 50}, ""},
        {"loop_mode=loop_sustain end=47", false, WaveLoop{0, 47}, "Pad: loop_sustain plays as an endless loop: its release past the loop is not carried"},
        {"loop_mode=loop_continuous offset=8", false, WaveLoop{0, 55}, ""},
        {"loop_mode=loop_continuous", true, WaveLoop{4, 40}, ""},
        {"loop_mode=loop_continuous loop_end=50", true, WaveLoop{4, 50}, ""},
        {"", true, WaveLoop{4, 40}, ""},
        {"", false, std::nullopt, ""},
        {"loop_mode=no_loop", true, std::nullopt, ""},
        {"loop_mode=one_shot", true, std::nullopt, ""},
        {"loop_mode=loop_continuous loop_start=4 loop_end=40 offset=8", false, WaveLoop{0, 32},
         "Pad: 1 loop begins before the region's offset and begins at the offset instead"},
        {"offset=8", true, WaveLoop{0, 32}, "Pad: 1 loop begins before the region's offset and begins at the offset instead"},
        {"end=30", true, WaveLoop{4, 30}, "Pad: 1 loop ends past the end of its sound and is held at its last frame"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.opcodes) + (c.soundLoops ? ", the sound loops" : ""));
        TempDir dir;
        std::vector<TestChunk> chunks{formatChunk()};
        if (c.soundLoops) chunks.push_back(samplerChunk(60, 22675, 1));
        chunks.push_back(dataChunk(pcmFrames(64)));
        writeBytes(dir / "pad.wav", buildWave(chunks));
        writeText(dir / "Pad.sfz", "<region> sample=pad.wav key=60 " + std::string(c.opcodes) + "\n");
        const SfzPlan plan = planSfzInstrument(fromFsPath(dir / "Pad.sfz"), "out", {});
        ASSERT_EQ(plan.waves.size(), 1u) << plan.failure;
        const std::optional<WaveLoop>& loop = plan.waves[0].description.loop;
        EXPECT_EQ(loop.has_value(), c.loop.has_value());
        if (loop && c.loop) {
            EXPECT_EQ(std::pair(loop->start, loop->end), std::pair(c.loop->start, c.loop->end));
        }
        std::vector<std::string> loopLines;
        for (const std::string& line : reportTexts(plan.reports)) {
            if (line.find("loop") != std::string::npos) loopLines.push_back(line);
        }
        EXPECT_EQ(loopLines, std::string(c.report).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.report});
    }
}

// pitch_keycenter=sample takes the sound's root with its pitch fraction: a quarter semitone above
// key 72 stays a quarter semitone above it in the wave.
TEST(SfzConversion, TheSoundsOwnRootKeepsItsFraction) {
    TestChunk sampler = samplerChunk(72);
    sampler.body[16 + 3] = 0x40;  // the pitch fraction, 0x40000000: 25 cents
    TempDir dir;
    writeBytes(dir / "tone.wav", buildWave({formatChunk(), sampler, dataChunk(pcmFrames(64))}));
    writeText(dir / "Tone.sfz", "<region> sample=tone.wav lokey=60 hikey=84 pitch_keycenter=sample\n");
    const SfzPlan plan = planSfzInstrument(fromFsPath(dir / "Tone.sfz"), "out", {});
    ASSERT_EQ(plan.waves.size(), 1u) << plan.failure;
    EXPECT_EQ(plan.waves[0].description.unityNote, 72u);
    EXPECT_EQ(plan.waves[0].description.pitchFraction, 0x40000000u);
}

// What a player does with a region the program cannot tell apart is what the program does: a
// channel gate or trigger=first plays on every note, with one report line for the instrument.
TEST(SfzConversion, ChannelGatesAndFirstTriggersPlayOnEveryNote) {
    struct Case {
        const char* group;
        const char* report;
    };
    const Case cases[] = {
        {"lochan=10 hichan=10", "line 2: regions are played on every MIDI channel: the program plays on whatever channel the sampler gives it (lochan, hichan ignored)"},
        {"trigger=first", "line 2: regions played only on the first note of a phrase (trigger=first) play on every note"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        TempDir dir;
        writeBytes(dir / "kick.wav", plainWave());
        writeBytes(dir / "snare.wav", plainWave());
        writeText(dir / "Kit.sfz", "<group> " + std::string(c.group) + "\n<region> sample=kick.wav key=36\n<region> sample=snare.wav key=38\n");
        const SfzPlan plan = planSfzInstrument(fromFsPath(dir / "Kit.sfz"), "out", {});
        ASSERT_EQ(plan.programs.size(), 1u) << plan.failure;
        EXPECT_EQ(plan.programs[0].keygroupWaves.size(), 2u);
        ASSERT_EQ(plan.reports.size(), 1u);
        EXPECT_TRUE(plan.reports[0].text.ends_with(c.report)) << plan.reports[0].text;
    }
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
    EXPECT_EQ(reportTexts(plain.reports), (std::vector<std::string>{"Drum: the velocity layers that do not hold velocity 100 are left out: 1-63"}));

    const SfzPlan soft = planSfzInstrument(path, "out", {1, false, {}});
    ASSERT_EQ(soft.waves.size(), 1u);
    EXPECT_EQ(soft.waves[0].sampleName, "SOFT        ");

    const SfzPlan layers = planSfzInstrument(path, "out", {kDefaultVelocity, true, {}});
    ASSERT_EQ(layers.programs.size(), 2u);
    EXPECT_EQ(toFsPath(layers.programs[0].path).filename(), "Drum v001-063.s3p");
    EXPECT_EQ(toFsPath(layers.programs[1].path).filename(), "Drum v064-127.s3p");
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
