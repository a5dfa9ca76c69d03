// A bank's folder where the user may not write it: the message says so and names -o. /sys stops
// root as well, so the test runs under CI's root too.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/path_text.h"
#include "soundfont/soundfont_conversion.h"
#include "tests/soundfont/bank_builder.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_dir.h"

namespace tembrola {
namespace {

using namespace testing;

TEST(SoundFontConversionFolders, AFolderThatCannotBeMadeNamesTheOutputOption) {
    TempDir dir;
    TestBank bank;
    bank.samples = {{"Tone", 100, 300, 0, 0}};
    bank.instruments = {{"Tone", {{{amount(sf2::gen::sampleId, 0)}}}}};
    bank.presets = {{"Lead", 0, 0, {{{amount(sf2::gen::instrument, 0)}}}}};
    writeBytes(dir / "Bank.sf2", buildBank(bank).bytes);
    const std::vector<std::string> banks{fromFsPath(dir / "Bank.sf2")};
    SoundFontOptions options;
    options.outputFolder = "/sys";
    RecordingUi ui;
    EXPECT_EQ(convertInstruments<SoundFontFormat>(ui, banks, options), 1u);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].starts_with("Cannot convert " + banks[0] + ": its folder /sys/Bank cannot be made (")) << ui.messages[0];
    EXPECT_TRUE(ui.messages[0].ends_with("); name a folder you may write with -o FOLDER")) << ui.messages[0];
}

}  // namespace
}  // namespace tembrola
