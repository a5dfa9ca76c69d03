// Small compressed banks built here: Ogg Vorbis streams made by oggenc from sounds the test writes,
// put into smpl beside plain points. Each converted wave is held against oggdec's decoding of its
// stream, within one step; what a stream cannot give refuses the presets that play it, or the bank.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "files/file_error.h"
#include "files/path_text.h"
#include "soundfont/soundfont_conversion.h"
#include "tests/soundfont/bank_builder.h"
#include "tests/support/recording_ui.h"
#include "tests/support/sound_tools.h"
#include "tests/support/temp_dir.h"

namespace tembrola {
namespace {

using namespace testing;
namespace gen = sf2::gen;

constexpr std::uint16_t kMono = 1, kCompressed = 0x10;
constexpr std::uint32_t kRate = 22050;
constexpr std::size_t kFrames = 44100;  // two seconds: the stream spans several pages

// A stream made by oggenc from a noisy sine, and oggdec's 16-bit decoding of it.
struct Stream {
    std::vector<std::uint8_t> bytes;
    std::vector<std::int32_t> reference;
};
std::optional<Stream> makeStream(const std::filesystem::path& dir) {
    std::vector<std::int32_t> samples;
    std::uint32_t random = 7;
    for (std::size_t i = 0; i < kFrames; ++i) {
        random = random * 1664525 + 1013904223;
        samples.push_back(static_cast<std::int32_t>(12000 * std::sin(static_cast<double>(i) * 0.05)) + static_cast<std::int32_t>(random >> 21) - 1024);
    }
    if (!makeSound(dir / "tone.ogg", 16, 1, samples, kRate)) return std::nullopt;
    const std::optional<std::vector<std::int32_t>> reference = toolDecoding(dir / "tone.ogg");
    if (!reference) return std::nullopt;
    return Stream{readBytes(dir / "tone.ogg"), *reference};
}

// Where each Ogg page of a stream starts.
std::vector<std::size_t> pagesOf(const std::vector<std::uint8_t>& stream) {
    std::vector<std::size_t> pages;
    for (std::size_t at = 0; at + 4 <= stream.size(); ++at) {
        if (stream[at] == 'O' && stream[at + 1] == 'g' && stream[at + 2] == 'g' && stream[at + 3] == 'S') pages.push_back(at);
    }
    return pages;
}

constexpr std::uint32_t kPlainPoints = 500;  // the plain sample: points 0..500 of smpl, a ramp

// A version 3 bank: preset 0 plays the compressed sample "Tone" (bytes 1000.. of smpl) on keys 60..127
// from its frame 100 with a loop of frames 500..40000, and the plain sample "Ramp" on keys 0..59;
// preset 1 plays "Ramp" alone. smpl is of odd size, and neither it nor sdta has its pad byte.
TestBank mixedBank(const std::vector<std::uint8_t>& stream) {
    TestBank bank;
    bank.major = 3;
    bank.pad = false;
    for (std::uint32_t p = 0; p < kPlainPoints; ++p) {
        const auto point = static_cast<std::uint16_t>(static_cast<std::int16_t>(p * 50 - 12000));
        bank.smpl.push_back(static_cast<std::uint8_t>(point)), bank.smpl.push_back(static_cast<std::uint8_t>(point >> 8));
    }
    bank.smpl.insert(bank.smpl.end(), stream.begin(), stream.end());
    if (bank.smpl.size() % 2 == 0) bank.smpl.push_back(0);
    const auto end = static_cast<std::uint32_t>(2 * kPlainPoints + stream.size());
    bank.samples = {{"Tone", 2 * kPlainPoints, end, 500, 40000, 69, 0, 0, kMono | kCompressed, 8000}, {"Ramp", 0, kPlainPoints, 0, 0, 48}};
    bank.instruments = {{"Mixed",
                         {{{range(gen::keyRange, 60, 127), amount(gen::startOffset, 100), amount(gen::sampleModes, 1), {gen::sampleId, 0}}},
                          {{range(gen::keyRange, 0, 59), {gen::sampleId, 1}}}}},
                        {"Ramp", {{{{gen::sampleId, 1}}}}}};
    bank.presets = {{"Mixed", 0, 0, {{{{gen::instrument, 0}}}}}, {"Ramp", 1, 0, {{{{gen::instrument, 1}}}}}};
    return bank;
}

struct Converted {
    std::vector<SoundFontBankPlan> plans;
    std::vector<std::string> messages;
    std::size_t refused = 0;
};
Converted convert(const std::vector<std::filesystem::path>& banks, const std::filesystem::path& into) {
    SoundFontOptions options;
    options.outputFolder = fromFsPath(into);
    std::vector<std::string> paths;
    for (const std::filesystem::path& bank : banks) paths.push_back(fromFsPath(bank));
    Converted run;
    RecordingUi planUi;
    planInstruments<SoundFontFormat>(planUi, paths, options, [&run](const SoundFontBankPlan& plan) { run.plans.push_back(plan); });
    RecordingUi ui;
    run.refused = convertInstruments<SoundFontFormat>(ui, paths, options);
    run.messages = ui.messages;
    return run;
}

std::vector<std::int32_t> dataOf(const std::filesystem::path& wave) {
    const std::optional<WaveData> data = readWaveData(wave);
    return data ? data->samples : std::vector<std::int32_t>{};
}

TEST(CompressedBank, MixedWithPlainSamplesAndOddChunksConverts) {
    if (const std::string missing = missingTool({"oggenc", "oggdec"}); !missing.empty()) GTEST_SKIP() << missing;
    TempDir dir;
    const std::optional<Stream> stream = makeStream(dir.path());
    ASSERT_TRUE(stream);
    ASSERT_EQ(stream->reference.size(), kFrames);
    writeBytes(dir / "Mixed.sf3", buildBank(mixedBank(stream->bytes)).bytes);
    const Converted run = convert({dir / "Mixed.sf3"}, dir / "out");
    ASSERT_EQ(run.refused, 0u);
    ASSERT_EQ(run.plans.size(), 1u);
    const SoundFontBankPlan& plan = run.plans[0];
    ASSERT_EQ(plan.waves.size(), 2u);
    ASSERT_EQ(plan.programs.size(), 2u);

    // The compressed sample: decoded from its frame 100 at the stream's rate (not the header's 8000),
    // its loop moved with the start, its pitch from the header.
    const PlannedWave& tone = plan.waves[0];
    EXPECT_EQ(tone.sampleName, "TONE        ");
    EXPECT_EQ(tone.decodedFormat, "Ogg Vorbis");
    EXPECT_EQ(tone.frames, kFrames - 100);
    const std::optional<WaveData> toneWave = readWaveData(toFsPath(tone.path));
    ASSERT_TRUE(toneWave);
    EXPECT_EQ(toneWave->rate, kRate);
    EXPECT_EQ(toneWave->unityNote, 69u);
    ASSERT_TRUE(tone.description.loop);
    EXPECT_EQ(*tone.description.loop, (WaveLoop{400, 39899}));
    ASSERT_EQ(toneWave->samples.size(), kFrames - 100);
    std::size_t off = 0;
    for (std::size_t f = 0; f < toneWave->samples.size(); ++f) off += std::abs(toneWave->samples[f] - stream->reference[100 + f]) > 1;
    EXPECT_EQ(off, 0u) << "frames more than one step from oggdec's";

    // The plain sample: its points as they are in smpl.
    const PlannedWave& ramp = plan.waves[1];
    EXPECT_EQ(ramp.decodedFormat, "");
    const std::vector<std::int32_t> points = dataOf(toFsPath(ramp.path));
    ASSERT_EQ(points.size(), kPlainPoints);
    for (std::uint32_t p = 0; p < kPlainPoints; ++p) EXPECT_EQ(points[p], static_cast<std::int32_t>(p * 50) - 12000) << "point " << p;
}

// What the plan finds in a stream before anything is written: the presets that play it are not
// converted, with the sample named, and the others are.
struct PlanFailure {
    const char* name;
    void (*damage)(TestBank& bank, std::size_t streamLength);
    const char* because;  // the reason starts so
};
const PlanFailure kPlanFailures[] = {
    // Half its bytes: its headers whole, half its frames, fewer than its loop reaches.
    {"StreamCutShort", [](TestBank& bank, std::size_t length) { bank.samples[0].end = static_cast<std::uint32_t>(2 * kPlainPoints + length / 2); },
     "its stream holds "},
    {"NoStream", [](TestBank& bank, std::size_t) { std::fill(bank.smpl.begin() + 2 * kPlainPoints, bank.smpl.end(), std::uint8_t{'x'}); }, ""},
};

TEST(CompressedBank, AStreamThePlanFindsBrokenRefusesThePresetsThatPlayIt) {
    if (const std::string missing = missingTool({"oggenc", "oggdec"}); !missing.empty()) GTEST_SKIP() << missing;
    TempDir dir;
    const std::optional<Stream> stream = makeStream(dir.path());
    ASSERT_TRUE(stream);
    for (const PlanFailure& failure : kPlanFailures) {
        SCOPED_TRACE(failure.name);
        TestBank bank = mixedBank(stream->bytes);
        failure.damage(bank, stream->bytes.size());
        const std::filesystem::path path = dir / (std::string(failure.name) + ".sf3");
        writeBytes(path, buildBank(bank).bytes);
        const Converted run = convert({path}, dir / "out");
        EXPECT_EQ(run.refused, 0u);
        ASSERT_EQ(run.plans.size(), 1u);
        const SoundFontBankPlan& plan = run.plans[0];
        ASSERT_EQ(plan.programs.size(), 1u);
        EXPECT_EQ(toFsPath(plan.programs[0].path).filename(), "000-001 Ramp.s3p");
        ASSERT_EQ(plan.waves.size(), 1u);
        EXPECT_TRUE(std::filesystem::exists(toFsPath(plan.waves[0].path)));
        const std::string refusal = "Preset 000-000 Mixed: it is not converted: its sample \"Tone\" cannot be decoded: " + std::string(failure.because);
        const std::vector<std::string> reports = reportTexts(plan.reports);
        ASSERT_FALSE(reports.empty());
        EXPECT_TRUE(reports[0].starts_with(refusal)) << reports[0];
        EXPECT_GT(reports[0].size(), refusal.size());  // a reason follows
        ASSERT_EQ(run.messages.size(), 1u);  // the summary; the line is in the bank's report
        EXPECT_NE(run.messages[0].find("not converted: a compressed sample cannot be decoded: 1 of 2 presets\n"), std::string::npos) << run.messages[0];
        EXPECT_NE(readFileText(toFsPath(plan.outputFolder) / "REPORT.txt").find(reports[0]), std::string::npos);
    }
}

// A stream whose header opens and counts its frames, but whose pages stop decoding part way (a
// page's checksum fails): found only as it is decoded. The bank fails with the sample named, and
// the wave it was writing is not left.
TEST(CompressedBank, AStreamThatStopsDecodingFailsTheBank) {
    if (const std::string missing = missingTool({"oggenc", "oggdec"}); !missing.empty()) GTEST_SKIP() << missing;
    TempDir dir;
    const std::optional<Stream> stream = makeStream(dir.path());
    ASSERT_TRUE(stream);
    std::vector<std::uint8_t> damaged = stream->bytes;
    const std::vector<std::size_t> pages = pagesOf(damaged);
    ASSERT_GE(pages.size(), 4u);
    damaged[(pages[pages.size() - 2] + pages.back()) / 2] ^= 0xFF;  // inside the page before the last
    const std::filesystem::path bank = dir / "Broken.sf3";
    writeBytes(bank, buildBank(mixedBank(damaged)).bytes);
    SoundFontOptions options;
    options.outputFolder = fromFsPath(dir / "out");
    const std::vector<std::string> banks{fromFsPath(bank)};
    RecordingUi ui;
    try {
        convertInstruments<SoundFontFormat>(ui, banks, options);
        ADD_FAILURE() << "the bank was converted";
    } catch (const FileError& error) {
        EXPECT_EQ(error.path(), bank);
        const std::string expected = "Cannot decode " + banks[0] + ": sample \"Tone\": it ends before its " + std::to_string(kFrames) + " frames";
        EXPECT_EQ(std::string(error.what()), expected);
    }
    // Nothing of the bank is left: not the plain waves written before, nor the folder made for them.
    EXPECT_FALSE(std::filesystem::exists(dir / "out" / "Broken"));
}

// A bank and its compressed copy of one name go into one folder: the second is refused.
TEST(CompressedBank, AndItsUncompressedNamesakeShareOneFolder) {
    if (const std::string missing = missingTool({"oggenc", "oggdec"}); !missing.empty()) GTEST_SKIP() << missing;
    TempDir dir;
    const std::optional<Stream> stream = makeStream(dir.path());
    ASSERT_TRUE(stream);
    writeBytes(dir / "Bank.sf3", buildBank(mixedBank(stream->bytes)).bytes);
    TestBank plain = mixedBank({});
    plain.major = 2;
    plain.samples.erase(plain.samples.begin());
    plain.instruments = {{"Ramp", {{{{gen::sampleId, 0}}}}}};
    plain.presets = {{"Ramp", 1, 0, {{{{gen::instrument, 0}}}}}};
    writeBytes(dir / "Bank.sf2", buildBank(plain).bytes);
    const Converted run = convert({dir / "Bank.sf2", dir / "Bank.sf3"}, dir / "out");
    EXPECT_EQ(run.refused, 1u);
    ASSERT_EQ(run.messages.size(), 2u);  // the refusal, then the summary of the first
    EXPECT_NE(run.messages[0].find(fromFsPath(dir / "Bank.sf3")), std::string::npos) << run.messages[0];
    EXPECT_TRUE(std::filesystem::exists(dir / "out" / "Bank" / "000-001 Ramp.s3p"));
    EXPECT_FALSE(std::filesystem::exists(dir / "out" / "Bank" / "TONE.wav"));
}

}  // namespace
}  // namespace tembrola
