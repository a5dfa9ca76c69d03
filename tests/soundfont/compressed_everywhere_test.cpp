// A compressed bank converted on every system the program is built for (the Windows build under
// Wine too, through the libsndfile DLL it ships): its streams are written by libsndfile in the test,
// and each converted wave must hold libsndfile's own decoding of its stream, within one step.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "files/path_text.h"
#include "soundfont/soundfont_conversion.h"
#include "tests/soundfont/bank_builder.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_dir.h"
#include "tests/wave/sndfile_reader.h"

namespace tembrola {
namespace {

using namespace testing;
namespace gen = sf2::gen;

constexpr int kRate = 32000;
constexpr sf_count_t kFrames = 12000;
constexpr std::uint16_t kCompressed = 0x10, kRight = 2, kLeft = 4;

SNDFILE* openSound(const std::filesystem::path& path, int mode, SF_INFO& info) {
#ifdef _WIN32
    return sf_wchar_open(path.c_str(), mode, &info);  // Windows paths are wide
#else
    return sf_open(path.c_str(), mode, &info);
#endif
}

// A mono Ogg Vorbis stream of a tone written by libsndfile, its bytes.
std::vector<std::uint8_t> oggTone(const std::filesystem::path& path, double step) {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* sound = openSound(path, SFM_WRITE, info);
    if (sound == nullptr) return {};
    std::vector<short> frames;
    for (sf_count_t f = 0; f < kFrames; ++f) frames.push_back(static_cast<short>(std::lround(14000 * std::sin(step * static_cast<double>(f)))));
    sf_writef_short(sound, frames.data(), kFrames);
    sf_close(sound);
    return readBytes(path);
}

TEST(CompressedBankEverywhere, WavesHoldTheirStreamsAsLibsndfileDecodesThem) {
    TempDir dir;
    const std::vector<std::uint8_t> mono = oggTone(dir / "mono.ogg", 0.03);
    const std::vector<std::uint8_t> left = oggTone(dir / "left.ogg", 0.05);
    const std::vector<std::uint8_t> right = oggTone(dir / "right.ogg", 0.011);
    ASSERT_FALSE(mono.empty() || left.empty() || right.empty()) << "libsndfile writes no Ogg Vorbis: " << sf_strerror(nullptr);
    std::vector<std::optional<SndfileView>> references;
    for (const char* name : {"mono.ogg", "left.ogg", "right.ogg"}) references.push_back(readWithSndfile(dir / name));
    for (const std::optional<SndfileView>& reference : references) ASSERT_TRUE(reference && reference->frames == kFrames);

    // Streams back to back in smpl: mono, left, right. The mono sample loops over frames 1000..9000
    // and is played from its frame 50; the pair plays whole, as two channels.
    TestBank bank;
    bank.major = 3;
    bank.smpl = mono;
    bank.smpl.insert(bank.smpl.end(), left.begin(), left.end());
    bank.smpl.insert(bank.smpl.end(), right.begin(), right.end());
    const auto at = [](std::size_t bytes) { return static_cast<std::uint32_t>(bytes); };
    bank.samples = {{"Mono", 0, at(mono.size()), 1000, 9000, 60, 0, 0, 1 | kCompressed},
                    {"Pair L", at(mono.size()), at(mono.size() + left.size()), 0, 0, 60, 0, 2, kLeft | kCompressed},
                    {"Pair R", at(mono.size() + left.size()), at(bank.smpl.size()), 0, 0, 60, 0, 1, kRight | kCompressed}};
    bank.instruments = {{"Mono", {{{amount(gen::startOffset, 50), amount(gen::sampleModes, 1), {gen::sampleId, 0}}}}},
                        {"Pair", {{{{gen::sampleId, 1}}}, {{{gen::sampleId, 2}}}}}};
    bank.presets = {{"Mono", 0, 0, {{{{gen::instrument, 0}}}}}, {"Pair", 1, 0, {{{{gen::instrument, 1}}}}}};
    writeBytes(dir / "Tones.sf3", buildBank(bank).bytes);

    SoundFontOptions options;
    options.stereo = true;
    options.outputFolder = fromFsPath(dir / "out");
    const std::vector<std::string> banks{fromFsPath(dir / "Tones.sf3")};
    RecordingUi ui;
    ASSERT_EQ(convertInstruments<SoundFontFormat>(ui, banks, options), 0u);

    const std::optional<SndfileView> monoWave = readWithSndfile(dir / "out" / "Tones" / "MONO.wav");
    ASSERT_TRUE(monoWave);
    EXPECT_EQ(monoWave->sampleRate, kRate);
    ASSERT_EQ(monoWave->frames, kFrames - 50);
    ASSERT_EQ(monoWave->loops.size(), 1u);
    EXPECT_EQ(monoWave->loops[0], (SndfileLoop{SF_LOOP_FORWARD, 950, 8950}));
    std::size_t off = 0;
    for (sf_count_t f = 0; f < monoWave->frames; ++f) off += std::abs(monoWave->samples[f] - references[0]->samples[50 + f]) > 1;
    EXPECT_EQ(off, 0u) << "frames of MONO.wav more than one step from libsndfile's";

    const std::optional<SndfileView> pair = readWithSndfile(dir / "out" / "Tones" / "PAIR L.wav");
    ASSERT_TRUE(pair);
    ASSERT_EQ(pair->channels, 2);
    ASSERT_EQ(pair->frames, kFrames);
    off = 0;
    for (sf_count_t f = 0; f < kFrames; ++f) {
        off += std::abs(pair->samples[2 * f] - references[1]->samples[f]) > 1 || std::abs(pair->samples[2 * f + 1] - references[2]->samples[f]) > 1;
    }
    EXPECT_EQ(off, 0u) << "frames of the pair more than one step from libsndfile's";
}

}  // namespace
}  // namespace tembrola
