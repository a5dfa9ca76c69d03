// The Windows build reads FLAC and Ogg sounds through the libsndfile DLL it ships: each codec must
// really be inside that DLL. Sounds written by the DLL itself come back in their own format, with
// their frames (exactly, for the lossless FLAC; close, for Vorbis and Opus), both to libsndfile and
// through the program's decoder, which opens them under names in Latin, Chinese and Greek letters, as
// Windows users name their sounds.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "files/path_text.h"
#include "tests/support/temp_dir.h"
#include "tests/wave/sndfile_reader.h"
#include "wave/sound_file.h"

namespace tembrola {
namespace {

using namespace testing;

constexpr int kChannels = 2;
constexpr sf_count_t kFrames = 9600;
constexpr double kToneHz = 440.0;
constexpr double kAmplitude = 16000.0;

// Where each format's stream names itself: FLAC's "fLaC" at the start; in Ogg, the first packet
// follows the first page's 27-byte header and its one-entry segment table, so at byte 28.
constexpr std::size_t kOggFirstPacketAt = 28;

struct Codec {
    std::string_view name;  // as the program's decoder names the format
    std::string_view fileName;
    std::string_view userName;  // the same sound as a user names it, in UTF-8
    int format;
    int sampleRate;
    std::size_t markAt;
    std::string_view mark;
    bool lossless;
};

const Codec kCodecs[] = {
    {"FLAC 16-bit", "tone.flac", "Caisse \u00e9cho.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 0, "fLaC", true},
    {"Ogg Vorbis", "tone.ogg", "Taiko \u592a\u9f13.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, kOggFirstPacketAt, "\x01vorbis", false},
    {"Ogg Opus", "tone.opus", "\u03a9mega.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, kOggFirstPacketAt, "OpusHead", false},
};

std::vector<short> tone(int sampleRate) {
    std::vector<short> frames;
    for (sf_count_t frame = 0; frame < kFrames; ++frame) {
        const double value = kAmplitude * std::sin(2 * std::numbers::pi * kToneHz * double(frame) / sampleRate);
        for (int channel = 0; channel < kChannels; ++channel) frames.push_back(static_cast<short>(std::lround(value)));
    }
    return frames;
}

// The root of the mean square difference, relative to the tone's own.
double relativeError(const std::vector<short>& expected, const std::vector<short>& got) {
    double difference = 0, signal = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        difference += std::pow(double(got[i]) - expected[i], 2);
        signal += std::pow(double(expected[i]), 2);
    }
    return std::sqrt(difference / signal);
}

TEST(WindowsSoundDecoding, FlacAndOggSoundsDecodeThroughTheShippedLibsndfile) {
    TempDir dir;
    for (const Codec& codec : kCodecs) {
        SCOPED_TRACE(std::string(codec.name));
        const std::string path = (dir / codec.fileName).string();
        const std::vector<short> written = tone(codec.sampleRate);

        SF_INFO info{};
        info.samplerate = codec.sampleRate;
        info.channels = kChannels;
        info.format = codec.format;
        SNDFILE* out = sf_open(path.c_str(), SFM_WRITE, &info);
        ASSERT_NE(out, nullptr) << sf_strerror(nullptr);
        EXPECT_EQ(sf_writef_short(out, written.data(), kFrames), kFrames);
        ASSERT_EQ(sf_close(out), 0);

        const std::vector<std::uint8_t> bytes = readBytes(dir / codec.fileName);
        ASSERT_GE(bytes.size(), codec.markAt + codec.mark.size());
        EXPECT_EQ(std::string(bytes.begin() + codec.markAt, bytes.begin() + codec.markAt + codec.mark.size()), codec.mark);

        SF_INFO readInfo{};
        SNDFILE* in = sf_open(path.c_str(), SFM_READ, &readInfo);
        ASSERT_NE(in, nullptr) << sf_strerror(nullptr);
        EXPECT_EQ(readInfo.format, codec.format);
        EXPECT_EQ(readInfo.samplerate, codec.sampleRate);
        EXPECT_EQ(readInfo.channels, kChannels);
        EXPECT_EQ(readInfo.frames, kFrames);
        std::vector<short> read(written.size());
        EXPECT_EQ(sf_readf_short(in, read.data(), kFrames), kFrames);
        sf_close(in);

        std::filesystem::copy_file(dir / codec.fileName, dir / toFsPath(codec.userName));
        std::string whyNot;
        const std::optional<SoundFormat> format = readSoundFormat(dir / toFsPath(codec.userName), whyNot);
        ASSERT_TRUE(format) << whyNot;
        EXPECT_EQ(format->name, codec.name);
        writeDecodedWave(dir / toFsPath(codec.userName), dir / "decoded.wav");
        const std::optional<SndfileView> decoded = readWithSndfile(dir / "decoded.wav");
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->sampleRate, codec.sampleRate);
        EXPECT_EQ(decoded->channels, kChannels);
        ASSERT_EQ(decoded->frames, kFrames);
        const std::vector<short> decodedSamples(decoded->samples.begin(), decoded->samples.end());

        if (codec.lossless) {
            EXPECT_EQ(read, written);
            EXPECT_EQ(decodedSamples, written);
        } else {
            // The tone, not silence (an error of 1) nor noise: Opus at its default bit rate comes
            // within about 0.12, Vorbis closer.
            EXPECT_LT(relativeError(written, read), 0.25);
            EXPECT_LT(relativeError(written, decodedSamples), 0.25);
        }
    }
}

}  // namespace
}  // namespace tembrola
