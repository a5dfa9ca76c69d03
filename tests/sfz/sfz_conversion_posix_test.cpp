// The SFZ conversion of sounds that are decoded (Linux builds always decode: libsndfile is required
// there, a Windows build has it only where it was built with it), and of an instrument whose
// folder the user may not make (/sys stops root as well, so the test runs under CI's root too).

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "files/path_text.h"
#include "sfz/sfz_conversion.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_dir.h"
#include "tests/wave/wave_builder.h"

namespace tembrola {
namespace {

using namespace testing;

// A written wave without a loop: RIFF (12), "fmt " (8 + 16), "smpl" (8 + 36), then "data".
constexpr std::size_t kUnityNoteAt = 12 + 24 + 8 + 12;
constexpr std::size_t kDataSizeAt = 12 + 24 + 44 + 4;

TEST(SfzDecodedSounds, A24BitWaveIsDecodedFromTheRegionsOffsetWithItsOwnRoot) {
    TempDir dir;
    // 24-bit frames whose low byte is 0: frame i decodes exactly to the 16-bit value 0x0100 x i.
    std::vector<std::uint8_t> frames;
    for (std::uint8_t i = 0; i < 20; ++i) frames.insert(frames.end(), {0, 0, i});
    writeBytes(dir / "deep.wav", buildWave({formatChunk(48000, 1, 24), samplerChunk(65), dataChunk(frames)}));
    writeText(dir / "Deep.sfz", "<region> sample=deep.wav key=65 pitch_keycenter=sample offset=5 end=14\n");
    RecordingUi ui;
    const std::vector<std::string> paths{fromFsPath(dir / "Deep.sfz")};
    ASSERT_EQ(convertInstruments<SfzFormat>(ui, paths, {}), 0u) << (ui.messages.empty() ? "" : ui.messages[0]);

    const std::vector<std::uint8_t> wave = readBytes(dir / "Deep" / "DEEP.wav");
    EXPECT_EQ(wave.at(kUnityNoteAt), 65);
    ASSERT_EQ(wave.at(kDataSizeAt), 2 * 10);  // frames 5..14
    for (std::size_t f = 0; f < 10; ++f) {
        const std::size_t at = kDataSizeAt + 4 + 2 * f;
        EXPECT_EQ(wave.at(at), 0) << f;
        EXPECT_EQ(wave.at(at + 1), 5 + f) << f;
    }
}

TEST(SfzConversionFolders, AFolderThatCannotBeMadeNamesTheOutputOption) {
    TempDir dir;
    writeBytes(dir / "tone.wav", plainWave());
    writeText(dir / "Tone.sfz", "<region> sample=tone.wav\n");
    const std::vector<std::string> paths{fromFsPath(dir / "Tone.sfz")};
    SfzOptions options;
    options.outputFolder = "/sys";
    RecordingUi ui;
    EXPECT_EQ(convertInstruments<SfzFormat>(ui, paths, options), 1u);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].starts_with("Cannot convert " + paths[0] + ": its folder /sys/Tone cannot be made (")) << ui.messages[0];
    EXPECT_TRUE(ui.messages[0].ends_with("); name a folder you may write with -o FOLDER")) << ui.messages[0];
}

}  // namespace
}  // namespace tembrola
