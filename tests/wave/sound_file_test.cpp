#include "wave/sound_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "files/file_error.h"
#include "files/messages.h"
#include "tests/support/sound_tools.h"
#include "tests/support/temp_dir.h"

namespace tembrola {
namespace {

using namespace testing;

constexpr std::uint32_t kRate = 22050;

// Samples of bits that hit the rounding's edges (halves, the largest values) and then a ramp through
// the whole range.
std::vector<std::int32_t> signal(int bits, std::size_t frames, int channels) {
    const std::int32_t top = (1 << (bits - 1)) - 1;
    std::vector<std::int32_t> samples;
    if (bits == 24) samples = {0, 127, 128, -128, -129, 129, 383, 384, 385, top, -top - 1, top - 128, top - 127, -384, -385};
    const std::size_t total = frames * static_cast<std::size_t>(channels);
    for (std::size_t i = samples.size(); i < total; ++i) {
        const std::int64_t step = (2 * std::int64_t{top} + 1) / static_cast<std::int64_t>(total);
        samples.push_back(static_cast<std::int32_t>(-top - 1 + static_cast<std::int64_t>(i) * step + (i % 7)));
    }
    return samples;
}

// A sound made by a tool from a wave the test writes, and the tool's own decoding of it.
struct MadeSound {
    const char* format;    // as the decoder names it
    const char* fileName;  // of the sound
    int bits;
    int channels;
    const char* make;     // shell command; SRC the wave written, SOUND the sound
    const char* decode;   // the tool's decoding into a wave of the same bits: SOUND, REF
    bool pcm16Wave;
};
constexpr MadeSound kMadeSounds[] = {
    {"FLAC 16-bit", "a.flac", 16, 1, "flac -s -f -o SOUND SRC", "flac -s -d -f -o REF SOUND", false},
    {"FLAC 24-bit", "b.flac", 24, 2, "flac -s -f -o SOUND SRC", "flac -s -d -f -o REF SOUND", false},
    {"AIFF 16-bit", "c.aiff", 16, 2, "sox SRC SOUND", "sox SOUND REF", false},
    {"AIFF 24-bit", "d.aif", 24, 1, "sox SRC SOUND", "sox SOUND REF", false},
    {"WAV 24-bit", "e.wav", 24, 2, "cp SRC SOUND", "cp SOUND REF", false},
    {"WAV 8-bit", "f.wav", 8, 1, "cp SRC SOUND", "cp SOUND REF", false},
    {"WAV 16-bit", "g.wav", 16, 2, "cp SRC SOUND", "cp SOUND REF", true},
    // Encoded from a pipe into a pipe: its header gives no length (a count of 0), so the frames
    // are counted by decoding it.
    {"FLAC 16-bit", "piped.flac", 16, 2,
     "sox SRC -t raw - | flac -s --force-raw-format --endian=little --sign=signed --channels=2 --bps=16 --sample-rate=22050 -o - - | tee SOUND",
     "flac -s -d -f -o REF SOUND", false},
};

std::string filledIn(std::string command, const std::vector<std::pair<std::string, std::filesystem::path>>& names) {
    for (const auto& [name, path] : names) {
        for (std::size_t at; (at = command.find(name)) != std::string::npos;) command.replace(at, name.size(), quoted(path));
    }
    return command;
}

TEST(SoundFile, DecodesEachFormatAsItsOwnToolDoes) {
    if (const std::string missing = missingTool({"flac", "sox"}); !missing.empty()) GTEST_SKIP() << missing;
    for (const MadeSound& made : kMadeSounds) {
        SCOPED_TRACE(made.format);
        TempDir dir;
        const std::vector<std::int32_t> samples = signal(made.bits, 300, made.channels);
        writeBytes(dir / "src.wav", pcmWave(static_cast<std::uint16_t>(made.bits), static_cast<std::uint16_t>(made.channels), kRate, samples));
        const std::vector<std::pair<std::string, std::filesystem::path>> names = {
            {"SRC", dir / "src.wav"}, {"SOUND", dir / made.fileName}, {"REF", dir / "ref.wav"}};
        ASSERT_TRUE(runShell(filledIn(made.make, names)));
        ASSERT_TRUE(runShell(filledIn(made.decode, names)));
        const std::optional<WaveData> reference = readWaveData(dir / "ref.wav");
        ASSERT_TRUE(reference);
        ASSERT_EQ(reference->bits, made.bits);

        std::string whyNot;
        const std::optional<SoundFormat> format = readSoundFormat(dir / made.fileName, whyNot);
        ASSERT_TRUE(format) << whyNot;
        EXPECT_EQ(format->name, made.format);
        EXPECT_EQ(format->pcm16Wave, made.pcm16Wave);
        EXPECT_EQ(format->channels, made.channels);
        EXPECT_EQ(format->rate, kRate);
        EXPECT_EQ(format->frames, 300u);

        writeDecodedWave(dir / made.fileName, dir / "out.wav", 72);
        const std::optional<WaveData> out = readWaveData(dir / "out.wav");
        ASSERT_TRUE(out);
        EXPECT_EQ(out->tag, 1);
        EXPECT_EQ(out->bits, 16);
        EXPECT_EQ(out->channels, made.channels);
        EXPECT_EQ(out->rate, kRate);
        EXPECT_EQ(out->unityNote, 72u);
        std::vector<std::int32_t> expected;
        for (std::int32_t sample : reference->samples) expected.push_back(nearest16(sample, made.bits));
        EXPECT_EQ(out->samples, expected);
    }
}

// Floating-point samples: 1.0 is full scale, times 32768, halves to even, held within 16 bits.
struct FloatCase {
    float sample;
    std::int32_t expected;
};
constexpr FloatCase kFloatCases[] = {
    {0.0f, 0},          {0.5f, 16384},      {-0.5f, -16384},  {-1.0f, -32768},        {1.0f, 32767},
    {1.5f, 32767},      {-1.5f, -32768},    {1.0f / 65536, 0}, {-1.0f / 65536, 0},    {3.0f / 65536, 2},
    {5.0f / 65536, 2},  {-3.0f / 65536, -2}, {1.4f / 32768, 1}, {-1.6f / 32768, -2},  {32767.0f / 32768, 32767},
};

TEST(SoundFile, RoundsFloatingPointSamplesWithoutDither) {
    TempDir dir;
    std::vector<float> samples;
    for (const FloatCase& c : kFloatCases) samples.push_back(c.sample);
    writeBytes(dir / "float.wav", floatWave(1, kRate, samples));
    std::string whyNot;
    const std::optional<SoundFormat> format = readSoundFormat(dir / "float.wav", whyNot);
    ASSERT_TRUE(format) << whyNot;
    EXPECT_EQ(format->name, "WAV float");
    EXPECT_FALSE(format->pcm16Wave);
    writeDecodedWave(dir / "float.wav", dir / "out.wav");
    const std::optional<WaveData> out = readWaveData(dir / "out.wav");
    ASSERT_TRUE(out);
    ASSERT_EQ(out->samples.size(), std::size(kFloatCases));
    for (std::size_t i = 0; i < std::size(kFloatCases); ++i) EXPECT_EQ(out->samples[i], kFloatCases[i].expected) << "sample " << kFloatCases[i].sample;
}

// Ogg Vorbis is lossy: the reference is oggdec's 16-bit output of the same stream, which takes the
// same floats from libvorbis and rounds them to the nearest, halves to even. (Halves are met: a few
// in a thousand samples of this sound, each one step apart when rounded upward.)
TEST(SoundFile, DecodesOggVorbisAsOggdecDoes) {
    if (const std::string missing = missingTool({"oggenc", "oggdec"}); !missing.empty()) GTEST_SKIP() << missing;
    TempDir dir;
    std::vector<std::int32_t> samples;
    constexpr std::size_t kFrames = 4410;
    for (std::size_t i = 0; i < kFrames; ++i) {
        samples.push_back(static_cast<std::int32_t>(20000 * std::sin(i * 0.05)));
        samples.push_back(static_cast<std::int32_t>(12000 * std::sin(i * 0.031)));
    }
    writeBytes(dir / "src.wav", pcmWave(16, 2, 44100, samples));
    ASSERT_TRUE(runShell("oggenc -Q -o " + quoted(dir / "s.ogg") + " " + quoted(dir / "src.wav")));
    ASSERT_TRUE(runShell("oggdec -Q -b 16 -o " + quoted(dir / "ref.wav") + " " + quoted(dir / "s.ogg")));
    const std::optional<WaveData> reference = readWaveData(dir / "ref.wav");
    ASSERT_TRUE(reference);

    std::string whyNot;
    const std::optional<SoundFormat> format = readSoundFormat(dir / "s.ogg", whyNot);
    ASSERT_TRUE(format) << whyNot;
    EXPECT_EQ(format->name, "Ogg Vorbis");
    writeDecodedWave(dir / "s.ogg", dir / "out.wav");
    const std::optional<WaveData> out = readWaveData(dir / "out.wav");
    ASSERT_TRUE(out);
    EXPECT_EQ(out->channels, 2);
    EXPECT_EQ(out->samples, reference->samples);
}

// A sound that cannot become a wave leaves nothing at the target, and the message names the sound
// and gives the reason.
struct RefusedSound {
    const char* name;
    const char* fileName;
    std::string (*reason)(const std::filesystem::path& sound);  // empty: libsndfile's own, checked as not empty
};
const RefusedSound kRefusedSounds[] = {
    {"text under a sound's name", "notes.flac", [](const std::filesystem::path& p) { writeText(p, "not a sound at all\n"); return std::string(); }},
    {"three channels", "three.wav",
     [](const std::filesystem::path& p) {
         const std::vector<std::int32_t> samples(30, 100);
         writeBytes(p, pcmWave(16, 3, kRate, samples));
         return soundChannelsRefused(3);
     }},
};

TEST(SoundFile, RefusesWhatCannotBecomeAWave) {
    for (const RefusedSound& refused : kRefusedSounds) {
        SCOPED_TRACE(refused.name);
        TempDir dir;
        const std::string reason = refused.reason(dir / refused.fileName);
        try {
            writeDecodedWave(dir / refused.fileName, dir / "out.wav");
            ADD_FAILURE() << "decoded";
        } catch (const FileError& error) {
            EXPECT_EQ(error.path(), dir / refused.fileName);
            EXPECT_NE(std::string(error.what()).find(refused.fileName), std::string::npos) << error.what();
            if (reason.empty()) {
                EXPECT_FALSE(error.reason().empty());
            } else {
                EXPECT_EQ(error.reason(), reason);
            }
        }
        EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{refused.fileName});
    }
}

TEST(SoundFile, ASoundThatEndsEarlyLeavesNoWave) {
    if (const std::string missing = missingTool({"flac"}); !missing.empty()) GTEST_SKIP() << missing;
    TempDir dir;
    const std::vector<std::int32_t> samples = signal(16, 40000, 1);
    writeBytes(dir / "src.wav", pcmWave(16, 1, kRate, samples));
    ASSERT_TRUE(runShell("flac -s -f -o " + quoted(dir / "cut.flac") + " " + quoted(dir / "src.wav")));
    std::filesystem::resize_file(dir / "cut.flac", std::filesystem::file_size(dir / "cut.flac") / 2);
    EXPECT_THROW(writeDecodedWave(dir / "cut.flac", dir / "out.wav"), FileError);
    EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"cut.flac", "src.wav"}));
}

struct SoundNameCase {
    const char* name;
    bool sound;
};
constexpr SoundNameCase kSoundNames[] = {
    {"Kick.wav", true}, {"Kick.WAV", true}, {"Snare.flac", true}, {"Pad.FLAC", true}, {"Bell.aif", true}, {"Bell.Aiff", true},
    {"Vox.ogg", true},  {"Vox.oga", false}, {"notes.txt", false}, {"flac", false},    {"Kit.s3p", false}, {"a.aiff.bak", false},
};

TEST(SoundFile, KnowsTheSoundsByTheirNames) {
    for (const SoundNameCase& c : kSoundNames) EXPECT_EQ(isSoundName(c.name), c.sound) << c.name;
}

}  // namespace
}  // namespace tembrola
