/*
 * Builds small banks in memory, reads them and compares the resulting zones, samples, reports and
 * failure texts with written-out expectations. A test describes a bank as a TestBank, buildBank
 * turns it into bytes plus a map of where the chunk bodies lie, and read or readGood passes those
 * bytes to readSoundFont. Case tables feed the parameterised tests, and many cases start from
 * oneZone or mixedBank and change a few generators or bytes. Refusal cases damage the built bytes
 * first and work out the expected message afterwards. Compressed samples take two steps: reading
 * leaves their zones unplaced, then placeStreams places them from StreamLook values written by
 * hand.
 */
#include "soundfont/soundfont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "files/path_text.h"
#include "tests/soundfont/bank_builder.h"
#include "tests/support/temp_dir.h"

namespace tembrola {
namespace {

using namespace testing;

// Generator numbers as the format numbers them.
namespace g {
constexpr std::uint16_t startOffset = 0, endOffset = 1, loopStartOffset = 2, loopEndOffset = 3, startCoarseOffset = 4;
constexpr std::uint16_t pan = 17, instrument = 41, keyRange = 43, velocityRange = 44, loopStartCoarseOffset = 45;
constexpr std::uint16_t attenuation = 48, coarseTune = 51, fineTune = 52, sampleId = 53, sampleModes = 54;
constexpr std::uint16_t scaleTuning = 56, exclusiveClass = 57, overridingRootKey = 58, filterCutoff = 8;
}  // namespace g
// sampleType values.
constexpr std::uint16_t kMono = 1, kRight = 2, kLeft = 4, kRom = 0x8000, kCompressed = 0x10;

// The index generator goes last because it closes the zone's list: what follows it is ignored.
// Callers therefore pass ranges and amounts in `before`, which is taken by value so that it can be
// extended here.
TestZone playsInstrument(std::uint16_t instrument, std::vector<TestGenerator> before = {}) {
    before.push_back({g::instrument, instrument});
    return {before};
}
// The instrument-level counterpart of playsInstrument, with the sample index last for the same
// reason. A zone built without either helper has no index generator, which makes it a global zone
// when it comes first.
TestZone playsSample(std::uint16_t sample, std::vector<TestGenerator> before = {}) {
    before.push_back({g::sampleId, sample});
    return {before};
}

// One preset of one instrument zone over sample 0 (points 100..600, loop 200..500, pitch 60).
TestBank oneZone(std::vector<TestGenerator> presetGenerators, std::vector<TestGenerator> instrumentGenerators) {
    // Fields not set here keep the builder's defaults, and later tests lean on them: 1000 sample
    // points (2000 bytes of smpl), version 2.1 and the name "Test bank". Changing a default
    // changes the expected messages and offsets below.
    TestBank bank;
    bank.presets = {{"Piano", 0, 0, {playsInstrument(0, std::move(presetGenerators))}}};
    bank.instruments = {{"Piano", {playsSample(0, std::move(instrumentGenerators))}}};
    bank.samples = {{"Piano C4", 100, 600, 200, 500}};
    return bank;
}

// The source lives only for this call and the bytes often only a little longer, yet tests go on
// using the result. What they take from it must therefore be values such as offsets and names, not
// views into the bytes.
SoundFontRead read(const BuiltBank& built) {
    MemoryBankSource source(built.bytes);
    return readSoundFont(source);
}
// ASSERT_* cannot be used in a function that returns a value, so a refused bank is recorded by
// EXPECT_EQ, which prints the failure text, and the test goes on with an empty bank. Indexing
// presets or samples of that empty bank is undefined, hence the size assertions in callers.
SoundFontBank readGood(const TestBank& bank) {
    SoundFontRead result = read(buildBank(bank));
    EXPECT_EQ(result.failure, "");
    return result.bank.value_or(SoundFontBank{});
}

// True when at least one report has this issue, however many there are; false for a bank without
// reports.
bool reported(const SoundFontBank& bank, SoundFontIssue issue) {
    return std::any_of(bank.reports.begin(), bank.reports.end(), [issue](const SoundFontReport& r) { return r.issue == issue; });
}

// ---- zones --------------------------------------------------------------------------------

// What one resolved zone must hold; every field has the value a zone without generators gets.
struct ExpectedZone {
    // The defaults describe a zone over oneZone's sample: points 100..600, root key 60, and loop
    // points 0 and 0 because no loop is on. A case names just the fields that differ. Designated
    // initializers must follow the declaration order, so moving a field here breaks the cases that
    // use them.
    std::uint8_t keyLow = 0, keyHigh = 127, velocityLow = 0, velocityHigh = 127;
    std::size_t sample = 0;
    std::int32_t coarseTune = 0, fineTune = 0, scaleTuning = 100, pan = 0, attenuation = 0, exclusiveClass = 0;
    std::uint8_t rootKey = 60;
    std::uint32_t start = 100, end = 600;
    SampleMode mode = SampleMode::noLoop;
    std::uint32_t loopStart = 0, loopEnd = 0;
};

// The expected zones stand in the order the reader yields them: preset zones outside, instrument
// zones inside. Two preset zones over two instrument zones give 1/1, 1/2, 2/1, 2/2.
struct ZoneCase {
    std::string name;
    TestBank bank;
    std::vector<ExpectedZone> zones;  // of preset 0
};

// An expectation of `{{}}` means one zone with every default value, not an empty list; the test
// compares the number of zones first, so the difference matters.
std::vector<ZoneCase> zoneCases() {
    std::vector<ZoneCase> cases;
    cases.push_back({"NoGenerators", oneZone({}, {}), {{}}});

    // Global zones at both levels: each local zone starts from its level's global zone and
    // replaces what it sets itself; the levels then add.
    TestBank globals;
    // The first zone has no instrument index and is the preset's global zone. Both local zones
    // inherit coarse tune 2 and keys 0..100; the second sets its own pan of 50.
    globals.presets = {{"Strings", 0, 0,
                        {{{amount(g::coarseTune, 2), amount(g::pan, -100), range(g::keyRange, 0, 100)}},
                         playsInstrument(0),
                         playsInstrument(0, {amount(g::pan, 50)})}}};
    // The instrument's global zone gives velocities 0..100, fine tune -10, looping and attenuation
    // 30. The second local zone sets fine tune 7, which replaces -10 and is not added to it, since
    // both are at one level.
    globals.instruments = {{"Strings",
                            {{{range(g::velocityRange, 0, 100), amount(g::fineTune, -10), amount(g::sampleModes, 1), amount(g::attenuation, 30)}},
                             playsSample(0, {range(g::keyRange, 0, 59)}),
                             playsSample(1, {range(g::keyRange, 60, 127), amount(g::fineTune, 7)})}}};
    // Sample "High" ends at point 1500, beyond the default 1000 points, so the bank needs more of
    // them to be accepted.
    globals.points = 2000;
    globals.samples = {{"Low", 100, 600, 200, 500}, {"High", 1000, 1500, 1100, 1400}};
    // Keys are the overlap of both levels: 0..59 with 0..100 gives 0..59 here, and 60..127 with
    // 0..100 gives 60..100 for the other sample. The rest are sums in which one level contributes
    // nothing, such as coarse tune 2 + 0 and attenuation 0 + 30.
    const ExpectedZone low{.keyHigh = 59, .velocityHigh = 100, .coarseTune = 2, .fineTune = -10, .pan = -100, .attenuation = 30, .mode = SampleMode::loop,
                           .loopStart = 200, .loopEnd = 500};
    const ExpectedZone high{.keyLow = 60, .keyHigh = 100, .velocityHigh = 100, .sample = 1, .coarseTune = 2, .fineTune = 7, .pan = -100, .attenuation = 30,
                            .start = 1000, .end = 1500, .mode = SampleMode::loop, .loopStart = 1100, .loopEnd = 1400};
    ExpectedZone lowPanned = low, highPanned = high;
    lowPanned.pan = highPanned.pan = 50;  // the local pan replaces the global one
    cases.push_back({"GlobalZonesAtBothLevels", globals, {low, high, lowPanned, highPanned}});

    // A global zone that is not the first zone is left out.
    TestBank lateGlobal = oneZone({}, {});
    // This zone names no sample and stands second, so it must neither become a zone nor lend its
    // coarse tune 5 to the first; one zone with coarse tune 0 is expected.
    lateGlobal.instruments[0].zones.push_back({{amount(g::coarseTune, 5)}});
    cases.push_back({"GlobalZoneNotFirstIsLeftOut", lateGlobal, {{}}});

    // The preset's ranges narrow the instrument's; zones whose ranges do not meet play nothing.
    TestBank narrowed;
    // Every instrument zone is cut to keys 40..70 and velocities 64..127. The first keeps keys
    // 40..50 and velocities 64..100, the second keys 60..70 and velocities 64..127. The third
    // (keys from 80) and the fourth (velocities to 63) share no value with the preset zone, so two
    // zones remain of four.
    narrowed.presets = {{"Split", 0, 0, {playsInstrument(0, {range(g::keyRange, 40, 70), range(g::velocityRange, 64, 127)})}}};
    narrowed.instruments = {{"Split",
                             {playsSample(0, {range(g::keyRange, 0, 50), range(g::velocityRange, 0, 100)}),
                              playsSample(0, {range(g::keyRange, 60, 127)}),
                              playsSample(0, {range(g::keyRange, 80, 127)}),
                              playsSample(0, {range(g::velocityRange, 0, 63)})}}};
    narrowed.samples = {{"Any", 100, 600, 200, 500}};
    cases.push_back({"PresetRangeNarrowsInstrument",
                     narrowed,
                     {{.keyLow = 40, .keyHigh = 50, .velocityLow = 64, .velocityHigh = 100}, {.keyLow = 60, .keyHigh = 70, .velocityLow = 64}}});

    // The instrument's scale tuning 50 replaces the default 100 before the preset's 10 is added,
    // giving 60 and not 160. The other sums are 2 + 1 = 3 and 10 - 30 = -20.
    cases.push_back({"TuningOfBothLevelsAdds",
                     oneZone({amount(g::coarseTune, 2), amount(g::fineTune, 10), amount(g::scaleTuning, 10)},
                             {amount(g::coarseTune, 1), amount(g::fineTune, -30), amount(g::scaleTuning, 50)}),
                     {{.coarseTune = 3, .fineTune = -20, .scaleTuning = 60}}});
    // With no scale tuning in the instrument, the preset's -50 is added to the default 100 and
    // gives 50.
    cases.push_back({"PresetScaleTuningAddsToTheDefault", oneZone({amount(g::scaleTuning, -50)}, {}), {{.scaleTuning = 50}}});
    // The sum is held within the generator's range, 0..1200 cents per key.
    cases.push_back({"ScaleTuningSumHeldAtZero", oneZone({amount(g::scaleTuning, -140)}, {}), {{.scaleTuning = 0}}});
    // 1000 + 300 = 1300 is held at 1200, as 100 - 140 = -40 is held at 0 in the case before. The
    // limit applies to the sum, since each amount here lies within the range by itself.
    cases.push_back({"ScaleTuningSumHeldAt1200", oneZone({amount(g::scaleTuning, 300)}, {amount(g::scaleTuning, 1000)}), {{.scaleTuning = 1200}}});

    // The overriding root key replaces the sample's pitch at the instrument level; the preset
    // level may not set it, nor offsets, sample modes, exclusive classes.
    cases.push_back({"OverridingRootKeyReplacesPitch", oneZone({}, {amount(g::overridingRootKey, 72)}), {{.rootKey = 72}}});
    // An amount of -1 stands for no override, so the root key comes from the sample's pitch, 60,
    // and does not become 255 or -1.
    cases.push_back({"OverridingRootKeyMinusOneKeepsPitch", oneZone({}, {amount(g::overridingRootKey, -1)}), {{.rootKey = 60}}});
    // Each of these would show if the preset level counted: root key 40, start 110, a loop over
    // 200..500 and exclusive class 3. The expected zone has none of them.
    cases.push_back({"PresetLevelInstrumentOnlyGeneratorsIgnored",
                     oneZone({amount(g::overridingRootKey, 40), amount(g::startOffset, 10), amount(g::sampleModes, 1),
                              amount(g::exclusiveClass, 3)},
                             {}),
                     {{}}});
    TestBank unpitched = oneZone({}, {});
    // 200 is no MIDI key (0..127), so it cannot serve as a root key and the zone falls back to 60.
    // The case after this one uses 45 to show that a valid pitch is taken over.
    unpitched.samples[0].originalPitch = 200;
    cases.push_back({"UnpitchedSampleRootsAt60", unpitched, {{.rootKey = 60}}});
    TestBank pitched = oneZone({}, {});
    pitched.samples[0].originalPitch = 45;
    cases.push_back({"SamplePitchIsTheRoot", pitched, {{.rootKey = 45}}});

    // Within one zone a repeated generator replaces the earlier one; a sum would give 0 here, the
    // first one 5.
    cases.push_back({"LastOfDuplicateGeneratorsCounts", oneZone({}, {amount(g::fineTune, 5), amount(g::fineTune, -5)}), {{.fineTune = -5}}});
    // Generators after the index generator belong to no zone.
    TestBank afterIndex = oneZone({}, {});
    // Appended behind the sample index that playsSample put last, so coarse tune stays 0.
    afterIndex.instruments[0].zones[0].generators.push_back(amount(g::coarseTune, 4));
    cases.push_back({"GeneratorsAfterSampleIdIgnored", afterIndex, {{}}});

    // Offsets: fine points plus 32768 per coarse unit, applied to the sample's own points.
    cases.push_back({"LoopWithOffsetGenerators",
                     oneZone({}, {amount(g::startOffset, 10), amount(g::endOffset, -20), amount(g::loopStartOffset, 5),
                                  amount(g::loopEndOffset, -5), amount(g::sampleModes, 1)}),
                     {{.start = 110, .end = 580, .mode = SampleMode::loop, .loopStart = 205, .loopEnd = 495}}});
    // A start offset of one coarse unit and 5 fine points moves 0 to 32768 + 5 = 32773. The loop
    // start moves by one coarse unit, 10000 + 32768 = 42768, while both ends stay put.
    TestBank coarse;
    // The sample ends at point 90000, so the default number of points would not hold it.
    coarse.points = 100'000;
    coarse.presets = {{"Long", 0, 0, {playsInstrument(0)}}};
    coarse.instruments = {{"Long",
                           {playsSample(0, {amount(g::startCoarseOffset, 1), amount(g::startOffset, 5), amount(g::loopStartCoarseOffset, 1),
                                            amount(g::sampleModes, 3)})}}};
    coarse.samples = {{"Long", 0, 90'000, 10'000, 80'000}};
    cases.push_back({"CoarseOffsets", coarse,
                     {{.start = 32'773, .end = 90'000, .mode = SampleMode::loopThenEnd, .loopStart = 42'768, .loopEnd = 80'000}}});
    // Looping comes from modes 1 and 3 in these cases; mode 2 must leave the zone as if no mode
    // were set, with loop points 0 and 0.
    cases.push_back({"SampleModeTwoDoesNotLoop", oneZone({}, {amount(g::sampleModes, 2)}), {{}}});

    // A loop that cannot play is dropped; the zone still plays.
    cases.push_back({"LoopEndingAtItsStartDropped", oneZone({}, {amount(g::loopEndOffset, -300), amount(g::sampleModes, 1)}), {{}}});
    // The start moves to 100 + 150 = 250, past the loop's start at 200, so the loop no longer lies
    // inside the zone. The zone keeps its moved start and loses just the loop.
    cases.push_back({"LoopOutsideAfterOffsetsDropped", oneZone({}, {amount(g::startOffset, 150), amount(g::sampleModes, 1)}), {{.start = 250}}});
    return cases;
}

// Without this, GoogleTest would print a failing parameter as a dump of its bytes. The other
// PrintTo functions and the operator<< below serve the same end; they are found by
// argument-dependent lookup, so they must stay in the namespace of their types.
void PrintTo(const ZoneCase& c, std::ostream* out) { *out << c.name; }

// Carries no state of its own; it exists so that TEST_P can run once per case. The other
// parameterised fixtures here are alike.
class Zones : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(Zones, ResolveAsTheFormatDefines) {
    const SoundFontBank bank = readGood(GetParam().bank);
    // The assertions stop the test before an index goes out of bounds: the first guards
    // presets[0], and the size comparison below guards the parallel walk over both lists.
    ASSERT_FALSE(bank.presets.empty());
    const std::vector<SoundFontZone>& zones = bank.presets[0].zones;
    ASSERT_EQ(zones.size(), GetParam().zones.size());
    for (std::size_t i = 0; i < zones.size(); ++i) {
        // Adds the zone's index to each failure in this pass; the comparisons alone would not say
        // which zone differs.
        SCOPED_TRACE("zone " + std::to_string(i));
        const SoundFontZone& zone = zones[i];
        const ExpectedZone& expected = GetParam().zones[i];
        EXPECT_EQ(zone.keys, (SoundFontRange{expected.keyLow, expected.keyHigh}));
        EXPECT_EQ(zone.velocities, (SoundFontRange{expected.velocityLow, expected.velocityHigh}));
        EXPECT_EQ(zone.sample, expected.sample);
        EXPECT_EQ(zone.coarseTune, expected.coarseTune);
        EXPECT_EQ(zone.fineTune, expected.fineTune);
        EXPECT_EQ(zone.scaleTuning, expected.scaleTuning);
        EXPECT_EQ(zone.pan, expected.pan);
        EXPECT_EQ(zone.attenuation, expected.attenuation);
        EXPECT_EQ(zone.exclusiveClass, expected.exclusiveClass);
        EXPECT_EQ(zone.rootKey, expected.rootKey);
        EXPECT_EQ(zone.start, expected.start);
        EXPECT_EQ(zone.end, expected.end);
        EXPECT_EQ(zone.sampleMode, expected.mode);
        EXPECT_EQ(zone.loopStart, expected.loopStart);
        EXPECT_EQ(zone.loopEnd, expected.loopEnd);
    }
}

// The last argument names each test after its case. GoogleTest requires these names to be unique
// within the suite and made of letters, digits and underscores, so a new case name must keep to
// that. The same holds for the other tables.
INSTANTIATE_TEST_SUITE_P(SoundFont, Zones, ::testing::ValuesIn(zoneCases()), [](const auto& paramInfo) { return paramInfo.param.name; });

TEST(SoundFontZones, PresetLevelAddsToGeneratorsTheProgramCannotCarry) {
    // The filter cutoff has no value field among those the zone tests compare; the zone merely
    // marks its number in otherGenerators. It must be marked even when set at the preset level
    // alone, where its amount is relative.
    const SoundFontBank bank = readGood(oneZone({amount(g::filterCutoff, -200)}, {}));
    ASSERT_EQ(bank.presets[0].zones.size(), 1u);
    EXPECT_TRUE(bank.presets[0].zones[0].otherGenerators.test(g::filterCutoff));
    // A count of 1 shows that the instrument index, the sample index and other generators without
    // such a mark do not get into the set.
    EXPECT_EQ(bank.presets[0].zones[0].otherGenerators.count(), 1u);
}

// Where a modulator is, and which of the four zones (preset zone 1 or 2 over instrument zone 1
// or 2) it applies to: a global zone's to every zone of its level, the two levels added.
struct ModulatorCase {
    std::string name;
    bool presetLevel;
    std::size_t zone;  // 0 the global zone, else the local zone
    // In the reader's zone order: preset zone 1 over instrument zones 1 and 2, then preset zone 2
    // over the same two. A modulator in instrument zone 2 therefore marks entries 1 and 3, one in
    // preset zone 1 marks entries 0 and 1.
    std::vector<bool> modulated;
};
std::ostream& operator<<(std::ostream& out, const ModulatorCase& c) { return out << c.name; }
class Modulators : public ::testing::TestWithParam<ModulatorCase> {};

TEST_P(Modulators, ApplyToTheZonesTheirZoneReaches) {
    const ModulatorCase& c = GetParam();
    TestBank bank;
    // Both levels start with an empty zone that acts as the global one, so index 0 in a case is
    // the global zone and 1 and 2 are the local ones. Being empty, it changes nothing in cases
    // that put their modulators elsewhere.
    bank.presets = {{"Piano", 0, 0, {TestZone{{}}, playsInstrument(0), playsInstrument(0, {amount(g::coarseTune, 12)})}}};
    bank.instruments = {{"Piano", {TestZone{{}}, playsSample(0, {range(g::keyRange, 0, 59)}), playsSample(0, {range(g::keyRange, 60, 127)})}}};
    bank.samples = {{"Piano C4", 100, 600, 200, 500}};
    // The case named "None" leaves the bank without modulators; its level and zone are then not
    // used.
    if (!c.name.starts_with("None")) {
        // A reference, not a copy: the modulators must end up in the bank that is read below.
        std::vector<TestZone>& zones = c.presetLevel ? bank.presets[0].zones : bank.instruments[0].zones;
        // The test checks just the zone's `modulated` flag, so it matters that modulators are
        // present, not what they do.
        zones[c.zone].modulators = {{0x0502, g::attenuation, 960}, {0x0081, g::pan, 100}};
    }
    const SoundFontBank read = readGood(bank);
    ASSERT_EQ(read.presets[0].zones.size(), c.modulated.size());
    for (std::size_t z = 0; z < c.modulated.size(); ++z) EXPECT_EQ(read.presets[0].zones[z].modulated, c.modulated[z]) << "zone " << z;
}

INSTANTIATE_TEST_SUITE_P(SoundFontZones, Modulators,
                         ::testing::Values(ModulatorCase{"None", false, 0, {false, false, false, false}},
                                           ModulatorCase{"InstrumentGlobal", false, 0, {true, true, true, true}},
                                           ModulatorCase{"InstrumentZone2", false, 2, {false, true, false, true}},
                                           ModulatorCase{"PresetGlobal", true, 0, {true, true, true, true}},
                                           ModulatorCase{"PresetZone1", true, 1, {true, true, false, false}}),
                         [](const auto& paramInfo) { return paramInfo.param.name; });

TEST(SoundFontZones, OneSamplePlayedByTwoPresets) {
    TestBank bank = oneZone({}, {});
    // After the name come the program and the bank number: program 1 in bank 8. This preset shares
    // instrument 0 with the first and differs by its coarse tune.
    bank.presets.push_back({"Piano 2", 1, 8, {playsInstrument(0, {amount(g::coarseTune, -12)})}});
    const SoundFontBank read = readGood(bank);
    ASSERT_EQ(read.presets.size(), 2u);
    EXPECT_EQ(read.presets[1].name, "Piano 2");
    EXPECT_EQ(read.presets[1].program, 1);
    EXPECT_EQ(read.presets[1].bank, 8);
    ASSERT_EQ(read.presets[1].zones.size(), 1u);
    EXPECT_EQ(read.presets[0].zones[0].sample, 0u);
    EXPECT_EQ(read.presets[1].zones[0].sample, 0u);
    // The tuning belongs to the second preset's zone alone, although both presets reach the same
    // instrument zone.
    EXPECT_EQ(read.presets[1].zones[0].coarseTune, -12);
    // Zones refer to samples by index, so a sample played from two presets is listed once.
    EXPECT_EQ(read.samples.size(), 1u);
}

TEST(SoundFontSamples, StereoPairsKeepTheirTypesAndLinks) {
    TestBank bank;
    bank.presets = {{"Stereo", 0, 0, {playsInstrument(0)}}};
    bank.instruments = {{"Stereo", {playsSample(0, {amount(g::pan, -500)}), playsSample(1, {amount(g::pan, 500)}), playsSample(2), playsSample(3)}}};
    // The values after the loop points are pitch 60, a 0, the link and the type. The first two
    // samples link to each other (1 and 0); the last two both link to sample 0.
    bank.samples = {{"Good L", 0, 300, 100, 200, 60, 0, 1, kLeft},
                    {"Good R", 300, 600, 400, 500, 60, 0, 0, kRight},
                    {"Broken L", 600, 700, 610, 690, 60, 0, 0, kLeft},
                    {"Broken R", 700, 800, 710, 790, 60, 0, 0, kRight}};
    const SoundFontBank read = readGood(bank);
    ASSERT_EQ(read.samples.size(), 4u);
    EXPECT_EQ(read.samples[0].channel(), SampleChannel::left);
    EXPECT_EQ(read.samples[0].link, 1);
    EXPECT_EQ(read.samples[1].channel(), SampleChannel::right);
    EXPECT_EQ(read.samples[1].link, 0);
    // A link pointing at a sample of the wrong channel is passed on as written.
    EXPECT_EQ(read.samples[2].link, 0);
    // Sample 3 is a right half and links to a left one, but that one links to sample 1 and not
    // back. The one-sided link is kept as well, so a user of these links has to check both
    // directions.
    EXPECT_EQ(read.samples[3].link, 0);
    ASSERT_EQ(read.presets[0].zones.size(), 4u);
    // The pair is not merged: each half stays a zone of its own with its own pan, sample and
    // points.
    EXPECT_EQ(read.presets[0].zones[0].pan, -500);
    EXPECT_EQ(read.presets[0].zones[1].pan, 500);
    EXPECT_EQ(read.presets[0].zones[1].start, 300u);
}

TEST(SoundFontSamples, RomSamplesAreSkippedAndReported) {
    TestBank bank = oneZone({}, {});
    // The instrument now has one zone over a sample in the bank and one over the ROM sample, so
    // dropping the second must leave the first untouched.
    bank.instruments[0].zones.push_back(playsSample(1));
    bank.samples.push_back({"Rom piano", 0, 5'000'000, 100, 200, 60, 0, 0, kMono | kRom});  // its points lie outside smpl
    // The ROM sample ends at point 5000000 of a bank with 1000 points. For a sample in smpl that
    // is a refusal (see SampleEndPastPoints); here it must pass, which readGood checks.
    const SoundFontBank read = readGood(bank);
    ASSERT_EQ(read.presets[0].zones.size(), 1u);
    EXPECT_EQ(read.presets[0].zones[0].sample, 0u);
    ASSERT_EQ(read.reports.size(), 1u);
    EXPECT_EQ(read.reports[0].issue, SoundFontIssue::romSample);
    // The report refers to the sample by its index in the bank, where the ROM sample comes second.
    EXPECT_EQ(read.reports[0].sample, 1u);
    EXPECT_EQ(read.reports[0].text, "Sample Rom piano lies in a sound ROM that the bank does not hold: the zones that play it are left out");
}

// ---- reports ------------------------------------------------------------------------------

struct ReportCase {
    std::string name;
    TestBank bank;
    // Compared as a whole list, so a missing, extra or reordered report fails the case. An empty
    // list demands that nothing is reported.
    std::vector<std::string> texts;  // every report, in order
    // Tells kept loops from dropped ones: a report alone does not say whether the zone still
    // loops.
    SampleMode mode;                 // of the zone after the findings
};

std::vector<ReportCase> reportCases() {
    std::vector<ReportCase> cases;
    // Turns looping on. Loop findings arise in cases that include it; those without it are about
    // something else and expect no loop.
    const TestGenerator loops = amount(g::sampleModes, 1);
    cases.push_back({"GoodLoopReportsNothing", oneZone({}, {loops}), {}, SampleMode::loop});
    TestBank shortLoop = oneZone({}, {loops});
    // 205 - 200 = 5 points, below the 32 asked for. That is a doubt and not damage, so the loop
    // stays.
    shortLoop.samples[0].loopEnd = 205;  // 5 points, as many TimGM6mb loops
    cases.push_back({"ShortLoopKept", shortLoop, {"Sample Piano C4: the loop at points 200..205 holds 5 points, where 32 are asked for"}, SampleMode::loop});
    // The loop moves to 200 - 97 = 103 and 500 + 99 = 599. That leaves 103 - 100 = 3 points before
    // it and 600 - 599 = 1 after it, both under 8. It holds 496 points, so the short-loop report
    // does not appear as well.
    cases.push_back({"FewGuardPointsKept",
                     oneZone({}, {loops, amount(g::loopStartOffset, -97), amount(g::loopEndOffset, 99)}),
                     {"Sample Piano C4: the loop at points 103..599 has 3 points before it and 1 after it within points 100..600, where 8 are "
                      "asked for on each side"},
                     SampleMode::loop});
    // 500 - 301 = 199 puts the loop's end one point before its start at 200. The zone cases cover
    // the neighbouring case, an end equal to the start.
    cases.push_back({"LoopEndBeforeStartDropped",
                     oneZone({}, {loops, amount(g::loopEndOffset, -301)}),
                     {"Sample Piano C4: the loop at points 200..199 cannot play within points 100..600, so the zone plays without it"},
                     SampleMode::noLoop});
    // The loop itself is unchanged, but the zone now ends at 600 - 150 = 450, before the loop's
    // end at 500. The loop is judged against the zone's points after offsets, not against the
    // sample's.
    cases.push_back({"LoopPastEndAfterOffsetsDropped",
                     oneZone({}, {loops, amount(g::endOffset, -150)}),
                     {"Sample Piano C4: the loop at points 200..500 cannot play within points 100..450, so the zone plays without it"},
                     SampleMode::noLoop});
    // The offsets ask for 50..610. Both points exist in smpl, but they lie outside this sample's
    // 100..600, so each is held at the sample's edge. One report covers both ends.
    cases.push_back({"OffsetsOutsideHeldAtTheEdge",
                     oneZone({}, {amount(g::startOffset, -50), amount(g::endOffset, 10)}),
                     {"Sample Piano C4: the offsets of a zone move its start or end out of the sample; it plays points 100..600"},
                     SampleMode::noLoop});
    // Names are the bank's bytes: one that is no UTF-8 (Latin-1 here) or holds a control shows as text.
    TestBank latin1 = oneZone({}, {loops});
    // The hex escape ends at FB because "t" is no hex digit. In the report the byte FB and the
    // line break appear as the escapes \xfb and \x0a, so the text stays on one line and is valid
    // UTF-8.
    latin1.samples[0].name = "Fl\xFBte\n";
    // Makes the loop 210 - 200 = 10 points long, which brings about a report that contains the
    // name.
    latin1.samples[0].loopEnd = 210;
    cases.push_back({"NameOfOtherBytes", latin1, {"Sample Fl\\xfbte\\x0a: the loop at points 200..210 holds 10 points, where 32 are asked for"},
                     SampleMode::loop});
    TestBank lateGlobal = oneZone({}, {});
    // The second zone of the preset names no instrument. Reports count zones from 0, so it is
    // "zone 1".
    lateGlobal.presets[0].zones.push_back({{amount(g::coarseTune, 5)}});
    cases.push_back({"LateGlobalZone", lateGlobal, {"Preset Piano: zone 1 names no instrument and is not the first zone, so it is left out"},
                     SampleMode::noLoop});
    TestBank early24 = oneZone({}, {});
    // 1000 low bytes fit the 1000 points exactly, so the version is the one reason to leave them
    // out. The next case has the right version and the wrong size.
    early24.lowBytes = 1000;  // version 2.01
    cases.push_back({"LowBytesBefore204", early24, {"The bank's 24-bit low bytes (sm24) are left out: they count only from version 2.04 on"},
                     SampleMode::noLoop});
    TestBank wrong24 = oneZone({}, {});
    wrong24.minor = 4;
    // Low bytes come one per point, so 1000 points need 1000 of them; 998 is too few. The bank is
    // still read, with its 16-bit points alone.
    wrong24.lowBytes = 998;
    cases.push_back({"LowBytesOfTheWrongSize", wrong24, {"The bank's 24-bit low bytes (sm24) are left out: their size does not match the sample points"},
                     SampleMode::noLoop});
    return cases;
}

void PrintTo(const ReportCase& c, std::ostream* out) { *out << c.name; }

class Reports : public ::testing::TestWithParam<ReportCase> {};

// Works on banks that are accepted in spite of a finding: each case must leave one preset with one
// zone, whatever was reported or dropped.
TEST_P(Reports, NameWhatWasPassedOverOrDoubtful) {
    const SoundFontBank bank = readGood(GetParam().bank);
    std::vector<std::string> texts;
    for (const SoundFontReport& report : bank.reports) texts.push_back(report.text);
    EXPECT_EQ(texts, GetParam().texts);
    ASSERT_EQ(bank.presets.size(), 1u);
    ASSERT_EQ(bank.presets[0].zones.size(), 1u);
    EXPECT_EQ(bank.presets[0].zones[0].sampleMode, GetParam().mode);
}

INSTANTIATE_TEST_SUITE_P(SoundFont, Reports, ::testing::ValuesIn(reportCases()), [](const auto& paramInfo) { return paramInfo.param.name; });

TEST(SoundFontReports, AFindingIsReportedOnceWithTheFirstPresetThatMeetsIt) {
    TestBank bank = oneZone({}, {amount(g::sampleModes, 1)});
    bank.samples[0].loopEnd = 210;
    // The second preset plays the same instrument and so meets the same loop of 10 points. It must
    // not add a second report, and the one report keeps the index of the first preset, 0.
    bank.presets.push_back({"Again", 1, 0, {playsInstrument(0)}});
    const SoundFontBank read = readGood(bank);
    ASSERT_EQ(read.reports.size(), 1u);
    EXPECT_EQ(read.reports[0].issue, SoundFontIssue::shortLoop);
    EXPECT_EQ(read.reports[0].preset, 0u);
    EXPECT_EQ(read.reports[0].sample, 0u);
}

TEST(SoundFontBanks, VersionAndNameAndWhereTheSamplePointsLie) {
    TestBank bank = oneZone({}, {});
    bank.minor = 4;
    bank.lowBytes = 1000;  // 1000 points, even
    // The bank is built here for its chunk offsets and again inside readGood. The comparison holds
    // because building the same TestBank gives the same layout.
    const BuiltBank built = buildBank(bank);
    const SoundFontBank read = readGood(bank);
    EXPECT_EQ(read.version.majorNumber, 2);
    EXPECT_EQ(read.version.minorNumber, 4);
    EXPECT_EQ(read.name, "Test bank");
    EXPECT_EQ(read.points.offset, built.body.at("smpl"));
    // 1000 points of 2 bytes each: the length of the span is in bytes, not points.
    EXPECT_EQ(read.points.length, 2000u);
    // lowBytes is optional and must be checked before it is dereferenced in the next expectation.
    ASSERT_TRUE(read.lowBytes);
    EXPECT_EQ(read.lowBytes->offset, built.body.at("sm24"));
    EXPECT_EQ(read.instrumentNames, std::vector<std::string>{"Piano"});
    EXPECT_FALSE(reported(read, SoundFontIssue::lowBytesIgnored));
}

// Counts the bytes the reader asks for.
class CountingSource final : public BankSource {
public:
    explicit CountingSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint64_t length() const override { return bytes_.length(); }
    bool readAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
        // Adds the size asked for before the read is tried, so a failed or repeated read counts
        // too. The sum measures requests, not distinct bytes.
        read += into.size();
        return bytes_.readAt(offset, into);
    }
    // Public so that the test can look at the total after the read.
    std::uint64_t read = 0;

private:
    MemoryBankSource bytes_;
};

TEST(SoundFontBanks, TheSamplePointsStayUnread) {
    TestBank bank = oneZone({}, {});
    bank.points = 4'000'000;  // 8 MB of smpl
    const BuiltBank built = buildBank(bank);
    CountingSource source(built.bytes);
    const SoundFontRead read = readSoundFont(source);
    // Prints the failure text if the bank is refused; the lines below dereference the bank.
    ASSERT_TRUE(read.bank) << read.failure;
    EXPECT_EQ(read.bank->points.length, 8'000'000u);
    // The headers of the RIFF, its lists and their chunks, INAM, and pdta's 9 record chunks.
    const std::uint64_t presetData = built.bytes.size() - built.body.at("LIST pdta");
    // pdta is the last list, so presetData runs from its body to the end of the file and allows
    // for reading all its records once. The 200 bytes extra cover what lies before it. Reading
    // even a small part of the 8 MB of points would go over this limit.
    EXPECT_LT(source.read, presetData + 200);
}

// ---- compressed samples and odd chunks --------------------------------------------------------

// A version 3 bank of three samples in a smpl of 3001 bytes: two compressed streams of a stereo pair
// (bytes 0..1200 and 1200..2001, loops in frames) and a plain sample (points 1100..1400, bytes
// 2200..2800), played by one preset, the left half with offsets.
TestBank mixedBank() {
    TestBank bank;
    bank.major = 3;
    // Zeros suffice, since reading the bank does not decode the streams; what a decoder would find
    // is supplied later as StreamLook values. The odd size also serves the tests of chunks without
    // a pad byte.
    bank.smpl.assign(3001, 0);
    bank.presets = {{"Mixed", 0, 0, {playsInstrument(0)}}};
    // The left zone starts 10 later and ends its loop 5 earlier, to show that offsets are applied
    // to decoded frames. The right zone has no offsets and the plain one does not loop.
    bank.instruments = {{"Mixed",
                         {playsSample(0, {amount(g::startOffset, 10), amount(g::loopEndOffset, -5), amount(g::sampleModes, 1)}),
                          playsSample(1, {amount(g::sampleModes, 1)}), playsSample(2)}}};
    // For a compressed sample, start and end are bytes of smpl while the loop points are frames of
    // the decoded stream. The rate 32000 differs from the 44100 the streams report later, so a
    // test can tell which of the two was used.
    bank.samples = {{"Left", 0, 1200, 100, 900, 60, 0, 1, kLeft | kCompressed, 32000},
                    {"Right", 1200, 2001, 100, 900, 60, 0, 0, kRight | kCompressed, 32000},
                    {"Plain", 1100, 1400, 1150, 1350, 72}};
    return bank;
}

// A compressed sample is one in a version 2 bank too.
TEST(SoundFontStreams, CompressedSamplesAreByteRangesOfSmplWithTheirLoopsInFrames) {
    // The sample's type bit decides whether it is compressed, not the bank's version, so both
    // versions must give the same result.
    for (const std::uint16_t major : {std::uint16_t{3}, std::uint16_t{2}}) {
        SCOPED_TRACE("version " + std::to_string(major));
        TestBank bank = mixedBank();
        bank.major = major;
        const BuiltBank built = buildBank(bank);
        const SoundFontBank read = readGood(bank);
        EXPECT_EQ(read.version.majorNumber, major);
        ASSERT_EQ(read.samples.size(), 3u);
        const std::uint64_t smpl = built.body.at("smpl");
        // Offsets are places in the file, so the bytes of the sample are counted from the body of
        // smpl. The end is exclusive: 2001 - 1200 = 801 bytes.
        const FileSpan expectedBytes[] = {{smpl, 1200}, {smpl + 1200, 801}};
        for (std::size_t i = 0; i < 2; ++i) {
            SCOPED_TRACE(read.samples[i].name);
            ASSERT_TRUE(read.samples[i].stream);
            EXPECT_EQ(read.samples[i].stream->bytes.offset, expectedBytes[i].offset);
            EXPECT_EQ(read.samples[i].stream->bytes.length, expectedBytes[i].length);
            // Both samples start at frame 0, although the header of the right one starts at byte
            // 1200: that number went into the byte range. The loop points stay 100 and 900, since
            // they count frames from the start of the stream.
            EXPECT_EQ(read.samples[i].start, 0u);
            EXPECT_EQ(read.samples[i].loopStart, 100u);
            EXPECT_EQ(read.samples[i].loopEnd, 900u);
        }
        EXPECT_EQ(read.samples[0].channel(), SampleChannel::left);
        EXPECT_EQ(read.samples[1].channel(), SampleChannel::right);
        EXPECT_FALSE(read.samples[2].stream);
        // Before their streams are looked at, their zones play nothing; the plain sample's is placed.
        const std::vector<SoundFontZone>& zones = read.presets.at(0).zones;
        ASSERT_EQ(zones.size(), 3u);
        // An end of 0 marks a zone that is not placed: without the number of frames, its end
        // cannot be known.
        EXPECT_EQ(zones[0].end, 0u);
        EXPECT_EQ(zones[2].start, 1100u);
        EXPECT_EQ(zones[2].end, 1400u);
    }
}

// What the decoder finds in the streams decides each compressed sample's frames, rate and zones.
struct StreamCase {
    std::string name;
    // What a decoder reports for each half of the pair: format name, frames, sample rate, channels
    // and error text, in that order.
    StreamLook left, right;
    std::string leftFailure, rightFailure;  // expected
    std::uint32_t leftEnd = 0;              // the left zone's end when it is placed
};
std::vector<StreamCase> streamCases() {
    // Each half is judged by itself, so a failure in one leaves the other's failure text empty. An
    // error text from the decoder becomes the failure unchanged, while wrong channels, too few
    // frames and too many frames get a text that gives the number. 0x100000000 is 4294967296, one
    // more than 32 bits can hold.
    return {
        {"BothDecode", {"Ogg Vorbis", 5000, 44100, 1, ""}, {"Ogg Vorbis", 5000, 44100, 1, ""}, "", "", 5000},
        {"DoesNotOpen", {"", 0, 0, 1, "File contains data in an unknown format."}, {"Ogg Vorbis", 5000, 44100, 1, ""},
         "File contains data in an unknown format.", "", 0},
        {"TwoChannels", {"Ogg Vorbis", 5000, 44100, 2, ""}, {"Ogg Vorbis", 5000, 44100, 1, ""}, "its stream has 2 channels, where a sample has one", "", 0},
        // The loops end at frame 900 (exclusive): 900 frames hold them, 899 do not.
        {"JustHoldsTheLoop", {"Ogg Vorbis", 900, 44100, 1, ""}, {"Ogg Vorbis", 899, 44100, 1, ""}, "",
         "its stream holds 899 frames, fewer than its loop needs (it ends at frame 900)", 900},
        {"TooLong", {"Ogg Vorbis", 0x100000000, 44100, 1, ""}, {"Ogg Vorbis", 5000, 44100, 1, ""},
         "its stream holds 4294967296 frames, more than the 4294967295 a sample can", "", 0},
    };
}
void PrintTo(const StreamCase& c, std::ostream* out) { *out << c.name; }
class Streams : public ::testing::TestWithParam<StreamCase> {};

TEST_P(Streams, PlaceTheZonesOnceTheirFramesAreKnown) {
    SoundFontBank read = readGood(mixedBank());
    const StreamCase& c = GetParam();
    // The looks are matched to the samples by position, so the plain sample needs an entry as
    // well; an empty one stands in for it.
    const std::vector<StreamLook> looks = {c.left, c.right, StreamLook{}};
    placeStreams(read, looks);
    EXPECT_EQ(read.samples[0].stream->failure, c.leftFailure);
    EXPECT_EQ(read.samples[1].stream->failure, c.rightFailure);
    // Taken after placeStreams, so that it refers to the zone as that call leaves it.
    const SoundFontZone& left = read.presets[0].zones[0];
    if (c.leftFailure.empty()) {
        // The decoded length replaces the end from the header, which was a byte position (1200)
        // and says nothing about frames.
        EXPECT_EQ(read.samples[0].end, c.left.frames);
        EXPECT_EQ(read.samples[0].sampleRate, 44100u);  // the stream's, not the header's 32000
        // The offsets count decoded frames: start 10, loop 100..895.
        EXPECT_EQ(left.start, 10u);
        EXPECT_EQ(left.end, c.leftEnd);
        EXPECT_EQ(left.sampleMode, SampleMode::loop);
        EXPECT_EQ(left.loopStart, 100u);
        EXPECT_EQ(left.loopEnd, 895u);
    } else {
        // A stream that cannot be used leaves its zone at end 0, as it was before placing, and its
        // sample keeps the rate of the header.
        EXPECT_EQ(left.end, 0u);
        EXPECT_EQ(read.samples[0].sampleRate, 32000u);
    }
    // The plain sample is placed as it was.
    EXPECT_EQ(read.presets[0].zones[2].start, 1100u);
    EXPECT_EQ(read.presets[0].zones[2].end, 1400u);
}

INSTANTIATE_TEST_SUITE_P(SoundFont, Streams, ::testing::ValuesIn(streamCases()), [](const auto& paramInfo) { return paramInfo.param.name; });

// A stream's zones get the reports a plain sample's get, once placed.
TEST(SoundFontStreams, PlacedZonesAreReportedAsPlainOnes) {
    TestBank bank = mixedBank();
    // The loop's end moves to 900 + 5000 = 5900, past the 5000 frames of the stream supplied
    // below.
    bank.instruments[0].zones[1] = playsSample(1, {amount(g::sampleModes, 1), amount(g::loopEndOffset, 5000)});
    SoundFontBank read = readGood(bank);
    // Before placing, the length of the stream is unknown, so the loop cannot yet be called
    // unplayable. The report has to come from placeStreams.
    EXPECT_FALSE(reported(read, SoundFontIssue::loopDropped));
    const std::vector<StreamLook> looks = {{"Ogg Vorbis", 5000, 44100, 1, ""}, {"Ogg Vorbis", 5000, 44100, 1, ""}, {}};
    placeStreams(read, looks);
    EXPECT_TRUE(reported(read, SoundFontIssue::loopDropped));
    EXPECT_EQ(read.presets[0].zones[1].sampleMode, SampleMode::noLoop);
}

// Writers that leave out the pad byte after an odd-sized chunk: the next chunk is found where it
// begins, at every level; one that writes the pad is read as always.
struct OddCase {
    std::string name;
    // Whether the builder writes the pad byte that RIFF puts after an odd-sized chunk, which the
    // chunk's own size does not count.
    bool pad;
    std::string infoText;     // INFO's ICMT: odd-sized when its length is odd
    std::uint32_t smplBytes;  // odd: smpl, and sdta with it, are odd-sized
};
// "odd" has 3 characters and "even" has 4, so each text is an example of its own name. The cases
// leave out a pad in the sample data, in the INFO list, and in both.
const OddCase kOddCases[] = {
    {"PaddedAsTheFormatHasIt", true, "odd", 3001},
    {"SmplAndItsListWithoutPad", false, "even", 3001},
    {"InfoTextWithoutPad", false, "odd", 3000},
    {"EveryLevelWithoutPad", false, "odd", 3001},
};
void PrintTo(const OddCase& c, std::ostream* out) { *out << c.name; }
class OddChunks : public ::testing::TestWithParam<OddCase> {};

TEST_P(OddChunks, AreReadAsTheirWriterMeant) {
    TestBank bank = mixedBank();
    bank.pad = GetParam().pad;
    bank.infoText = GetParam().infoText;
    bank.smpl.assign(GetParam().smplBytes, 0);
    const BuiltBank built = buildBank(bank);
    // The number of odd chunks, and so of pad bytes that can be left out. With both odd, 1 + 1
    // bytes are missing and the file has an even size again; with one, it is odd. This checks the
    // builder, so that a case without pads really lacks them.
    const std::uint64_t padded = (GetParam().smplBytes % 2) + (GetParam().infoText.size() % 2);
    EXPECT_EQ(built.bytes.size() % 2, GetParam().pad ? 0u : padded % 2);
    const SoundFontRead result = read(built);
    ASSERT_TRUE(result.bank) << result.failure;
    EXPECT_EQ(result.bank->name, "Test bank");
    EXPECT_EQ(result.bank->points.offset, built.body.at("smpl"));
    // The length is the size as written, 3001 when odd, and not rounded to a whole number of
    // points or to the pad.
    EXPECT_EQ(result.bank->points.length, GetParam().smplBytes);
    ASSERT_EQ(result.bank->samples.size(), 3u);
    // The names come from pdta, which lies behind both odd chunks. If a missing pad were not
    // noticed, the reader would begin one byte late here and find neither list nor records.
    EXPECT_EQ(result.bank->samples[2].name, "Plain");
    EXPECT_EQ(result.bank->presets.at(0).name, "Mixed");
}

INSTANTIATE_TEST_SUITE_P(SoundFont, OddChunks, ::testing::ValuesIn(kOddCases), [](const auto& paramInfo) { return paramInfo.param.name; });

// The version is read before the rest: a bank of a version not read is refused as such even when
// what follows its INFO list is damaged.
TEST(SoundFontBanks, TheVersionIsReadBeforeTheRest) {
    TestBank bank = oneZone({}, {});
    bank.major = 4;
    BuiltBank built = buildBank(bank);
    // A chunk's size field lies 4 bytes before its body, and its name 8 bytes before.
    built.put32(built.body.at("LIST sdta") - 4, 0x7FFFFFF0);  // runs past the file
    // The bank has two faults, and the message must name the version. A reader that walked through
    // the lists first would complain about the size of sdta.
    EXPECT_EQ(read(built).failure, "SoundFont version 4.1 cannot be read: only version 2 and 3 banks can");
}

// ---- refusals -----------------------------------------------------------------------------

struct Damage {
    // One way to spoil a good bank and the message that must follow. `damage` changes the bytes in
    // place; `message` gets the bank afterwards, so a changed file size is visible to it. None of
    // the damages touches `body`, so its offsets still describe the layout as built.
    std::string name;
    std::function<void(BuiltBank&)> damage;
    std::function<std::string(const BuiltBank&)> message;
};

// Offsets inside the built bank: a chunk's body, its header, a record's field.
std::uint64_t at(const BuiltBank& b, const std::string& chunk, std::uint64_t record = 0, std::uint64_t recordSize = 0, std::uint64_t field = 0) {
    // Records and fields count from 0: record 1 of phdr with field 24 lies at body + 1 * 38 + 24 =
    // body + 62. With the defaults it is the body itself.
    return b.body.at(chunk) + record * recordSize + field;
}
// The header is 4 bytes of name and 4 of size, so `header(...)` is where the name begins and
// `header(...) + 4` is the size field. Failures about a whole chunk name this offset.
std::uint64_t header(const BuiltBank& b, const std::string& chunk) { return b.body.at(chunk) - 8; }
// The part that damage messages share: the chunk, the place in the file and then what is wrong
// there.
std::string damaged(const std::string& chunk, std::uint64_t offset, const std::string& what) {
    return "Damaged SoundFont bank: " + chunk + " at byte " + std::to_string(offset) + ": " + what;
}

// Record sizes: phdr 38, pbag 4, pgen 4, inst 22, shdr 46. Fields: phdr bag at 24, bag generator
// at 0 and modulator at 2, generator amount at 2, inst bag at 20, shdr end at 24.
std::vector<Damage> damages() {
    // All entries start from oneZone, whose phdr, pbag, inst, ibag and shdr hold one record and
    // then the terminal one. Record 1 is therefore the terminal record, and pmod and imod have
    // nothing but theirs. Each entry should break one rule alone, since the reader names the first
    // fault it meets. "Cut" leaves 11 bytes, one fewer than the RIFF name, size and form type
    // take.
    return {
        {"NotRiff", [](BuiltBank& b) { b.bytes[0] = 'X'; },
         [](const BuiltBank&) { return std::string("Not a SoundFont bank: the file does not begin with a RIFF sfbk header"); }},
        {"NotSfbk", [](BuiltBank& b) { b.bytes[8] = 'W'; },
         [](const BuiltBank&) { return std::string("Not a SoundFont bank: the file does not begin with a RIFF sfbk header"); }},
        {"RiffPastFile", [](BuiltBank& b) { b.bytes.erase(b.bytes.end() - 10, b.bytes.end()); },
         [](const BuiltBank& b) {
             // The size field still holds the value from before the cut: today's size plus the 10
             // bytes removed, minus the 8 of the RIFF header, which the field does not count.
             return damaged("RIFF", 0, "its size, " + std::to_string(b.bytes.size() + 10 - 8) + " bytes, runs past the end of the file at byte " +
                                           std::to_string(b.bytes.size()));
         }},
        {"ChunkPastItsList", [](BuiltBank& b) { b.put32(header(b, "pgen") + 4, 4000); },
         [](const BuiltBank& b) {
             // pdta ends where the file ends, so the file's size is also the end of the list that
             // the message gives.
             return damaged("pgen", header(b, "pgen"), "its size, 4000 bytes, runs past the end of LIST pdta at byte " + std::to_string(b.bytes.size()));
         }},
        {"NoVersion", [](BuiltBank& b) { b.bytes[header(b, "ifil")] = 'X'; },
         [](const BuiltBank& b) { return damaged("LIST INFO", b.body.at("LIST INFO") - 8, "it holds no ifil"); }},
        {"VersionOne", [](BuiltBank& b) { b.put16(at(b, "ifil"), 1); },
         [](const BuiltBank&) { return std::string("SoundFont version 1.1 cannot be read: only version 2 and 3 banks can"); }},
        {"NoSamplePoints", [](BuiltBank& b) { b.bytes[header(b, "smpl")] = 'X'; },
         [](const BuiltBank& b) { return damaged("LIST sdta", b.body.at("LIST sdta") - 8, "it holds no smpl"); }},
        {"NoPresetList", [](BuiltBank& b) { b.bytes[b.body.at("LIST pdta")] = 'X'; },
         [](const BuiltBank&) { return damaged("RIFF", 0, "it holds no LIST pdta"); }},
        {"RecordChunkOutOfOrder", [](BuiltBank& b) { b.bytes[header(b, "imod")] = 'x'; },
         [](const BuiltBank& b) { return damaged("xmod", header(b, "imod"), "found where imod belongs"); }},
        {"PresetDataEndsEarly",
         [](BuiltBank& b) {
             // The list ends before shdr; the bytes of shdr are then outside every chunk.
             const std::uint64_t list = b.body.at("LIST pdta") - 4;
             // `list` is the position of the size field, and the list's body begins 4 bytes after
             // it. The new size runs from there to the header of shdr, so the list ends cleanly
             // after the chunk before it.
             b.put32(list, static_cast<std::uint32_t>(header(b, "shdr") - list - 4));
         },
         [](const BuiltBank& b) { return damaged("LIST pdta", b.body.at("LIST pdta") - 8, "it ends before its shdr chunk"); }},
        {"RecordSizeNotWhole", [](BuiltBank& b) { b.put32(header(b, "pgen") + 4, 6); },
         [](const BuiltBank& b) { return damaged("pgen", header(b, "pgen"), "its size, 6 bytes, is no whole number of 4-byte records"); }},
        {"NoTerminalRecord", [](BuiltBank& b) { b.put32(header(b, "pmod") + 4, 0); },
         [](const BuiltBank& b) { return damaged("pmod", header(b, "pmod"), "it holds no records, not even the terminal one"); }},
        {"TooManyRecords",
         [](BuiltBank& b) {
             // 65537 sample records, zeros, end the file; the chunk and the lists hold them.
             const std::uint32_t size = 65537 * 46;
             // shdr is the last chunk, so making the file longer makes it longer. 16-bit indices
             // reach 0..65535, which is 65536 records, and 65537 is the first number too many.
             b.bytes.resize(b.body.at("shdr") + size, 0);
             // The sizes of the chunk, the list and the RIFF must all grow together. If one were
             // left behind, the reader would report a size that runs past its enclosure and not
             // the number of records.
             b.put32(header(b, "shdr") + 4, size);
             b.put32(b.body.at("LIST pdta") - 4, static_cast<std::uint32_t>(b.bytes.size() - b.body.at("LIST pdta")));
             b.put32(4, static_cast<std::uint32_t>(b.bytes.size() - 8));
         },
         [](const BuiltBank& b) { return damaged("shdr", header(b, "shdr"), "it holds 65537 records, more than the 65536 that 16-bit indices reach"); }},
        {"BagIndexGoesBack",
         [](BuiltBank& b) {
             // The two records first give generators 0 and 1 and now 1 and 0. Both values stay
             // within pgen, whose terminal record is number 1, so the falling order is the one
             // thing wrong.
             b.put16(at(b, "pbag", 0, 4, 0), 1);
             b.put16(at(b, "pbag", 1, 4, 0), 0);
         },
         [](const BuiltBank& b) { return damaged("pbag", at(b, "pbag", 1, 4, 0), "record 1 gives generator 0, below the 1 of the record before"); }},
        {"PresetBagPastTerminal", [](BuiltBank& b) { b.put16(at(b, "phdr", 1, 38, 24), 2); },
         [](const BuiltBank& b) { return damaged("phdr", at(b, "phdr", 1, 38, 24), "record 1 gives bag 2, past the terminal record of pbag (1)"); }},
        {"InstrumentBagPastTerminal", [](BuiltBank& b) { b.put16(at(b, "inst", 1, 22, 20), 7); },
         [](const BuiltBank& b) { return damaged("inst", at(b, "inst", 1, 22, 20), "record 1 gives bag 7, past the terminal record of ibag (1)"); }},
        {"ModulatorIndexPastTerminal", [](BuiltBank& b) { b.put16(at(b, "ibag", 1, 4, 2), 1); },
         [](const BuiltBank& b) { return damaged("ibag", at(b, "ibag", 1, 4, 2), "record 1 gives modulator 1, past the terminal record of imod (0)"); }},
        {"InstrumentPastTerminal", [](BuiltBank& b) { b.put16(at(b, "pgen", 0, 4, 2), 1); },
         [](const BuiltBank& b) { return damaged("pgen", at(b, "pgen", 0, 4, 2), "record 0 names instrument 1, but inst holds 1 before its terminal record"); }},
        {"SamplePastTerminal", [](BuiltBank& b) { b.put16(at(b, "igen", 0, 4, 2), 1); },
         [](const BuiltBank& b) { return damaged("igen", at(b, "igen", 0, 4, 2), "record 0 names sample 1, but shdr holds 1 before its terminal record"); }},
        {"SampleEndPastPoints", [](BuiltBank& b) { b.put32(at(b, "shdr", 0, 46, 24), 1001); },
         [](const BuiltBank& b) {
             // 1001 is one past the 1000 points. The offset given is that of the end field, not of
             // the record, so the wrong value can be found in the file directly.
             return damaged("shdr", at(b, "shdr", 0, 46, 24), "sample 0 (Piano C4) ends at point 1001, past the 1000 points of smpl");
         }},
        // A compressed sample's start and end are bytes of smpl (2000 of them).
        {"StreamEndPastSmpl",
         [](BuiltBank& b) {
             // Setting the type first makes the reader take start and end as bytes. The limit is
             // then the 2000 bytes of smpl, and the message speaks of bytes, not points.
             b.put16(at(b, "shdr", 0, 46, 44), kMono | kCompressed);
             b.put32(at(b, "shdr", 0, 46, 24), 2001);
         },
         [](const BuiltBank& b) {
             return damaged("shdr", at(b, "shdr", 0, 46, 24), "sample 0 (Piano C4) is compressed and ends at byte 2001, past the 2000 bytes of smpl");
         }},
        {"StreamEndBeforeStart",
         [](BuiltBank& b) {
             b.put16(at(b, "shdr", 0, 46, 44), kMono | kCompressed);
             // The sample starts at 100, so 99 is the closest end that lies before it. The same
             // value without the compressed bit follows in the next case, with a message in
             // points.
             b.put32(at(b, "shdr", 0, 46, 24), 99);
         },
         [](const BuiltBank& b) {
             return damaged("shdr", at(b, "shdr", 0, 46, 24), "sample 0 (Piano C4) is compressed and ends at byte 99, before its start at 100");
         }},
        {"SampleEndBeforeStart", [](BuiltBank& b) { b.put32(at(b, "shdr", 0, 46, 24), 99); },
         [](const BuiltBank& b) { return damaged("shdr", at(b, "shdr", 0, 46, 24), "sample 0 (Piano C4) ends at point 99, before its start at 100"); }},
        {"Cut", [](BuiltBank& b) { b.bytes.erase(b.bytes.begin() + 11, b.bytes.end()); },
         [](const BuiltBank&) { return std::string("Not a SoundFont bank: the file does not begin with a RIFF sfbk header"); }},
    };
}

void PrintTo(const Damage& c, std::ostream* out) { *out << c.name; }

class Refusals : public ::testing::TestWithParam<Damage> {};

TEST_P(Refusals, NameTheChunkAndTheOffset) {
    // Each case builds its own bank, so no damage carries over into another.
    BuiltBank built = buildBank(oneZone({}, {}));
    GetParam().damage(built);
    const SoundFontRead result = read(built);
    EXPECT_FALSE(result.bank);
    // The message is worked out after the damage, since some texts depend on the size of the
    // damaged file.
    EXPECT_EQ(result.failure, GetParam().message(built));
}

INSTANTIATE_TEST_SUITE_P(SoundFont, Refusals, ::testing::ValuesIn(damages()), [](const auto& paramInfo) { return paramInfo.param.name; });

// 256 preset zones over one instrument of 512 zones make 2^17 pairs, the most a bank may ask for;
// one instrument zone more is refused before any pair is resolved.
TEST(SoundFontBanks, PairsOfZonesAreBounded) {
    TestBank bank = oneZone({}, {});
    // The zones have no ranges, so every pair of them meets and gives a zone: 256 * 512 = 131072
    // pairs become as many zones.
    bank.presets[0].zones.assign(256, playsInstrument(0));
    bank.instruments[0].zones.assign(512, playsSample(0));
    const SoundFontBank most = readGood(bank);
    ASSERT_EQ(most.presets.size(), 1u);
    EXPECT_EQ(most.presets[0].zones.size(), 131'072u);

    // One more instrument zone is reached from all 256 preset zones, so the count rises by 256 to
    // 256 * 513 = 131328.
    bank.instruments[0].zones.push_back(playsSample(0));
    const SoundFontRead refused = read(buildBank(bank));
    EXPECT_FALSE(refused.bank);
    EXPECT_EQ(refused.failure, "The bank's presets play up to 131328 instrument zones together, more than the 131072 this program reads");
}

TEST(SoundFontFiles, ABankFileReadsAsInMemory) {
    TempDir dir;
    TestBank bank = oneZone({}, {amount(g::sampleModes, 1)});
    // The loop of 220 - 200 = 20 points is below 32 and gives the one report expected at the end,
    // which shows that reports come through from a file too.
    bank.samples[0].loopEnd = 220;
    const BuiltBank built = buildBank(bank);
    writeBytes(dir / "bank.sf2", built.bytes);
    const SoundFontRead fromFile = readSoundFontFile(dir / "bank.sf2");
    ASSERT_TRUE(fromFile.bank) << fromFile.failure;
    EXPECT_EQ(fromFile.bank->points.offset, built.body.at("smpl"));
    ASSERT_EQ(fromFile.bank->presets.size(), 1u);
    ASSERT_EQ(fromFile.bank->presets[0].zones.size(), 1u);
    EXPECT_EQ(fromFile.bank->presets[0].zones[0].loopEnd, 220u);
    ASSERT_EQ(fromFile.bank->reports.size(), 1u);

    // A damaged file is refused with its name before the damage.
    BuiltBank cut = built;
    // Two bytes fewer at the end, while the RIFF size field keeps its old value of the full size
    // minus 8; the message therefore gives both the old size and the new end of the file.
    cut.bytes.erase(cut.bytes.end() - 2, cut.bytes.end());
    writeBytes(dir / "cut.sf2", cut.bytes);
    const SoundFontRead refused = readSoundFontFile(dir / "cut.sf2");
    EXPECT_FALSE(refused.bank);
    // Reading from a file puts the path before the message that the same bytes would give in
    // memory.
    EXPECT_EQ(refused.failure, fromFsPath(dir / "cut.sf2") + ": Damaged SoundFont bank: RIFF at byte 0: its size, " +
                                   std::to_string(built.bytes.size() - 8) + " bytes, runs past the end of the file at byte " +
                                   std::to_string(cut.bytes.size()));
}

TEST(SoundFontFiles, AMissingFileIsNamedWithTheReason) {
    // The directory is missing too, so the file cannot exist by chance. The reason after the colon
    // is the system's text for that error, as POSIX systems word it.
    const SoundFontRead result = readSoundFontFile("/nonexistent/bank.sf2");
    EXPECT_FALSE(result.bank);
    EXPECT_EQ(result.failure, "Cannot read /nonexistent/bank.sf2: No such file or directory");
}

}  // namespace
}  // namespace tembrola
