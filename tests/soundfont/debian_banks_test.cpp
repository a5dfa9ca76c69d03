// Debian's banks, as scripts/setup.sh installs them (fluid-soundfont-gs, timgm6mb-soundfont), read
// whole. Their record counts come from a scan of their chunks written here, apart from the reader.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "soundfont/soundfont.h"
#include "tests/support/debian_material.h"

namespace tembrola {
namespace {

// Checks the SoundFont reader against two Debian banks by getting the same facts twice. u32 and
// presetDataSizes walk the raw chunks and yield byte sizes, which ParseWhole turns into record
// counts and compares first with fixed figures, then with what readSoundFontFile returns. It then
// tests that zones, samples and loops nest inside one another. The two plain tests each pin one
// bank's oddities: stereo links in one, very short loops in the other. A missing bank skips its
// test, while one that isPinnedBank rejects fails it.
std::uint32_t u32(const std::vector<char>& b, std::size_t at) {
    // The casts keep a negative char from spreading its sign over the higher bytes. The top byte
    // is widened to 32 bits before its shift, since 0x80 << 24 does not fit an int.
    return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8 | static_cast<std::uint8_t>(b[at + 2]) << 16 |
           std::uint32_t(static_cast<std::uint8_t>(b[at + 3])) << 24;
}

// The body sizes of the sub-chunks of LIST pdta: RIFF (12 bytes), then chunks of id, size, body.
std::map<std::string, std::uint32_t> presetDataSizes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> b{std::istreambuf_iterator<char>(file), {}};
    std::map<std::string, std::uint32_t> sizes;
    // A body of odd size is followed by a pad byte that its size leaves out: size 5 advances by 8
    // + 5 + 1 = 14.
    for (std::size_t at = 12; at + 8 <= b.size(); at += 8 + u32(b, at + 4) + (u32(b, at + 4) & 1)) {
        if (std::string(&b[at], 4) != "LIST" || std::string(&b[at + 8], 4) != "pdta") continue;
        const std::size_t end = at + 8 + u32(b, at + 4);
        // The sub-chunks start after the list's four-byte type, hence 12 rather than 8. No padding
        // is added here because the records of pdta all have even sizes.
        for (std::size_t sub = at + 12; sub + 8 <= end; sub += 8 + u32(b, sub + 4)) sizes[std::string(&b[sub], 4)] = u32(b, sub + 4);
    }
    return sizes;
}

struct DebianBank {
    std::string file;
    std::size_t presets, samples;  // as measured on the packages
};

class DebianBanks : public ::testing::TestWithParam<DebianBank> {};

TEST_P(DebianBanks, ParseWhole) {
    TEMBROLA_SKIP_WHEN_MISSING(testing::debianBankMissing(GetParam().file));
    ASSERT_TRUE(testing::isPinnedBank(GetParam().file));
    const std::filesystem::path path = testing::debianBank(GetParam().file);
    std::map<std::string, std::uint32_t> sizes = presetDataSizes(path);
    // Every record chunk ends with a terminal record.
    const std::size_t presets = sizes["phdr"] / 38 - 1;
    // With 48 samples, shdr holds 49 records of 46 bytes: 2254 / 46 - 1 = 48. An absent chunk
    // reads as size 0, and the unsigned subtraction wraps to a huge count that fails the
    // comparison below.
    const std::size_t samples = sizes["shdr"] / 46 - 1;
    EXPECT_EQ(presets, GetParam().presets);
    EXPECT_EQ(samples, GetParam().samples);

    const SoundFontRead read = readSoundFontFile(path);
    ASSERT_TRUE(read.bank) << read.failure;
    const SoundFontBank& bank = *read.bank;
    EXPECT_EQ(bank.version.majorNumber, 2);
    EXPECT_EQ(bank.presets.size(), presets);
    EXPECT_EQ(bank.samples.size(), samples);
    EXPECT_EQ(bank.instrumentNames.size(), sizes["inst"] / 22 - 1);
    // The length is in bytes and a point takes two, so sample ends are compared with half of it.
    EXPECT_EQ(bank.points.length % 2, 0u);
    for (const SoundFontPreset& preset : bank.presets) {
        EXPECT_FALSE(preset.zones.empty()) << preset.name;
        for (const SoundFontZone& zone : preset.zones) {
            // Stops the test on failure, because the index is used on the next line.
            ASSERT_LT(zone.sample, bank.samples.size());
            const SoundFontSample& sample = bank.samples[zone.sample];
            EXPECT_LE(sample.end, bank.points.length / 2);
            // Equal bounds pass here, whereas a loop must hold at least one point.
            EXPECT_TRUE(sample.start <= zone.start && zone.start <= zone.end && zone.end <= sample.end) << preset.name;
            if (zone.sampleMode != SampleMode::noLoop) {
                EXPECT_TRUE(zone.start <= zone.loopStart && zone.loopStart < zone.loopEnd && zone.loopEnd <= zone.end) << preset.name;
            }
            EXPECT_LE(zone.keys.low, zone.keys.high);
        }
    }
}

// Test names may hold only letters, digits and underscores, so the extension is cut off:
// "FluidR3_GS.sf2" gives "FluidR3_GS".
INSTANTIATE_TEST_SUITE_P(SoundFont, DebianBanks, ::testing::Values(DebianBank{"FluidR3_GS.sf2", 33, 48}, DebianBank{"TimGM6mb.sf2", 136, 520}),
                         [](const auto& paramInfo) { return paramInfo.param.file.substr(0, paramInfo.param.file.find('.')); });

// FluidR3 GS holds four left/right pairs whose links all point at sample 0.
TEST(DebianBanks, FluidStereoHalvesCarryTheirBrokenLinks) {
    TEMBROLA_SKIP_WHEN_MISSING(testing::debianBankMissing("FluidR3_GS.sf2"));
    ASSERT_TRUE(testing::isPinnedBank("FluidR3_GS.sf2"));
    const SoundFontRead read = readSoundFontFile(testing::debianBank("FluidR3_GS.sf2"));
    ASSERT_TRUE(read.bank) << read.failure;
    std::size_t left = 0, right = 0;
    for (const SoundFontSample& sample : read.bank->samples) {
        if (sample.channel() == SampleChannel::left) ++left;
        if (sample.channel() == SampleChannel::right) ++right;
        if (sample.channel() == SampleChannel::left || sample.channel() == SampleChannel::right) {
            EXPECT_EQ(sample.link, 0) << sample.name;
        }
    }
    EXPECT_EQ(left, 4u);
    EXPECT_EQ(right, 4u);
}

// 84 samples of TimGM6mb loop fewer than 32 points in their headers; one zone of "whistle" (keys
// 102..108) moves its loop of 121936..122392 by -5064 and -5510 points to 10 points. All loop on.
TEST(DebianBanks, TimGM6mbShortLoopsAreKeptAndReported) {
    TEMBROLA_SKIP_WHEN_MISSING(testing::debianBankMissing("TimGM6mb.sf2"));
    ASSERT_TRUE(testing::isPinnedBank("TimGM6mb.sf2"));
    const SoundFontRead read = readSoundFontFile(testing::debianBank("TimGM6mb.sf2"));
    ASSERT_TRUE(read.bank) << read.failure;
    // A set, so that several reports on one sample count once. The 84 short headers and "whistle",
    // whose own header loop spans 456 points, make 85.
    std::set<std::size_t> shortLoops;
    for (const SoundFontReport& report : read.bank->reports) {
        if (report.issue == SoundFontIssue::shortLoop) shortLoops.insert(report.sample.value());
    }
    EXPECT_EQ(shortLoops.size(), 85u);
    std::size_t whistles = 0;
    for (const SoundFontPreset& preset : read.bank->presets) {
        for (const SoundFontZone& zone : preset.zones) {
            if (read.bank->samples[zone.sample].name != "whistle" || zone.keys != SoundFontRange{102, 108}) continue;
            ++whistles;
            EXPECT_EQ(zone.sampleMode, SampleMode::loop);
            // 121936 - 5064 = 116872 and 122392 - 5510 = 116882, so the end lies one past the last
            // of the 10 points.
            EXPECT_EQ(zone.loopStart, 116'872u);
            EXPECT_EQ(zone.loopEnd, 116'882u);
        }
    }
    // Without this, the checks above would pass even if no zone matched.
    EXPECT_GE(whistles, 1u);
}

}  // namespace
}  // namespace tembrola
