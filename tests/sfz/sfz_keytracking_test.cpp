// SFZ regions held against the SoundFont zones that say the same: pitch_keytrack is the bank's
// scale tuning, pitch_keycenter its overriding root key, tune and transpose its fine and coarse
// tune, and a channel gate changes nothing a program plays. Both conversions must give the same
// keygroups at the same pitches, each key's worked out by hand from u = k - ((k - root) x S + T) / 100
// (the note, and the rest x 2^32 as the pitch fraction); the SFZ waves are written and read back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "files/path_text.h"
#include "programfile/program_file.h"
#include "programfile/program_file_reader.h"
#include "sfz/sfz_conversion.h"
#include "soundfont/soundfont_conversion.h"
#include "tests/soundfont/bank_builder.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_dir.h"
#include "tests/wave/wave_builder.h"

namespace tembrola {
namespace {

using namespace testing;
namespace fs = std::filesystem;
namespace gen = sf2::gen;

constexpr std::size_t kUnityNoteAt = 12 + 8 + 16 + 8 + 12;  // RIFF, "fmt " and its 16 bytes, then the sampler chunk's fields
constexpr std::size_t kPitchFractionAt = kUnityNoteAt + 4;
constexpr std::uint32_t kHalf = 0x80000000;
constexpr std::uint32_t kThirtyCents = 1288490189;  // 0.3 x 2^32 = 1288490188.8

// A keygroup as a program plays it: its keys and its wave's unity pitch.
struct PlayedKey {
    unsigned low = 0, high = 0;
    unsigned note = 0;
    std::uint32_t fraction = 0;
    bool operator==(const PlayedKey&) const = default;
};
void PrintTo(const PlayedKey& key, std::ostream* out) { *out << key.low << ".." << key.high << " at " << key.note << " + " << key.fraction; }

template <typename Plan>
std::vector<PlayedKey> playedKeys(const Plan& plan) {
    std::vector<PlayedKey> keys;
    if (plan.programs.size() != 1) return keys;
    const InstrumentProgramPlan& program = plan.programs[0];
    const ProgramFileReadResult read = readProgramFile(program.planned().image);
    for (std::size_t k = 0; k < read.contents.keygroups.size(); ++k) {
        const KeygroupBlock& block = read.contents.keygroups[k];
        const auto& wave = plan.waves.at(program.keygroupWaves.at(k)).description;
        keys.push_back({parameterAt(block, keygroup_byte::keyLow), parameterAt(block, keygroup_byte::keyHigh), wave.unityNote, wave.pitchFraction});
    }
    return keys;
}

// One zone of both formats: its keys, root, tuning (semitones and cents) and cents per key.
struct Zone {
    std::uint8_t low, high, root;
    std::int16_t semitones, cents, keyTracking;
    bool channelTen = false;  // the SFZ region gated to MIDI channel 10, as exporters put drums
};

std::string sfzText(const std::vector<Zone>& zones) {
    std::string text;
    for (const Zone& z : zones) {
        text += "<region> sample=tom.wav lokey=" + std::to_string(z.low) + " hikey=" + std::to_string(z.high) + " pitch_keycenter=" +
                std::to_string(z.root) + " transpose=" + std::to_string(z.semitones) + " tune=" + std::to_string(z.cents) +
                " pitch_keytrack=" + std::to_string(z.keyTracking) + (z.channelTen ? " lochan=10 hichan=10" : "") + "\n";
    }
    return text;
}

TestBank bankOf(const std::vector<Zone>& zones) {
    TestBank bank;
    bank.points = 1000;
    std::vector<TestZone> instrumentZones;
    for (const Zone& z : zones) {
        instrumentZones.push_back({{range(gen::keyRange, z.low, z.high), amount(gen::overridingRootKey, z.root), amount(gen::coarseTune, z.semitones),
                                    amount(gen::fineTune, z.cents), amount(gen::scaleTuning, z.keyTracking), amount(gen::sampleId, 0)}});
    }
    bank.presets = {{"Tom", 0, 0, {{{amount(gen::instrument, 0)}}}}};
    bank.instruments = {{"Tom", std::move(instrumentZones)}};
    bank.samples = {{"Tom", 100, 164, 0, 0}};
    return bank;
}

SoundFontBankPlan soundFontPlan(const std::vector<Zone>& zones) {
    const BuiltBank built = buildBank(bankOf(zones));
    MemoryBankSource source(built.bytes);
    const SoundFontRead read = readSoundFont(source);
    EXPECT_TRUE(read.bank) << read.failure;
    return read.bank ? planSoundFontBank(*read.bank, "out", {}) : SoundFontBankPlan{};
}

bool reported(const std::vector<ReportLine>& reports, std::string_view part) {
    return std::any_of(reports.begin(), reports.end(), [part](const ReportLine& line) { return line.text.find(part) != std::string::npos; });
}

class SfzKeytracking : public ::testing::Test {
protected:
    void SetUp() override { writeBytes(dir / "tom.wav", buildWave({formatChunk(), dataChunk(pcmFrames(64))})); }

    SfzPlan sfzPlan(const std::vector<Zone>& zones) {
        writeText(dir / "Tom.sfz", sfzText(zones));
        return planSfzInstrument(fromFsPath(dir / "Tom.sfz"), fromFsPath(dir / "Tom"), {});  // where the conversion writes
    }

    TempDir dir;
};

TEST_F(SfzKeytracking, PlaysAsTheSoundFontZonesOfTheSameNumbersOnEveryKey) {
    const std::vector<Zone> zones = {
        {58, 62, 60, 0, 0, 50},        // half a semitone a key
        {36, 38, 36, 0, -30, 0, true},  // a drum on channel 10: every key at the root's pitch, 30 cents flat
        {40, 41, 40, 1, 0, 200},       // two semitones a key, a semitone up
        {44, 44, 40, 0, 0, 50},        // one key: its wave carries it whole
    };
    const std::vector<PlayedKey> expected = {
        {36, 36, 36, kThirtyCents}, {37, 37, 37, kThirtyCents}, {38, 38, 38, kThirtyCents},  // u = k + 0.3
        {40, 40, 39, 0}, {41, 41, 38, 0},                                                  // u = k - (2 (k - 40) + 1)
        {44, 44, 42, 0},                                                                   // u = 44 - 2
        {58, 58, 59, 0}, {59, 59, 59, kHalf}, {60, 60, 60, 0}, {61, 61, 60, kHalf}, {62, 62, 61, 0},
    };
    const SfzPlan sfz = sfzPlan(zones);
    ASSERT_TRUE(sfz.failure.empty()) << sfz.failure;
    const SoundFontBankPlan bank = soundFontPlan(zones);
    EXPECT_EQ(playedKeys(sfz), expected);
    EXPECT_EQ(playedKeys(bank), expected);
    // One recording at eleven pitches: a wave each, in both.
    EXPECT_EQ(sfz.waves.size(), expected.size());
    EXPECT_EQ(bank.waves.size(), expected.size());
    EXPECT_TRUE(reported(sfz.reports, "lochan, hichan ignored"));
    for (const auto* reports : {&sfz.reports, &bank.reports}) {
        EXPECT_FALSE(reported(*reports, "pitch_keytrack"));
        EXPECT_FALSE(reported(*reports, "scale tuning"));
    }

    // Written, each keygroup's wave holds its pitch.
    RecordingUi ui;
    const std::vector<std::string> inputs{fromFsPath(dir / "Tom.sfz")};
    ASSERT_EQ(convertInstruments<SfzFormat>(ui, inputs, {}), 0u);
    const std::vector<PlayedKey> planned = playedKeys(sfz);
    for (std::size_t k = 0; k < planned.size(); ++k) {
        const std::vector<std::uint8_t> wave = readBytes(toFsPath(sfz.waves.at(sfz.programs[0].keygroupWaves[k]).path));
        EXPECT_EQ(wave.at(kUnityNoteAt), planned[k].note) << k;
        EXPECT_EQ(wave.at(kPitchFractionAt) | wave.at(kPitchFractionAt + 1) << 8 | wave.at(kPitchFractionAt + 2) << 16 |
                      static_cast<std::uint32_t>(wave.at(kPitchFractionAt + 3)) << 24,
                  planned[k].fraction)
            << k;
    }
}

// Past the program's 99 keygroups both keep the region of 97 keys (24..120) as one keygroup at
// its root, and say so.
TEST_F(SfzKeytracking, PastTheLimitBothKeepTheRootsPitchAndSaySo) {
    const std::vector<Zone> zones = {{24, 120, 60, 0, 0, 50}, {30, 30, 30, 0, 0, 100}, {31, 31, 31, 0, 0, 100}, {32, 32, 32, 0, 0, 100}};
    const std::vector<PlayedKey> expected = {{24, 120, 60, 0}, {30, 30, 30, 0}, {31, 31, 31, 0}, {32, 32, 32, 0}};
    const SfzPlan sfz = sfzPlan(zones);
    ASSERT_TRUE(sfz.failure.empty()) << sfz.failure;
    const SoundFontBankPlan bank = soundFontPlan(zones);
    EXPECT_EQ(playedKeys(sfz), expected);
    EXPECT_EQ(playedKeys(bank), expected);
    const std::string line = "its scale tuning of 50 cents per key is not carried on every key";
    EXPECT_TRUE(reported(sfz.reports, "Tom: " + line));
    EXPECT_TRUE(reported(bank.reports, "Preset 000-000 Tom: " + line));

    // One key fewer, 96 + 3 = 99: every key its own.
    const std::vector<Zone> fits = {{25, 120, 60, 0, 0, 50}, zones[1], zones[2], zones[3]};
    EXPECT_EQ(playedKeys(sfzPlan(fits)).size(), 99u);
    EXPECT_EQ(playedKeys(soundFontPlan(fits)).size(), 99u);
}

}  // namespace
}  // namespace tembrola
