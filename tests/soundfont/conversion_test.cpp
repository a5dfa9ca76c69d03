// The SoundFont conversion on banks built in the test. Expected numbers come from the format's
// rules (the pitch formula, end points that are the first after, the sampler chunk's layout), worked
// out here by hand.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "files/file_error.h"
#include "files/path_text.h"
#include "programfile/program_file.h"
#include "programfile/program_file_reader.h"
#include "soundfont/soundfont_conversion.h"
#include "tests/soundfont/bank_builder.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_dir.h"

namespace tembrola {
namespace {

using namespace testing;
namespace gen = sf2::gen;

// ---- pure rules ----

TEST(SoundFontPresets, Patterns) {
    SoundFontPreset piano{"Grand Piano", 0, 1, {}};
    SoundFontPreset drums{"Standard", 128, 0, {}};
    // Each row gives the pattern, then whether it matches the piano and the drums. An empty
    // pattern matches both, letters match without regard to case, * stands for a run of characters
    // and ? for one. A pattern has to cover the whole name, so Grand alone misses Grand Piano. A
    // pair of numbers needs both to agree: 128:1 shares one number with each preset and matches
    // neither.
    const std::tuple<std::string, bool, bool> cases[] = {
        {"", true, true}, {"grand*", true, false}, {"*PIANO", true, false}, {"Gr?nd Piano", true, false}, {"Grand", false, false},
        {"0:1", true, false}, {"128:0", false, true}, {"128:1", false, false}, {"*", true, true}, {"St*d", false, true},
    };
    for (const auto& [pattern, matchesPiano, matchesDrums] : cases) {
        EXPECT_EQ(presetMatches(pattern, piano), matchesPiano) << pattern;
        EXPECT_EQ(presetMatches(pattern, drums), matchesDrums) << pattern;
    }
}

// ---- banks ----

TestSample sample(std::string name, std::uint32_t start, std::uint32_t end, std::uint32_t loopStart = 0, std::uint32_t loopEnd = 0) {
    // The fields left out keep their defaults: original pitch 60, no correction, mono, 44100 Hz.
    // Loop points of 0 and 0 span no points.
    return TestSample{std::move(name), start, end, loopStart, loopEnd};
}

// One preset over one instrument, its zones given; samples at 100-point steps with guard points.
TestBank bankOf(std::vector<TestZone> instrumentZones, std::vector<TestSample> samples, std::vector<TestGenerator> presetGenerators = {}) {
    TestBank bank;
    bank.points = 4000;
    // The instrument index closes a preset zone in the format, so it is added after the caller's
    // ranges and tunings.
    presetGenerators.push_back(amount(gen::instrument, 0));
    // Program 1 of bank 0, which is why reports and file names of these banks say 000-001.
    bank.presets = {{"Piano", 1, 0, {{presetGenerators}}}};
    bank.instruments = {{"Piano", std::move(instrumentZones)}};
    bank.samples = std::move(samples);
    return bank;
}

SoundFontBank readBank(const BuiltBank& built) {
    MemoryBankSource source(built.bytes);
    SoundFontRead read = readSoundFont(source);
    // A function that returns a value cannot use ASSERT, so a failed read is recorded here with
    // its reason and the caller goes on with an empty bank.
    EXPECT_TRUE(read.bank) << read.failure;
    return read.bank ? *read.bank : SoundFontBank{};
}

SoundFontBankPlan planOf(const TestBank& bank, SoundFontOptions options = {}) {
    // Runs the real reader over the built bytes, so the plan rests on what the reader makes of
    // them and not on the test's tables.
    return planSoundFontBank(readBank(buildBank(bank)), "out", options);
}

struct Keygroup {
    unsigned low, high;
    std::string sample;
    bool operator==(const Keygroup&) const = default;
};
// Decodes the program image with the program reader, so the checks cover the encoded bytes. Names
// come back at the sampler's full width, filled with blanks, which is why the expected strings
// below have 12 characters.
std::vector<Keygroup> keygroupsOf(const PlannedProgram& program) {
    const ProgramFileReadResult read = readProgramFile(program.image);
    std::vector<Keygroup> keygroups;
    for (const KeygroupBlock& block : read.contents.keygroups) {
        std::string name;
        for (std::size_t i = 0; i < kSamplerNameLength; ++i) name += decodeSamplerChar(parameterAt(block, keygroup_byte::zone1SampleName + i));
        keygroups.push_back({parameterAt(block, keygroup_byte::keyLow), parameterAt(block, keygroup_byte::keyHigh), name});
    }
    return keygroups;
}
std::string programNameOf(const PlannedProgram& program) {
    const ProgramFileReadResult read = readProgramFile(program.image);
    std::string name;
    for (std::size_t i = 0; i < kSamplerNameLength; ++i) name += decodeSamplerChar(parameterAt(read.contents.program, program_byte::programName + i));
    return name;
}

bool reported(const SoundFontBankPlan& plan, const std::string& part) {
    return std::any_of(plan.reports.begin(), plan.reports.end(), [&part](const ReportLine& line) { return line.text.find(part) != std::string::npos; });
}

TEST(SoundFontPlan, TuningOfBothLevelsAndGlobalZones) {
    // Instrument: a global zone with coarse +1, a local zone with fine -20; the preset's zone adds
    // fine -10; the sample's correction +5: T = 100 - 20 - 10 + 5 = 75, u = 59.25.
    TestBank bank = bankOf({{{amount(gen::coarseTune, 1)}}, {{amount(gen::fineTune, -20), amount(gen::sampleId, 0)}}}, {sample("Tone", 100, 300)},
                           {amount(gen::fineTune, -10)});
    bank.samples[0].pitchCorrection = 5;
    const SoundFontBankPlan plan = planOf(bank);
    ASSERT_EQ(plan.waves.size(), 1u);
    EXPECT_EQ(plan.waves[0].description.unityNote, 59);
    EXPECT_EQ(plan.waves[0].description.pitchFraction, 0x40000000u);
    EXPECT_FALSE(reported(plan, "semitone"));  // the wave's pitch fraction carries the quarter semitone

    // An overriding root key replaces the original pitch: 72 with T = 0 gives 72, not 60 + 72.
    const SoundFontBankPlan overriding = planOf(bankOf({{{amount(gen::overridingRootKey, 72), amount(gen::sampleId, 0)}}}, {sample("Tone", 100, 300)}));
    EXPECT_EQ(overriding.waves.at(0).description.unityNote, 72);
    EXPECT_EQ(overriding.waves.at(0).description.pitchFraction, 0u);
    // An original pitch of 255 stands for 60.
    TestBank unpitched = bankOf({{{amount(gen::sampleId, 0)}}}, {sample("Tone", 100, 300)});
    unpitched.samples[0].originalPitch = 255;
    EXPECT_EQ(planOf(unpitched).waves.at(0).description.unityNote, 60);
}

TEST(SoundFontPlan, KeyRangesNarrowedClampedAndDropped) {
    TestBank bank = bankOf({{{range(gen::keyRange, 0, 20), amount(gen::sampleId, 0)}},
                            {{range(gen::keyRange, 10, 45), amount(gen::sampleId, 1)}},
                            {{range(gen::keyRange, 46, 127), amount(gen::sampleId, 2)}}},
                           {sample("Low", 100, 300), sample("Mid", 400, 600), sample("High", 700, 900)}, {range(gen::keyRange, 0, 100)});
    const SoundFontBankPlan plan = planOf(bank);
    ASSERT_EQ(plan.programs.size(), 1u);
    // The preset's 0..100 narrows 46..127 to 46..100; 10..45 is cut to 24..45; 0..20 cannot sound.
    EXPECT_EQ(keygroupsOf(plan.programs[0].planned()), (std::vector<Keygroup>{{24, 45, "MID         "}, {46, 100, "HIGH        "}}));
    EXPECT_EQ(plan.waves.size(), 2u);
    EXPECT_TRUE(reported(plan, "Preset 000-001 Piano: 1 zone lies wholly outside keys 24..120"));
    EXPECT_TRUE(reported(plan, "Preset 000-001 Piano: 1 key range is cut to keys 24..120"));
}

TEST(SoundFontPlan, LoopAfterOffsets) {
    // Sample 100..300, loop 150..250 (first points after). Start +20, loop start +10, loop end -10:
    // the wave plays 120..300, 180 frames, and loops 160..239 inside, frames 40..119.
    const SoundFontBankPlan plan = planOf(bankOf({{{amount(gen::startOffset, 20), amount(gen::loopStartOffset, 10), amount(gen::loopEndOffset, -10),
                                                     amount(gen::sampleModes, 1), amount(gen::sampleId, 0)}}},
                                                   {sample("Loop", 100, 300, 150, 250)}));
    ASSERT_EQ(plan.waves.size(), 1u);
    const PlannedWave& wave = plan.waves[0];
    EXPECT_EQ(wave.frames, 180u);
    ASSERT_TRUE(wave.description.loop);
    EXPECT_EQ(*wave.description.loop, (WaveLoop{40, 119}));
    // Without a looping sample mode the same sample has no loop record.
    EXPECT_FALSE(planOf(bankOf({{{amount(gen::sampleId, 0)}}}, {sample("Loop", 100, 300, 150, 250)})).waves.at(0).description.loop);
    // Loop while held: written as a loop, and reported.
    const SoundFontBankPlan held = planOf(bankOf({{{amount(gen::sampleModes, 3), amount(gen::sampleId, 0)}}}, {sample("Loop", 100, 300, 150, 250)}));
    // Without offsets the wave starts at point 100, so 150 becomes frame 50 and the last point
    // inside, 249, becomes 149.
    EXPECT_EQ(held.waves.at(0).description.loop, (WaveLoop{50, 149}));
    EXPECT_TRUE(reported(held, "loops while the key is held"));
}

TEST(SoundFontPlan, WavesSharedAcrossPresetsAndNamesUnique) {
    TestBank bank;
    bank.points = 2000;
    bank.samples = {sample("Grand piano C4 long", 100, 300), sample("grand piano c4 longer", 400, 600), sample("CON", 700, 900)};
    bank.instruments = {{"A", {{{amount(gen::sampleId, 0)}}, {{amount(gen::sampleId, 2)}}}},
                        {"B", {{{amount(gen::coarseTune, 12), amount(gen::sampleId, 0)}}, {{range(gen::keyRange, 0, 59), amount(gen::sampleId, 1)}}}}};
    bank.presets = {{"Piano", 0, 0, {{{amount(gen::instrument, 0)}}}},
                    {"piano", 1, 0, {{{amount(gen::instrument, 0)}}}},
                    {"Bright/Piano?", 2, 0, {{{amount(gen::instrument, 1)}}}}};
    const SoundFontBankPlan plan = planOf(bank);
    // Sample 0 as presets 0 and 1 play it is one wave; an octave up it is another; sample 1 a third.
    ASSERT_EQ(plan.waves.size(), 4u);
    std::vector<std::string> names;
    for (const PlannedWave& wave : plan.waves) names.push_back(wave.sampleName);
    EXPECT_EQ(names, (std::vector<std::string>{"GRAND PIANO ", "CON         ", "GRAND PIAN 2", "GRAND PIAN 3"}));
    EXPECT_EQ(toFsPath(plan.waves[1].path).filename(), "CON_.wav");
    EXPECT_EQ(toFsPath(plan.waves[2].path).filename(), "GRAND PIAN 2.wav");
    ASSERT_EQ(plan.programs.size(), 3u);
    EXPECT_EQ(toFsPath(plan.programs[0].path).filename(), "000-000 Piano.s3p");
    EXPECT_EQ(toFsPath(plan.programs[1].path).filename(), "000-001 piano.s3p");
    EXPECT_EQ(toFsPath(plan.programs[2].path).filename(), "000-002 Bright_Piano_.s3p");
    EXPECT_EQ(programNameOf(plan.programs[0].planned()), "PIANO       ");
    EXPECT_EQ(programNameOf(plan.programs[1].planned()), "PIANO 2     ");
    EXPECT_EQ(keygroupsOf(plan.programs[1].planned()), keygroupsOf(plan.programs[0].planned()));
}

TEST(SoundFontPlan, VelocityLayers) {
    const TestBank bank = bankOf({{{range(gen::velocityRange, 0, 63), amount(gen::sampleId, 0)}}, {{range(gen::velocityRange, 64, 127), amount(gen::sampleId, 1)}}},
                                 {sample("Soft", 100, 300), sample("Loud", 400, 600)});
    const SoundFontBankPlan loud = planOf(bank);
    ASSERT_EQ(loud.waves.size(), 1u);
    EXPECT_EQ(loud.waves[0].sampleName, "LOUD        ");
    // The plan's own words offer no option: the desktop has none, the batch tool names its own.
    EXPECT_TRUE(reported(loud, "Preset 000-001 Piano: the velocity layers that do not hold velocity 100 are left out: 1-63"));
    EXPECT_FALSE(reported(loud, "--velocity"));
    SoundFontOptions soft;
    soft.velocity = 30;
    const SoundFontBankPlan quiet = planOf(bank, soft);
    ASSERT_EQ(quiet.waves.size(), 1u);
    EXPECT_EQ(quiet.waves[0].sampleName, "SOFT        ");
    EXPECT_TRUE(reported(quiet, "64-127"));
}

TEST(SoundFontPlan, AllLayers) {
    // Zones over velocities 0..63 and 64..127, and one over all of them: two layers, cut at 64.
    // A third zone over 0..127 alone would make no third layer: every piece sounds it with others.
    const TestBank bank = bankOf({{{range(gen::velocityRange, 0, 63), amount(gen::sampleId, 0)}},
                                  {{range(gen::velocityRange, 64, 127), amount(gen::sampleId, 1)}},
                                  {{range(gen::keyRange, 90, 100), amount(gen::sampleId, 2)}}},
                                 {sample("Soft", 100, 300), sample("Loud", 400, 600), sample("Top", 700, 900)});
    SoundFontOptions options;
    options.allLayers = true;
    const SoundFontBankPlan plan = planOf(bank, options);
    ASSERT_EQ(plan.programs.size(), 2u);
    EXPECT_EQ(toFsPath(plan.programs[0].path).filename(), "000-001 Piano v001-063.s3p");
    EXPECT_EQ(toFsPath(plan.programs[1].path).filename(), "000-001 Piano v064-127.s3p");
    EXPECT_EQ(plan.programs[0].velocities, (VelocityRanges{{1, 63}}));
    EXPECT_EQ(programNameOf(plan.programs[0].planned()), "PIANO      0");
    EXPECT_EQ(programNameOf(plan.programs[1].planned()), "PIANO      1");
    EXPECT_EQ(keygroupsOf(plan.programs[0].planned()), (std::vector<Keygroup>{{24, 120, "SOFT        "}, {90, 100, "TOP         "}}));
    EXPECT_EQ(keygroupsOf(plan.programs[1].planned()), (std::vector<Keygroup>{{24, 120, "LOUD        "}, {90, 100, "TOP         "}}));
    EXPECT_EQ(plan.waves.size(), 3u);  // TOP once for both layers
    EXPECT_FALSE(reported(plan, "velocity layers"));

    // A preset of one layer keeps its plain name.
    const SoundFontBankPlan single = planOf(bankOf({{{amount(gen::sampleId, 0)}}}, {sample("Tone", 100, 300)}), options);
    ASSERT_EQ(single.programs.size(), 1u);
    EXPECT_EQ(toFsPath(single.programs[0].path).filename(), "000-001 Piano.s3p");
}

// Two layers of one sample that differ only in what a program cannot carry are one program, and
// the report says so; another sample, or the same one at another pitch, is a layer of its own.
TEST(SoundFontPlan, LayersAPlayerCannotTellApartAreOneProgram) {
    struct Case {
        const char* what;
        std::vector<TestGenerator> loud;  // the loud zone's generators, beside its velocities and sample
        std::uint16_t loudSample;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {"a filter", {amount(gen::filterCutoff, 8000)}, 0, {"000-001 Piano.s3p"}},
        {"a level", {amount(gen::attenuation, 60)}, 0, {"000-001 Piano.s3p"}},
        {"an envelope and a send", {amount(gen::volEnvRelease, 1200), amount(gen::reverbSend, 200)}, 0, {"000-001 Piano.s3p"}},
        {"another sample", {}, 1, {"000-001 Piano v001-063.s3p", "000-001 Piano v064-127.s3p"}},
        {"another pitch", {amount(gen::coarseTune, 2)}, 0, {"000-001 Piano v001-063.s3p", "000-001 Piano v064-127.s3p"}},
    };
    for (const Case& c : cases) {
        std::vector<TestGenerator> loud{range(gen::velocityRange, 64, 127)};
        loud.insert(loud.end(), c.loud.begin(), c.loud.end());
        loud.push_back(amount(gen::sampleId, static_cast<std::int16_t>(c.loudSample)));
        const TestBank bank = bankOf({{{range(gen::velocityRange, 0, 63), amount(gen::sampleId, 0)}}, {loud}},
                                     {sample("Tone", 100, 300), sample("Other", 400, 600)});
        SoundFontOptions options;
        options.allLayers = true;
        const SoundFontBankPlan plan = planOf(bank, options);
        std::vector<std::string> files;
        for (const InstrumentProgramPlan& program : plan.programs) files.push_back(fromFsPath(toFsPath(program.path).filename()));
        EXPECT_EQ(files, c.files) << c.what;
        const bool one = c.files.size() == 1;
        EXPECT_EQ(reported(plan, "Preset 000-001 Piano: the velocity layers 1-63, 64-127 play the same samples on the same keys"), one) << c.what;
        EXPECT_EQ(plan.waves.size(), one ? 1u : 2u) << c.what;
    }
}

// Presets stored out of their numbers' order become programs in that order, so that of two that
// the sampler would show alike the lower number keeps the plain name.
TEST(SoundFontPlan, ProgramsInPresetOrder) {
    TestBank bank = bankOf({{{amount(gen::sampleId, 0)}}}, {sample("Tone", 100, 300)});
    bank.presets = {{"Synth Pad", 9, 0, {{{amount(gen::instrument, 0)}}}}, {"Synth Pad", 3, 0, {{{amount(gen::instrument, 0)}}}},
                    {"Synth Pad", 4, 1, {{{amount(gen::instrument, 0)}}}}};
    const SoundFontBankPlan plan = planOf(bank);
    ASSERT_EQ(plan.programs.size(), 3u);
    std::vector<std::string> files, names;
    for (const InstrumentProgramPlan& program : plan.programs) {
        files.push_back(fromFsPath(toFsPath(program.path).filename()));
        names.push_back(programNameOf(program.planned()));
    }
    EXPECT_EQ(files, (std::vector<std::string>{"000-003 Synth Pad.s3p", "000-009 Synth Pad.s3p", "001-004 Synth Pad.s3p"}));
    EXPECT_EQ(names, (std::vector<std::string>{"SYNTH PAD   ", "SYNTH PAD 2 ", "SYNTH PAD 3 "}));
}

TEST(SoundFontPlan, AtMost99Keygroups) {
    TestBank bank;
    bank.points = 30000;
    std::vector<TestZone> zones;
    for (std::uint32_t s = 0; s < 100; ++s) {
        bank.samples.push_back(sample("S" + std::to_string(s), 100 + 200 * s, 200 + 200 * s));
        zones.push_back({{amount(gen::sampleId, static_cast<std::int16_t>(s))}});
    }
    bank.instruments = {{"Many", zones}, {"One", {{{amount(gen::sampleId, 0)}}}}};
    bank.presets = {{"Big", 0, 0, {{{amount(gen::instrument, 0)}}}}, {"Small", 1, 0, {{{amount(gen::instrument, 1)}}}}};
    const SoundFontBankPlan plan = planOf(bank);
    ASSERT_EQ(plan.programs.size(), 1u);
    EXPECT_EQ(toFsPath(plan.programs[0].path).filename(), "000-001 Small.s3p");
    EXPECT_EQ(plan.waves.size(), 1u);  // the refused preset adds none
    EXPECT_TRUE(reported(plan, "Preset Big is not converted: it needs 100 keygroups, and a program holds at most 99"));
}

// A zone of several keys whose scale tuning is not 100 plays as the bank does on each key: a
// keygroup per key, its wave's unity pitch u = k - (k - 60) x S / 100 (root 60, no tuning).
TEST(SoundFontPlan, KeytrackedZonesPlayAsTheBankOnEveryKey) {
    constexpr std::uint32_t kHalf = 0x80000000;
    const SoundFontBankPlan plan = planOf(bankOf({{{range(gen::keyRange, 58, 62), amount(gen::scaleTuning, 50), amount(gen::sampleId, 0)}}},
                                                 {sample("Tom", 100, 300)}));
    ASSERT_EQ(plan.programs.size(), 1u);
    const InstrumentProgramPlan& program = plan.programs[0];
    const std::vector<Keygroup> keygroups = keygroupsOf(program.planned());
    const struct {
        unsigned key;
        std::uint8_t note;
        std::uint32_t fraction;
    } expected[] = {{58, 59, 0}, {59, 59, kHalf}, {60, 60, 0}, {61, 60, kHalf}, {62, 61, 0}};
    ASSERT_EQ(keygroups.size(), std::size(expected));
    ASSERT_EQ(plan.waves.size(), std::size(expected));  // one pitch per key: a wave each, all of the one sample
    for (std::size_t k = 0; k < std::size(expected); ++k) {
        SCOPED_TRACE(expected[k].key);
        EXPECT_EQ(keygroups[k].low, expected[k].key);
        EXPECT_EQ(keygroups[k].high, expected[k].key);
        const PlannedWave& wave = plan.waves.at(program.keygroupWaves.at(k));
        EXPECT_EQ(keygroups[k].sample, wave.sampleName);
        EXPECT_EQ(wave.description.unityNote, expected[k].note);
        EXPECT_EQ(wave.description.pitchFraction, expected[k].fraction);
        EXPECT_EQ(wave.samples, std::vector<std::size_t>{0});
        EXPECT_EQ(program.planned().rootKeys.at(k), expected[k].note);
    }
    EXPECT_FALSE(reported(plan, "scale tuning"));

    // A stereo pair without tracking (0) keeps its two halves together on each key: 60 and 61 at
    // their own key.
    TestBank pair = bankOf({{{range(gen::keyRange, 60, 61), amount(gen::scaleTuning, 0), amount(gen::sampleId, 0)}},
                            {{range(gen::keyRange, 60, 61), amount(gen::scaleTuning, 0), amount(gen::sampleId, 1)}}},
                           {sample("Gong(L)", 100, 300), sample("Gong(R)", 400, 600)});
    pair.samples[0].type = sf2::kLeftSample, pair.samples[0].link = 1;
    pair.samples[1].type = sf2::kRightSample, pair.samples[1].link = 0;
    const SoundFontBankPlan paired = planOf(pair);
    ASSERT_EQ(paired.waves.size(), 2u);
    for (std::size_t w = 0; w < 2; ++w) {
        EXPECT_EQ(paired.waves[w].samples, (std::vector<std::size_t>{0, 1}));
        EXPECT_EQ(paired.waves[w].description.unityNote, 60 + w);
    }
    EXPECT_EQ(keygroupsOf(paired.programs.at(0).planned()).size(), 2u);

    // 97 keys (24..120) and three more zones pass 99: the zone stays one keygroup at its root, reported.
    std::vector<TestZone> zones{{{amount(gen::scaleTuning, 50), amount(gen::sampleId, 0)}}};
    std::vector<TestSample> samples{sample("Tom", 100, 300)};
    for (std::int16_t s = 1; s <= 3; ++s) {
        zones.push_back({{range(gen::keyRange, 60, 60), amount(gen::sampleId, s)}});
        samples.push_back(sample("Hit" + std::to_string(s), 100 + 300 * static_cast<std::uint32_t>(s), 300 + 300 * static_cast<std::uint32_t>(s)));
    }
    const SoundFontBankPlan full = planOf(bankOf(zones, samples));
    EXPECT_EQ(keygroupsOf(full.programs.at(0).planned()).size(), 4u);
    EXPECT_TRUE(reported(full, "Preset 000-001 Piano: its scale tuning of 50 cents per key is not carried on every key"));
}

// Left and right halves: samples 0 and 1 of 200 points each.
TestBank stereoBank(std::uint16_t leftLink, std::uint16_t rightLink, std::uint32_t rightEnd = 600) {
    // Pan counts in tenths of a percent, so -500 and 500 are hard left and hard right.
    TestBank bank = bankOf({{{amount(gen::pan, -500), amount(gen::sampleId, 0)}}, {{amount(gen::pan, 500), amount(gen::sampleId, 1)}}},
                           {sample("Pad(L)", 100, 300), sample("Pad(R)", 400, rightEnd)});
    // A link is the index of the partner's sample header. With rightEnd 650 the right half has 250
    // points against the left's 200.
    bank.samples[0].type = sf2::kLeftSample, bank.samples[0].link = leftLink;
    bank.samples[1].type = sf2::kRightSample, bank.samples[1].link = rightLink;
    return bank;
}

TEST(SoundFontPlan, StereoPairs) {
    const SoundFontBankPlan linked = planOf(stereoBank(1, 0));
    ASSERT_EQ(linked.waves.size(), 1u);
    EXPECT_TRUE(linked.waves[0].mixed);
    EXPECT_EQ(linked.waves[0].description.channels, 1);
    EXPECT_EQ(linked.waves[0].rightOffset, linked.waves[0].offset + 2 * 300);
    EXPECT_EQ(keygroupsOf(linked.programs.at(0).planned()).size(), 1u);
    EXPECT_TRUE(reported(linked, "1 stereo pair is mixed"));
    EXPECT_FALSE(reported(linked, "found by their zones"));
    EXPECT_FALSE(reported(linked, "pan"));

    SoundFontOptions stereo;
    stereo.stereo = true;
    const SoundFontBankPlan two = planOf(stereoBank(1, 0), stereo);
    ASSERT_EQ(two.waves.size(), 1u);
    EXPECT_FALSE(two.waves[0].mixed);
    EXPECT_EQ(two.waves[0].description.channels, 2);

    // Both halves linked to sample 0, as Debian's FluidR3 banks have them: found by the zones, a
    // pair that plays as the bank means, nothing to report but the mix.
    const SoundFontBankPlan broken = planOf(stereoBank(0, 0));
    EXPECT_EQ(broken.waves.size(), 1u);
    EXPECT_EQ(reportTexts(broken.reports), (std::vector<std::string>{"Preset 000-001 Piano: 2 key ranges are cut to keys 24..120",
                                                                     "Preset 000-001 Piano: 1 stereo pair is mixed to one channel, (left + right) / 2 (--stereo keeps both)"}));

    // Halves of different lengths stay two waves, two keygroups.
    const SoundFontBankPlan differ = planOf(stereoBank(1, 0, 650));
    EXPECT_EQ(differ.waves.size(), 2u);
    EXPECT_EQ(keygroupsOf(differ.programs.at(0).planned()).size(), 2u);
    EXPECT_TRUE(reported(differ, "stereo halves differ, so they stay two mono waves with a keygroup each: Pad(L) / Pad(R)"));
    EXPECT_TRUE(reported(differ, "its pan is not carried"));

    // The same differing halves laid on two key ranges are named once.
    TestBank twice = bankOf({{{range(gen::keyRange, 24, 60), amount(gen::sampleId, 0)}}, {{range(gen::keyRange, 24, 60), amount(gen::sampleId, 1)}},
                             {{range(gen::keyRange, 61, 100), amount(gen::sampleId, 0)}}, {{range(gen::keyRange, 61, 100), amount(gen::sampleId, 1)}}},
                            {sample("Pad(L)", 100, 300), sample("Pad(R)", 400, 650)});
    twice.samples[0].type = sf2::kLeftSample, twice.samples[0].link = 1;
    twice.samples[1].type = sf2::kRightSample, twice.samples[1].link = 0;
    const SoundFontBankPlan plan = planOf(twice);
    const std::vector<std::string> reports = reportTexts(plan.reports);
    const auto line = std::find_if(reports.begin(), reports.end(), [](const std::string& l) { return l.find("halves differ") != std::string::npos; });
    ASSERT_NE(line, reports.end());
    EXPECT_TRUE(line->ends_with("each: Pad(L) / Pad(R)")) << *line;
}

TEST(SoundFontPlan, SampleLaidTwiceIsOneKeygroup) {
    const SoundFontBankPlan plan = planOf(bankOf({{{amount(gen::pan, -500), amount(gen::sampleId, 0)}}, {{amount(gen::pan, 500), amount(gen::sampleId, 0)}}},
                                                 {sample("Mono", 100, 300)}));
    EXPECT_EQ(keygroupsOf(plan.programs.at(0).planned()).size(), 1u);
    EXPECT_TRUE(reported(plan, "Preset 000-001 Piano: its pan is not carried"));
}

TEST(SoundFontPlan, UncarriedGeneratorsOneLinePerKind) {
    const SoundFontBankPlan plan = planOf(bankOf({{{amount(gen::volEnvAttack, -1200), amount(gen::filterCutoff, 8000), amount(gen::sampleId, 0)}},
                                                  {{amount(gen::volEnvRelease, 100), amount(gen::attenuation, 60), amount(gen::exclusiveClass, 1),
                                                    amount(gen::reverbSend, 200), amount(gen::sampleId, 0)}}},
                                                 {sample("Tone", 100, 300)}));
    const std::vector<std::string> expected = {
        "Preset 000-001 Piano: its envelopes are not carried",
        "Preset 000-001 Piano: its filter is not carried",
        "Preset 000-001 Piano: its attenuation is not carried",
        "Preset 000-001 Piano: its choke groups are not carried: a note no longer stops the others of its group, as a closed hi-hat stops the open one",
        "Preset 000-001 Piano: its chorus and reverb sends are not carried",
    };
    const std::vector<std::string> reports = reportTexts(plan.reports);
    for (const std::string& line : expected) {
        EXPECT_EQ(std::count(reports.begin(), reports.end(), line), 1) << line;
    }
}

// What changes nothing is not reported: a generator at the value that leaves the sound as it is
// (a cutoff at the top, a send of 0), or scale tuning that the waves' pitches carry on every key
// (a keygroup of one key, or one per key). The same kinds away from those values are.
TEST(SoundFontPlan, WhatChangesNothingIsNotReported) {
    struct Case {
        std::vector<TestGenerator> generators;  // of the one zone, on its sample
        std::string line;                       // the kind's line, after "Preset 000-001 Piano: "
        bool reportedLine;
    };
    const std::string filter = "its filter is not carried", sends = "its chorus and reverb sends are not carried",
                      scale = "its scale tuning of 50 cents per key is not carried";
    const Case cases[] = {
        {{amount(gen::filterCutoff, 13500)}, filter, false},
        {{amount(gen::filterCutoff, 13600)}, filter, false},
        {{amount(gen::filterCutoff, 13499)}, filter, true},
        {{amount(gen::filterQ, 0)}, filter, false},
        {{amount(gen::filterQ, 30)}, filter, true},
        {{amount(gen::reverbSend, 0), amount(gen::chorusSend, 0)}, sends, false},
        {{amount(gen::chorusSend, 10)}, sends, true},
        {{range(gen::keyRange, 60, 60), amount(gen::scaleTuning, 50)}, scale, false},
        {{range(gen::keyRange, 60, 61), amount(gen::scaleTuning, 50)}, scale, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line + (c.reportedLine ? " reported" : " not reported"));
        std::vector<TestGenerator> generators = c.generators;
        generators.push_back(amount(gen::sampleId, 0));
        const SoundFontBankPlan plan = planOf(bankOf({{generators}}, {sample("Tone", 100, 300)}));
        EXPECT_EQ(reported(plan, "Preset 000-001 Piano: " + c.line), c.reportedLine);
    }
}

// ---- writing ----

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    // The cast of the top byte makes the whole result unsigned. at throws on a chunk that is too
    // short, which ends the test as a failure.
    return b.at(at) | b.at(at + 1) << 8 | b.at(at + 2) << 16 | std::uint32_t(b.at(at + 3)) << 24;
}
// The chunks of a RIFF WAVE file by id: RIFF (12 bytes), then id, size, body, padded to even.
std::map<std::string, std::vector<std::uint8_t>> chunksOf(const std::vector<std::uint8_t>& file) {
    std::map<std::string, std::vector<std::uint8_t>> chunks;
    // A step is the 8 bytes of header, the body and a pad byte after an odd body: a size of 36
    // moves on by 44, one of 37 by 46.
    for (std::size_t at = 12; at + 8 <= file.size(); at += 8 + le32(file, at + 4) + (le32(file, at + 4) & 1)) {
        chunks[std::string(file.begin() + at, file.begin() + at + 4)] = {file.begin() + at + 8, file.begin() + at + 8 + le32(file, at + 4)};
    }
    return chunks;
}

// Points 0..3999 of smpl: each point's value is its index times 7, minus 10000.
BuiltBank withPoints(const TestBank& bank) {
    BuiltBank built = buildBank(bank);
    // Runs from -10000 at point 0 to 7 * 3999 - 10000 = 17993, inside 16 bits, so no two points
    // are alike and a shift by one point shows. The subtraction is unsigned and wraps for small i;
    // the cast to 16 bits brings the negative value back.
    for (std::uint32_t i = 0; i < bank.points; ++i) built.put16(built.body["smpl"] + 2 * i, static_cast<std::uint16_t>(static_cast<std::int16_t>(7 * i - 10000)));
    return built;
}
std::int16_t pointAt(std::uint32_t i) { return static_cast<std::int16_t>(7 * i - 10000); }

TEST(SoundFontConversion, WritesWavesAndProgramsBesideTheBank) {
    TempDir dir;
    TestBank bank = bankOf({{{range(gen::keyRange, 0, 59), amount(gen::coarseTune, 1), amount(gen::fineTune, -30), amount(gen::startOffset, 20),
                              amount(gen::loopStartOffset, 10), amount(gen::loopEndOffset, -10), amount(gen::sampleModes, 1), amount(gen::sampleId, 0)}},
                            {{range(gen::keyRange, 60, 127), amount(gen::sampleId, 1)}},
                            {{range(gen::keyRange, 60, 127), amount(gen::sampleId, 2)}}},
                           {sample("Loop", 100, 300, 150, 250), sample("Pad(L)", 1000, 1100), sample("Pad(R)", 2000, 2100)});
    bank.samples[0].pitchCorrection = 5;
    bank.samples[1].type = sf2::kLeftSample, bank.samples[1].link = 2;
    bank.samples[2].type = sf2::kRightSample, bank.samples[2].link = 1;
    const std::string bankPath = fromFsPath(dir / "Test.sf2");
    writeBytes(dir / "Test.sf2", withPoints(bank).bytes);

    RecordingUi ui;
    std::vector<std::string> written;
    const std::vector<std::string> banks{bankPath};
    ASSERT_EQ(convertInstruments<SoundFontFormat>(ui, banks, {}, [&written](const std::string& path) { written.push_back(path); }), 0u);
    EXPECT_EQ(listFolder(dir / "Test"), (std::vector<std::string>{".tembrola-written", "000-001 Piano.s3p", "LOOP.wav", "PAD L.wav", "REPORT.txt"}));
    EXPECT_EQ(written, (std::vector<std::string>{fromFsPath(dir / "Test" / "LOOP.wav"), fromFsPath(dir / "Test" / "PAD L.wav"),
                                                 fromFsPath(dir / "Test" / "000-001 Piano.s3p"), fromFsPath(dir / "Test" / "REPORT.txt")}));

    const auto loop = chunksOf(readBytes(dir / "Test" / "LOOP.wav"));
    // fmt: PCM (1), 1 channel, 44100 Hz, 16 bits.
    EXPECT_EQ(loop.at("fmt ")[0], 1);
    EXPECT_EQ(loop.at("fmt ")[2], 1);
    EXPECT_EQ(le32(loop.at("fmt "), 4), 44100u);
    // smpl: unity note at 12, pitch fraction at 16, loop count at 28; the loop record from 36:
    // id, type 0, start, end (the last frame inside), fraction, play count 0.
    const std::vector<std::uint8_t>& smpl = loop.at("smpl");
    ASSERT_EQ(smpl.size(), 60u);
    EXPECT_EQ(le32(smpl, 12), 59u);
    EXPECT_EQ(le32(smpl, 16), 0x40000000u);
    EXPECT_EQ(le32(smpl, 28), 1u);
    EXPECT_EQ(le32(smpl, 40), 0u);
    EXPECT_EQ(le32(smpl, 44), 40u);
    EXPECT_EQ(le32(smpl, 48), 119u);
    EXPECT_EQ(le32(smpl, 56), 0u);
    // data: the bank's points 120..299, byte for byte.
    const std::vector<std::uint8_t>& data = loop.at("data");
    ASSERT_EQ(data.size(), 2u * 180);
    for (std::uint32_t f = 0; f < 180; ++f) {
        ASSERT_EQ(static_cast<std::int16_t>(data[2 * f] | data[2 * f + 1] << 8), pointAt(120 + f)) << f;
    }

    // The pair, mixed: (l + r) >> 1, rounded down; no loop, so a 36-byte sampler chunk.
    const auto pad = chunksOf(readBytes(dir / "Test" / "PAD L.wav"));
    EXPECT_EQ(pad.at("smpl").size(), 36u);
    const std::vector<std::uint8_t>& mixed = pad.at("data");
    ASSERT_EQ(mixed.size(), 2u * 100);
    for (std::uint32_t f = 0; f < 100; ++f) {
        const int expected = (pointAt(1000 + f) + pointAt(2000 + f)) >> 1;
        ASSERT_EQ(static_cast<std::int16_t>(mixed[2 * f] | mixed[2 * f + 1] << 8), expected) << f;
    }
    // The summary, in one message; the line in the bank's report.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("stereo mixed to mono: 1 of 1 preset\n"), std::string::npos) << ui.messages[0];
    EXPECT_NE(readFileText(dir / "Test" / "REPORT.txt").find("\nPreset 000-001 Piano: 1 stereo pair is mixed"), std::string::npos);

    // With --stereo and -o: a two-channel wave, left then right in each frame, inside the folder given.
    RecordingUi stereoUi;
    SoundFontOptions stereo;
    stereo.stereo = true;
    stereo.outputFolder = fromFsPath(dir / "elsewhere");
    ASSERT_EQ(convertInstruments<SoundFontFormat>(stereoUi, banks, stereo), 0u);
    const auto both = chunksOf(readBytes(dir / "elsewhere" / "Test" / "PAD L.wav"));
    EXPECT_EQ(both.at("fmt ")[2], 2);
    const std::vector<std::uint8_t>& frames = both.at("data");
    ASSERT_EQ(frames.size(), 4u * 100);
    for (std::uint32_t f = 0; f < 100; ++f) {
        ASSERT_EQ(static_cast<std::int16_t>(frames[4 * f] | frames[4 * f + 1] << 8), pointAt(1000 + f)) << f;
        ASSERT_EQ(static_cast<std::int16_t>(frames[4 * f + 2] | frames[4 * f + 3] << 8), pointAt(2000 + f)) << f;
    }
}

TEST(SoundFontConversion, RefusedBanksWriteNothing) {
    TempDir dir;
    const TestBank good = bankOf({{{amount(gen::sampleId, 0)}}}, {sample("Tone", 100, 300)});
    writeBytes(dir / "Good.sf2", buildBank(good).bytes);
    // A damaged bank: the sample's end past smpl.
    BuiltBank damaged = buildBank(good);
    damaged.put32(damaged.body["shdr"] + 24, 5000);
    writeBytes(dir / "Damaged.sf2", damaged.bytes);

    const std::vector<std::string> banks{fromFsPath(dir / "Damaged.sf2"), fromFsPath(dir / "Good.sf2")};
    RecordingUi ui;
    EXPECT_EQ(convertInstruments<SoundFontFormat>(ui, banks, {}), 1u);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages[0], banks[0] + ": Damaged SoundFont bank: shdr at byte " + std::to_string(damaged.body["shdr"] + 24) +
                                  ": sample 0 (Tone) ends at point 5000, past the 4000 points of smpl");
    EXPECT_FALSE(std::filesystem::exists(dir / "Damaged"));
    EXPECT_TRUE(std::filesystem::exists(dir / "Good" / "TONE.wav"));

    // An input where a wave would go: the bank is refused before anything is written.
    std::filesystem::remove_all(dir / "Good");
    std::filesystem::create_directory(dir / "Good");
    const std::vector<std::string> withInput{fromFsPath(dir / "Good.sf2"), fromFsPath(dir / "Good" / "TONE.wav")};
    RecordingUi guardedUi;
    InstrumentConversion<SoundFontFormat> guarded(guardedUi, {}, withInput);
    EXPECT_FALSE(guarded.convert(0));
    ASSERT_EQ(guardedUi.messages.size(), 1u);
    EXPECT_NE(guardedUi.messages[0].find("it is one of the files this command reads"), std::string::npos) << guardedUi.messages[0];
    EXPECT_TRUE(listFolder(dir / "Good").empty());

    // Two banks of one name into one -o folder: the second is refused.
    std::filesystem::create_directory(dir / "b");
    writeBytes(dir / "b" / "Good.sf2", buildBank(good).bytes);
    SoundFontOptions together;
    together.outputFolder = fromFsPath(dir / "all");
    const std::vector<std::string> twins{fromFsPath(dir / "Good.sf2"), fromFsPath(dir / "b" / "Good.sf2")};
    RecordingUi twinUi;
    EXPECT_EQ(convertInstruments<SoundFontFormat>(twinUi, twins, together), 1u);
    ASSERT_EQ(twinUi.messages.size(), 2u);  // the refusal, then the first bank's summary
    EXPECT_NE(twinUi.messages[0].find("is already that of"), std::string::npos) << twinUi.messages[0];
}

TEST(SoundFontConversion, DryRunWritesNothing) {
    TempDir dir;
    writeBytes(dir / "Good.sf2", buildBank(bankOf({{{amount(gen::sampleId, 0)}}}, {sample("Tone", 100, 300)})).bytes);
    RecordingUi ui;
    std::vector<SoundFontBankPlan> plans;
    const std::vector<std::string> banks{fromFsPath(dir / "Good.sf2")};
    EXPECT_EQ(planInstruments<SoundFontFormat>(ui, banks, {}, [&plans](const SoundFontBankPlan& plan) { plans.push_back(plan); }), 0u);
    ASSERT_EQ(plans.size(), 1u);
    EXPECT_EQ(plans[0].waves.size(), 1u);
    EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"Good.sf2"}));
    // A folder where a wave goes: refused on the dry run as on the real one, before the program
    // or any other file of the bank is written.
    std::filesystem::create_directories(dir / "Good" / "TONE.wav");
    EXPECT_THROW(planInstruments<SoundFontFormat>(ui, banks, {}, [](const SoundFontBankPlan&) {}), FileError);
    EXPECT_THROW(convertInstruments<SoundFontFormat>(ui, banks, {}), FileError);
    EXPECT_EQ(listFolder(dir / "Good"), (std::vector<std::string>{"TONE.wav"}));
    std::filesystem::remove_all(dir / "Good");

    // A file where the bank's folder goes is refused on the dry run as on the real one.
    writeText(dir / "Good", "in the way");
    EXPECT_THROW(planInstruments<SoundFontFormat>(ui, banks, {}, [](const SoundFontBankPlan&) {}), FileError);
    EXPECT_THROW(convertInstruments<SoundFontFormat>(ui, banks, {}), FileError);
}

}  // namespace
}  // namespace tembrola
