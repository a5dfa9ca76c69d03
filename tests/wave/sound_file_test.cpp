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
#include "wave/sound_words.h"

namespace tembrola {
namespace {

using namespace testing;

constexpr std::uint32_t kRate = 22050;

// Samples of bits that hit the rounding's edges (halves, the largest values) and then a ramp through
// the whole range.
std::vector<std::int32_t> signal(int bits, std::size_t frames, int channels) {
    // The largest value of the width: 32767 for 16 bits, 8388607 for 24. The smallest is -top - 1.
    const std::int32_t top = (1 << (bits - 1)) - 1;
    std::vector<std::int32_t> samples;
    // One 16-bit step is 256 units of 24 bits, so 128 is half a step and 384 one and a half, each
    // with its neighbours on both sides. At the top, top - 127 is 8388480, exactly 32767.5 steps,
    // and top - 128 lies just below that half.
    if (bits == 24) samples = {0, 127, 128, -128, -129, 129, 383, 384, 385, top, -top - 1, top - 128, top - 127, -384, -385};
    const std::size_t total = frames * static_cast<std::size_t>(channels);
    for (std::size_t i = samples.size(); i < total; ++i) {
        // The ramp counts the values already there, so the whole vector has total samples. Two
        // channels of 300 frames at 16 bits give 65535 / 600 = 109 a step, from -32768 up to 32527
        // at i = 599.
        const std::int64_t step = (2 * std::int64_t{top} + 1) / static_cast<std::int64_t>(total);
        // The i % 7 breaks up the even steps, so that neighbouring samples do not all differ by
        // the same amount.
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
    // What readSoundFormat must say: true for a WAV of 16-bit integers, false for FLAC or AIFF of
    // the same width.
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
        // Every search starts again at the front, so a path put in must not itself contain one of
        // the placeholders.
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
        // Needs the sound that the command before it made.
        ASSERT_TRUE(runShell(filledIn(made.decode, names)));
        const std::optional<WaveData> reference = readWaveData(dir / "ref.wav");
        ASSERT_TRUE(reference);
        // The rounding below takes its width from the table, so a reference of another width would
        // be scaled wrongly.
        ASSERT_EQ(reference->bits, made.bits);

        std::string whyNot;
        const std::optional<SoundFormat> format = readSoundFormat(dir / made.fileName, whyNot);
        ASSERT_TRUE(format) << whyNot;
        EXPECT_EQ(format->name, made.format);
        EXPECT_EQ(format->pcm16Wave, made.pcm16Wave);
        EXPECT_EQ(format->channels, made.channels);
        EXPECT_EQ(format->rate, kRate);
        EXPECT_EQ(format->frames, 300u);

        // The 72 is a unity note, expected back from the written wave further down.
        writeDecodedWave(dir / made.fileName, dir / "out.wav", 72);
        const std::optional<WaveData> out = readWaveData(dir / "out.wav");
        ASSERT_TRUE(out);
        EXPECT_EQ(out->tag, 1);
        EXPECT_EQ(out->bits, 16);
        EXPECT_EQ(out->channels, made.channels);
        EXPECT_EQ(out->rate, kRate);
        EXPECT_EQ(out->unityNote, 72u);
        std::vector<std::int32_t> expected;
        // The tool's decoding keeps the sound's full width; only here is it brought to the 16 bits
        // that the decoder writes.
        for (std::int32_t sample : reference->samples) expected.push_back(nearest16(sample, made.bits));
        EXPECT_EQ(out->samples, expected);
    }
}

// Floating-point samples: 1.0 is full scale, times 32768, halves to even, held within 16 bits.
struct FloatCase {
    float sample;
    std::int32_t expected;
};
// 1/65536 is half a 16-bit step and goes to the even 0; 3/65536 is 1.5 steps and 5/65536 is 2.5,
// and both go to 2. 1.0 would be 32768, one too many, and is held at 32767, while -1.0 fits
// exactly.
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
    // Must hold before the loop, which indexes the decoded samples by the table's length.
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
        samples.push_back(static_cast<std::int32_t>(20000 * std::sin(static_cast<double>(i) * 0.05)));
        samples.push_back(static_cast<std::int32_t>(12000 * std::sin(static_cast<double>(i) * 0.031)));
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

// ---- sounds inside another file ------------------------------------------------------------

// Ogg Vorbis streams made by oggenc from mono sines (with noise, which takes many bytes, where noise
// is set), and oggdec's 16-bit decoding of each.
struct MadeStream {
    std::vector<std::uint8_t> bytes;
    std::vector<std::int32_t> reference;
};
std::optional<MadeStream> makeStream(const std::filesystem::path& dir, std::size_t frames, double step, bool noise = false) {
    std::vector<std::int32_t> samples;
    std::uint32_t random = 1;
    for (std::size_t i = 0; i < frames; ++i) {
        random = random * 1664525 + 1013904223;
        const std::int32_t hiss = noise ? static_cast<std::int32_t>(random >> 20) - 2048 : 0;
        samples.push_back(static_cast<std::int32_t>(15000 * std::sin(static_cast<double>(i) * step)) + hiss);
    }
    writeBytes(dir / "src.wav", pcmWave(16, 1, kRate, samples));
    if (!runShell("oggenc -Q -o " + quoted(dir / "s.ogg") + " " + quoted(dir / "src.wav")) ||
        !runShell("oggdec -Q -b 16 -o " + quoted(dir / "ref.wav") + " " + quoted(dir / "s.ogg")))
        return std::nullopt;
    const std::optional<WaveData> reference = readWaveData(dir / "ref.wav");
    if (!reference) return std::nullopt;
    return MadeStream{readBytes(dir / "s.ogg"), reference->samples};
}

// The samples of a 16-bit mono or stereo stream as they would lie in a wave.
std::vector<std::int32_t> streamSamples(const SampleStream& stream) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stream.length));
    // Asked for in pieces of an odd number of frames, as a writer may ask.
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t piece = std::min<std::size_t>(bytes.size() - at, 2 * 4 * 301);
        if (!stream.produce(std::span(bytes).subspan(at, piece))) return {};
        at += piece;
    }
    std::vector<std::int32_t> samples;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) samples.push_back(static_cast<std::int16_t>(bytes[i] | bytes[i + 1] << 8));
    return samples;
}

// A file that holds streams among other bytes, as a bank holds its samples: the bytes read are counted,
// and reads fail from a byte on once failFrom is set (the file went bad after it was opened).
class StreamHolder : public WaveSource {
public:
    explicit StreamHolder(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    std::uint64_t length() const override { return bytes_.size(); }
    bool readAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
        bytesRead += into.size();
        if (failFrom && offset + into.size() > *failFrom) return false;
        return MemoryWaveSource(bytes_).readAt(offset, into);
    }
    std::optional<std::uint64_t> failFrom;
    std::uint64_t bytesRead = 0;

private:
    std::vector<std::uint8_t> bytes_;
};

constexpr std::size_t kBefore = 1001;  // bytes of the file before the first stream, after the last one
std::vector<std::uint8_t> holding(std::initializer_list<const std::vector<std::uint8_t>*> streams) {
    std::vector<std::uint8_t> bytes(kBefore, 'x');
    for (const std::vector<std::uint8_t>* stream : streams) bytes.insert(bytes.end(), stream->begin(), stream->end());
    bytes.insert(bytes.end(), kBefore, 'y');
    return bytes;
}

// Slices of a stream: whole, from inside, its last frame, none.
struct StreamSlice {
    const char* name;
    std::size_t first, frames;  // frames 0: to the end
};
constexpr std::size_t kStreamFrames = 3000;
constexpr StreamSlice kSlices[] = {{"whole", 0, 0}, {"inside", 1234, 700}, {"last frame", kStreamFrames - 1, 1}, {"from 0", 0, 5}};

TEST(SoundInsideAFile, DecodesAsOggdecDecodesTheStreamAlone) {
    if (const std::string missing = missingTool({"oggenc", "oggdec"}); !missing.empty()) GTEST_SKIP() << missing;
    TempDir dir;
    const std::optional<MadeStream> made = makeStream(dir.path(), kStreamFrames, 0.05);
    ASSERT_TRUE(made);
    ASSERT_EQ(made->reference.size(), kStreamFrames);
    StreamHolder file(holding({&made->bytes}));
    for (const StreamSlice& slice : kSlices) {
        SCOPED_TRACE(slice.name);
        std::string whyNot;
        std::optional<SoundFile> sound = SoundFile::open(file, kBefore, made->bytes.size(), dir / "bank.sf3", whyNot);
        ASSERT_TRUE(sound) << whyNot;
        EXPECT_EQ(sound->format().name, "Ogg Vorbis");
        EXPECT_EQ(sound->format().channels, 1);
        EXPECT_EQ(sound->format().rate, kRate);
        EXPECT_EQ(sound->format().frames, kStreamFrames);
        const std::size_t frames = slice.frames == 0 ? kStreamFrames - slice.first : slice.frames;
        const std::vector<std::int32_t> expected(made->reference.begin() + static_cast<std::ptrdiff_t>(slice.first),
                                                 made->reference.begin() + static_cast<std::ptrdiff_t>(slice.first + frames));
        EXPECT_EQ(streamSamples(sound->pcm16(slice.first, frames)), expected);
    }
}

// Two streams of one file read in turns, a block of each at a time: each decoder reads at its own
// positions, so the halves of a pair come out as each alone would.
TEST(SoundInsideAFile, TwoStreamsOfOneFileDecodeInStepAsAPair) {
    if (const std::string missing = missingTool({"oggenc", "oggdec"}); !missing.empty()) GTEST_SKIP() << missing;
    TempDir dir;
    const std::optional<MadeStream> left = makeStream(dir.path(), kStreamFrames, 0.05);
    const std::optional<MadeStream> right = makeStream(dir.path(), kStreamFrames, 0.013);
    ASSERT_TRUE(left && right);
    StreamHolder file(holding({&left->bytes, &right->bytes}));
    for (const PairLayout layout : {PairLayout::interleaved, PairLayout::mixed}) {
        SCOPED_TRACE(layout == PairLayout::interleaved ? "interleaved" : "mixed");
        std::string whyNot;
        std::optional<SoundFile> leftSound = SoundFile::open(file, kBefore, left->bytes.size(), "bank.sf3", whyNot);
        std::optional<SoundFile> rightSound = SoundFile::open(file, kBefore + left->bytes.size(), right->bytes.size(), "bank.sf3", whyNot);
        ASSERT_TRUE(leftSound && rightSound) << whyNot;
        std::vector<std::int32_t> expected;
        for (std::size_t i = 0; i < kStreamFrames; ++i) {
            const std::int32_t l = left->reference[i], r = right->reference[i];
            if (layout == PairLayout::interleaved) {
                expected.insert(expected.end(), {l, r});
            } else {
                expected.push_back((l + r) >> 1);  // the mean, rounded down
            }
        }
        EXPECT_EQ(streamSamples(pairSamples(leftSound->pcm16(), rightSound->pcm16(), kStreamFrames, layout)), expected);
    }
}

// Opening counts the frames from the stream's pages and decodes none of them: a long stream is not
// read through. The decoding then fails at the first read the file refuses, naming the file, and the
// wave being written is not left behind.
TEST(SoundInsideAFile, OpensWithoutReadingThroughAndFailsWhereTheFileDoes) {
    if (const std::string missing = missingTool({"oggenc", "oggdec"}); !missing.empty()) GTEST_SKIP() << missing;
    TempDir dir;
    constexpr std::size_t kLong = 120 * kRate;
    const std::optional<MadeStream> made = makeStream(dir.path(), kLong, 0.02, true);
    ASSERT_TRUE(made);
    StreamHolder file(holding({&made->bytes}));
    std::string whyNot;
    std::optional<SoundFile> sound = SoundFile::open(file, kBefore, made->bytes.size(), dir / "bank.sf3", whyNot);
    ASSERT_TRUE(sound) << whyNot;
    EXPECT_EQ(sound->format().frames, kLong);
    EXPECT_LT(file.bytesRead, made->bytes.size() / 4) << "of " << made->bytes.size();

    file.failFrom = kBefore + made->bytes.size() / 2;
    WaveDescription description;
    description.rate = kRate;
    try {
        writeWave(dir / "out.wav", description, sound->pcm16());
        ADD_FAILURE() << "the wave was written";
    } catch (const FileError& error) {
        EXPECT_EQ(error.path(), dir / "bank.sf3");
        EXPECT_EQ(std::string(error.what()).rfind("Cannot decode " + (dir / "bank.sf3").string() + ": ", 0), 0u) << error.what();
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "out.wav"));
}

// Bytes that hold no stream do not open, with the decoder's reason.
TEST(SoundInsideAFile, BytesThatAreNoStreamAreRefused) {
    std::vector<std::uint8_t> bytes(4000, 0);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    StreamHolder file(bytes);
    std::string whyNot;
    EXPECT_FALSE(SoundFile::open(file, 100, 3000, "bank.sf3", whyNot));
    EXPECT_NE(whyNot, "");
}

// A sound that cannot become a wave leaves nothing at the target, and the message names the sound
// and gives the reason.
struct RefusedSound {
    const char* name;
    const char* fileName;
    // Also writes the file that is to be refused, and so has to run before the decoding.
    std::string (*reason)(const std::filesystem::path& sound);  // empty: libsndfile's own, checked as not empty
};
const RefusedSound kRefusedSounds[] = {
    {"text under a sound's name", "notes.flac", [](const std::filesystem::path& p) { writeText(p, "not a sound at all\n"); return std::string(); }},
    {"three channels", "three.wav",
     [](const std::filesystem::path& p) {
         // Thirty samples are ten whole frames of three channels, so the channel count is what
         // stands in the way.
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
            // Reached only when nothing was thrown. It does not end the test, so the folder is
            // still checked below.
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
        // The refused sound must be the only entry: neither out.wav nor a partly written file
        // under another name may remain.
        EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{refused.fileName});
    }
}

TEST(SoundFile, ASoundThatEndsEarlyLeavesNoWave) {
    if (const std::string missing = missingTool({"flac"}); !missing.empty()) GTEST_SKIP() << missing;
    TempDir dir;
    const std::vector<std::int32_t> samples = signal(16, 40000, 1);
    writeBytes(dir / "src.wav", pcmWave(16, 1, kRate, samples));
    ASSERT_TRUE(runShell("flac -s -f -o " + quoted(dir / "cut.flac") + " " + quoted(dir / "src.wav")));
    // Half the file's bytes go, so the 40000 frames encoded can no longer all be decoded.
    std::filesystem::resize_file(dir / "cut.flac", std::filesystem::file_size(dir / "cut.flac") / 2);
    EXPECT_THROW(writeDecodedWave(dir / "cut.flac", dir / "out.wav"), FileError);
    // The source wave is still there from the encoding; what counts is that no out.wav has joined
    // it.
    EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"cut.flac", "src.wav"}));
}

struct SoundNameCase {
    const char* name;
    bool sound;
};
// Letter case does not matter, and only the last extension counts: "a.aiff.bak" is no sound, nor
// is "flac", which has no dot.
constexpr SoundNameCase kSoundNames[] = {
    {"Kick.wav", true}, {"Kick.WAV", true}, {"Snare.flac", true}, {"Pad.FLAC", true}, {"Bell.aif", true}, {"Bell.Aiff", true},
    {"Vox.ogg", true},  {"Vox.oga", false}, {"notes.txt", false}, {"flac", false},    {"Kit.s3p", false}, {"a.aiff.bak", false},
};

TEST(SoundFile, KnowsTheSoundsByTheirNames) {
    // None of these files exist, so the answer has to come from the name alone.
    for (const SoundNameCase& c : kSoundNames) EXPECT_EQ(isSoundName(c.name), c.sound) << c.name;
}

}  // namespace
}  // namespace tembrola
