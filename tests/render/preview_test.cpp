/*
 * Runs the preview from end to end on waves written into a temporary folder and programs built in
 * memory. planPreview picks the keys, finds a wave for each sample name, works out its speed and
 * collects reports; renderPreview turns that plan into interleaved float samples, and pcm16Bytes
 * turns those into 16-bit bytes. Most checks measure the sound itself, with channel,
 * measuredPeriod and soundingFrames, so they hold whichever way the frames are produced. The waves
 * have to be in the folder before the plan is made.
 */
#include "render/preview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/render/preview_fixture.h"

namespace tembrola {
namespace {

using testing::SamplerFields;
using testing::TempDir;
using testing::programContents;
using testing::sine;
using testing::waveOfSamples;
using testing::writeBytes;

// Looks for the text anywhere inside a report, so a test can name the part it cares about and
// other reports may stand beside it.
bool mentions(const std::vector<std::string>& reports, const std::string& text) {
    return std::any_of(reports.begin(), reports.end(), [&](const std::string& r) { return r.find(text) != std::string::npos; });
}

// Samples are interleaved, so a channel is every sound.channels-th sample from its own start. The
// channel number must be below sound.channels.
std::vector<float> channel(const PreviewSound& sound, std::size_t which) {
    std::vector<float> samples;
    for (std::size_t frame = 0; frame < sound.frames(); ++frame) samples.push_back(sound.samples[frame * sound.channels + which]);
    return samples;
}

// The period in frames from the first to the last rising zero crossing (crossings placed between
// frames by a straight line), measured over frames [from, to).
double measuredPeriod(const std::vector<float>& samples, std::size_t from, std::size_t to) {
    std::vector<double> crossings;
    // Each step looks at the frame before, hence the start at 1 at the earliest; to must not
    // exceed the number of samples.
    for (std::size_t i = std::max<std::size_t>(from, 1); i < to; ++i) {
        // From -0.2 to 0.6 the fraction is -0.2 / -0.8 = 0.25, a quarter frame after i - 1. The
        // condition in front guarantees two different values, so the divisor is never 0.
        if (samples[i - 1] < 0 && samples[i] >= 0) crossings.push_back(static_cast<double>(i - 1) + samples[i - 1] / (samples[i - 1] - samples[i]));
    }
    // A silent or constant signal has no period; the 0 then fails the comparison in the calling
    // test instead of dividing by zero.
    if (crossings.size() < 2) return 0;
    // n crossings enclose n - 1 periods. Averaging over all of them makes the small error at the
    // two ends count for little.
    return (crossings.back() - crossings.front()) / static_cast<double>(crossings.size() - 1);
}

// The frames from the start to the last one louder than half the amplitude.
std::size_t soundingFrames(const std::vector<float>& samples, float amplitude) {
    // The index runs one ahead of the frame it reads, so the unsigned counter stops at 0 without
    // wrapping, and i is already the number of frames.
    for (std::size_t i = samples.size(); i > 0; --i) {
        if (std::abs(samples[i - 1]) > amplitude / 2) return i;
    }
    return 0;
}

TEST(Preview, AKeyAtTheUnityNoteGivesTheWaveFramesThemselves) {
    TempDir dir;
    std::vector<std::int16_t> samples(1000);
    // The subtraction may wrap in the unsigned type, and the cast brings it back into range: frame
    // 1 becomes 7919 - 32768 = -24849. Neighbours lie far apart, so interpolating or shifting by
    // one frame would change the values.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>((i * 7919) % 65536 - 32768);  // no smooth signal to hide behind
    // Key 64 on a unity note of 64, at the preview's own rate, means a speed of exactly 1. The
    // keygroup starts at 60, so taking the low key for the unity note would show.
    writeBytes(dir / "TONE.wav", waveOfSamples(samples, SamplerFields{.unityNote = 64, .loop = {}}));
    const PreviewPlan plan = planPreview(programContents("PREVIEW", {{"TONE", 60, 70}}), dir.path(), std::vector<int>{64});
    const PreviewSound sound = renderPreview(plan);
    const std::vector<std::uint8_t> bytes = pcm16Bytes(sound);
    ASSERT_EQ(sound.channels, 1);
    ASSERT_EQ(sound.frames(), plan.noteFrames());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Puts the little-endian byte pair back together. Exact equality is asked for: the way
        // through float and back must not cost a single step.
        ASSERT_EQ(static_cast<std::int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8), samples[i]) << "frame " << i;
    }
    // Behind the wave's last frame the rest of the note must be true silence, not a held last
    // value.
    EXPECT_TRUE(std::all_of(sound.samples.begin() + static_cast<std::ptrdiff_t>(samples.size()), sound.samples.end(), [](float s) { return s == 0; }));
}

// A 441 Hz sine of 88 whole periods, played at keys and from rates: its length and its frequency
// follow the speed, each measured from the sound.
struct PitchCase {
    const char* what;
    int key;
    std::uint32_t unityNote, pitchFraction, rate;
    double speed;  // of the wave's frames in the preview's
};

// The speed is 2^(semitones / 12) times the wave's rate over 44100: seven semitones give 1.4983.
// The fraction counts in parts of 2^32 of a semitone, so 0x80000000 puts the unity pitch at 60.5;
// key 61 lies half a semitone above it, and 2^(0.5 / 12) is 1.0293.
constexpr PitchCase kPitchCases[] = {
    {"an octave up", 72, 60, 0, 44100, 2.0},
    {"an octave down", 48, 60, 0, 44100, 0.5},
    {"a fifth up", 67, 60, 0, 44100, 1.4983070768766815},
    {"at the unity note of a wave of half the rate", 60, 60, 0, 22050, 0.5},
    {"half a semitone below the unity pitch, from its fraction", 61, 60, 0x80000000u, 44100, 1.0293022366434921},
};

TEST(Preview, PitchAndLengthFollowTheKey) {
    constexpr std::size_t kPeriod = 100, kFrames = 88 * kPeriod;
    for (const PitchCase& c : kPitchCases) {
        TempDir dir;
        writeBytes(dir / "SINE.wav", waveOfSamples(sine(kFrames, kPeriod), SamplerFields{.unityNote = c.unityNote, .pitchFraction = c.pitchFraction, .loop = {}}, c.rate));
        // One second is 44100 frames, enough for the slowest case: 8800 frames at half speed take
        // 17600, so no note is cut off before its length is measured.
        const PreviewPlan plan = planPreview(programContents("PREVIEW", {{"SINE", 24, 120}}), dir.path(), std::vector<int>{c.key}, 1.0);
        ASSERT_EQ(plan.notes.size(), 1u);
        ASSERT_EQ(plan.notes[0].voices.size(), 1u);
        EXPECT_DOUBLE_EQ(plan.notes[0].voices[0].speed, c.speed) << c.what;
        const std::vector<float> out = channel(renderPreview(plan), 0);
        const double period = measuredPeriod(out, 0, out.size());
        EXPECT_NEAR(period, kPeriod / c.speed, 0.001 * kPeriod / c.speed) << c.what;
        // The sine's last twelfth of a period lies below half its amplitude, so the count ends a
        // little before kFrames / speed. Half a period of tolerance covers that and the
        // resampler's edge.
        EXPECT_NEAR(static_cast<double>(soundingFrames(out, 0.5f)), kFrames / c.speed, period / 2) << c.what;
    }
}

// A loop held for 3 s: its seam adds no step larger than the wave's own largest, and it still
// sounds at the end, both where the frames are copied and where they are resampled.
TEST(Preview, AHeldLoopPlaysWithoutAClickToTheEnd) {
    constexpr std::size_t kPeriod = 100;
    // The last loop frame is part of the loop, so 1037 to 1136 is 100 frames, exactly one period.
    // Starting 37 frames into the period keeps the seam away from a zero crossing, where a wrong
    // jump would be smaller.
    constexpr std::uint32_t kLoopStart = 1037, kLoopEnd = kLoopStart + kPeriod - 1;  // one whole period, mid-phase
    const std::vector<std::int16_t> samples = sine(1200, kPeriod);
    // The jump from the loop's last frame back to its first belongs to the wave's own steps, so it
    // is the starting value before the neighbouring frames are searched.
    double ownStep = std::abs(samples[kLoopStart] - samples[kLoopEnd]) / testing::kFullScale;
    for (std::size_t i = 1; i < samples.size(); ++i) ownStep = std::max(ownStep, std::abs(samples[i] - samples[i - 1]) / testing::kFullScale);
    // 44100 plays at speed 1, where frames can be copied; the other two rates give 0.5 and about
    // 1.088 and need resampling.
    for (const std::uint32_t rate : {44100u, 22050u, 48000u}) {
        TempDir dir;
        writeBytes(dir / "LOOP.wav", waveOfSamples(samples, SamplerFields{.unityNote = 60, .loop = std::pair{kLoopStart, kLoopEnd}}, rate));
        const PreviewPlan plan = planPreview(programContents("PREVIEW", {{"LOOP", 60, 60}}), dir.path(), std::vector<int>{60}, 3.0);
        const std::vector<float> out = channel(renderPreview(plan), 0);
        const std::size_t held = 3 * kPreviewRate;
        double largest = 0;
        for (std::size_t i = 1; i < held; ++i) largest = std::max<double>(largest, std::abs(out[i] - out[i - 1]));
        // At 48000 each output frame moves on by 1.088 wave frames, so its largest step may grow
        // by as much. The 5 percent on top is room for the resampler.
        EXPECT_LE(largest, ownStep * std::max(1.0, rate / 44100.0) * 1.05) << rate;
        double energy = 0;
        for (std::size_t i = held - 4410; i < held; ++i) energy += out[i] * out[i];
        // A sine of amplitude 0.5 has a root mean square of 0.354. Measured over the last tenth of
        // a second, a loop that stopped or faded early would fall short.
        EXPECT_NEAR(std::sqrt(energy / 4410), 0.5 / std::sqrt(2.0), 0.01) << rate;
        // Expected are 100, 200 and 91.875 frames. A loop one frame too long or too short would
        // move the average by far more than 0.01.
        EXPECT_NEAR(measuredPeriod(out, held - 44100, held), kPeriod * 44100.0 / rate, 0.01) << rate;
    }
}

// A loop whose frames the wave does not hold is named, and the wave plays once through.
TEST(Preview, ALoopOutsideTheWaveIsLeftOut) {
    // The wave has frames 0 to 99. The first loop ends one frame too late, the second runs
    // backwards, and the third starts behind the end.
    const std::pair<std::uint32_t, std::uint32_t> kLoops[] = {{10, 100}, {50, 20}, {100, 120}};
    for (const auto& loop : kLoops) {
        TempDir dir;
        writeBytes(dir / "SHORT.wav", waveOfSamples(std::vector<std::int16_t>(100, 1000), SamplerFields{.unityNote = 60, .loop = loop}));
        const PreviewPlan plan = planPreview(programContents("PREVIEW", {{"SHORT", 60, 60}}), dir.path(), std::vector<int>{60});
        EXPECT_TRUE(mentions(plan.reports, "SHORT.wav: its loop " + std::to_string(loop.first) + "-" + std::to_string(loop.second) +
                                               " lies outside its 100 frames: it plays without it"));
        const PreviewSound sound = renderPreview(plan);
        // Frame 99 sounds and frame 100 is silent, so the wave was played once in full and not
        // repeated.
        EXPECT_NE(sound.samples[99], 0.0f);
        EXPECT_EQ(sound.samples[100], 0.0f);
    }
}

TEST(Preview, AMissingWaveIsNamedAndItsNotesAreSilent) {
    TempDir dir;
    writeBytes(dir / "KICK.wav", waveOfSamples(sine(500, 50)));
    const PreviewPlan plan = planPreview(programContents("PREVIEW", {{"KICK", 36, 36}, {"SNARE", 37, 37}}), dir.path(), std::nullopt);
    ASSERT_EQ(plan.notes.size(), 2u);
    // The voice stays in the plan without a wave, so the note keeps its place and its time in the
    // phrase.
    EXPECT_FALSE(plan.notes[1].voices[0].wave.has_value());
    // The keygroup number in the report counts from 0: SNARE is the second keygroup and is called
    // 1.
    EXPECT_TRUE(mentions(plan.reports, "No wave in " + fromFsPath(dir.path()) + " has the sample name SNARE (keygroup 1 (SNARE))")) << plan.reports.size();
    const PreviewSound sound = renderPreview(plan);
    // The second note starts after noteFrames() frames, and from there on all must be zero.
    EXPECT_TRUE(std::all_of(sound.samples.begin() + static_cast<std::ptrdiff_t>(plan.noteFrames()), sound.samples.end(), [](float s) { return s == 0; }));
}

TEST(Preview, OfTwoFilesOfOneSampleNameTheFirstInNameOrderIsPlayed) {
    struct Case {
        const char* sampleName;
        const char* first;  // in name order; written second, so that the order of writing does not decide
        const char* second;
    };
    std::vector<Case> cases{{"KICKDRUM1234", "KICKDRUM1234A.wav", "KICKDRUM1234B.wav"}};  // the name is cut to 12 letters
#ifndef _WIN32
    // Name order here is byte order, where "I" comes before "i". The pair also shows that the
    // extension counts in either letter case.
    cases.push_back({"KICK", "KICK.WAV", "Kick.wav"});  // names apart only in case: not two files on Windows
#endif
    for (const Case& c : cases) {
        TempDir dir;
        // Each file has a level of its own, so the first sample played tells which one was chosen:
        // 1000, 2000 or 3000.
        writeBytes(dir / c.second, waveOfSamples(std::vector<std::int16_t>(100, 1000)));
        writeBytes(dir / c.first, waveOfSamples(std::vector<std::int16_t>(100, 2000)));
        writeBytes(dir / "kick.txt", waveOfSamples(std::vector<std::int16_t>(100, 3000)));  // no .wav: never a wave of the program
        const PreviewPlan plan = planPreview(programContents("PREVIEW", {{c.sampleName, 60, 60}}), dir.path(), std::nullopt);
        const std::string report = std::string("The sample name ") + c.sampleName + " is given by " + c.first + ", " + c.second + ": " + c.first + " is played";
        EXPECT_TRUE(mentions(plan.reports, report)) << report;
        EXPECT_FLOAT_EQ(renderPreview(plan).samples[0], 2000 / testing::kFullScale) << c.first;
    }
}

TEST(Preview, WavesWithoutSamplerChunkPlayFromC3AndAreToldOnce) {
    TempDir dir;
    writeBytes(dir / "PAD.wav", waveOfSamples(sine(8800, 100), std::nullopt));
    writeBytes(dir / "BASS.wav", waveOfSamples(sine(8800, 100), std::nullopt));
    // PAD is needed for all three keys and BASS for one, yet a single report names each file once.
    // Key 60 then plays at speed 1 and key 72, an octave higher, at 2.
    const PreviewPlan plan = planPreview(programContents("PREVIEW", {{"PAD", 24, 80}, {"BASS", 24, 24}}), dir.path(), std::vector<int>{60, 72, 24});
    EXPECT_EQ(plan.reports, std::vector<std::string>{"Without a sampler chunk, these waves play as if their unity note were 60 (C3): PAD.wav, BASS.wav"});
    EXPECT_EQ(plan.notes[0].voices[0].speed, 1.0);
    EXPECT_EQ(plan.notes[1].voices[0].speed, 2.0);
}

// Speeds beyond what the resampler takes (1/256 to 256) leave that key silent, with a report.
TEST(Preview, AKeyBeyondTheResamplersRangeIsRefused) {
    struct Case {
        int key;
        std::uint32_t unity, rate;
        bool playable;
    };
    // The limits themselves are allowed: 96 semitones are eight octaves, a factor of exactly 256
    // or 1/256. Going down those octaves with a wave at 8000 Hz slows it further and falls
    // outside, as does 127 semitones either way, a factor of about 1534.
    const Case kCases[] = {{127, 0, 44100, false}, {0, 127, 44100, false}, {120, 24, 44100, true}, {24, 120, 44100, true}, {24, 120, 8000, false}, {127, 24, 96000, false}};
    for (const Case& c : kCases) {
        TempDir dir;
        writeBytes(dir / "TONE.wav", waveOfSamples(sine(2000, 100), SamplerFields{.unityNote = c.unity, .loop = {}}, c.rate));
        const PreviewPlan plan = planPreview(programContents("PREVIEW", {{"TONE", 0, 127}}), dir.path(), std::vector<int>{c.key}, 0.1);
        EXPECT_EQ(plan.notes[0].voices[0].playable, c.playable) << c.key << " from " << c.unity;
        EXPECT_EQ(mentions(plan.reports, "beyond the resampler's 1/256 to 256"), !c.playable) << c.key;
        const PreviewSound sound = renderPreview(plan);
        // At speed 256 the 2000 frames pass in about 8, so the check asks for any sound at all and
        // measures nothing finer.
        EXPECT_EQ(std::any_of(sound.samples.begin(), sound.samples.end(), [](float s) { return s != 0; }), c.playable) << c.key;
    }
}

TEST(Preview, KeygroupsOnOneKeyAreMixedAndWhatPassesFullScaleIsCounted) {
    TempDir dir;
    writeBytes(dir / "LOW.wav", waveOfSamples(std::vector<std::int16_t>(10, 12000)));
    writeBytes(dir / "HIGH.wav", waveOfSamples(std::vector<std::int16_t>(10, 24000)));
    // Both keygroups cover key 60 and play the same wave, so their samples add up: 12000 + 12000 =
    // 24000, still below full scale.
    const PreviewPlan quiet = planPreview(programContents("PREVIEW", {{"LOW", 60, 60}, {"LOW", 50, 70}}), dir.path(), std::vector<int>{60});
    const PreviewSound mixed = renderPreview(quiet);
    EXPECT_FLOAT_EQ(mixed.samples[0], 24000 / testing::kFullScale);
    EXPECT_EQ(mixed.clipped, 0u);
    // 12000 + 24000 = 36000 passes the limit in each of the 10 frames, and each one is counted.
    const PreviewSound loud = renderPreview(planPreview(programContents("PREVIEW", {{"LOW", 60, 60}, {"HIGH", 60, 60}}), dir.path(), std::vector<int>{60}));
    EXPECT_EQ(loud.clipped, 10u);
    EXPECT_EQ(pcm16Bytes(loud)[0], 0xFF);
    EXPECT_EQ(pcm16Bytes(loud)[1], 0x7F);  // held at 32767
}

TEST(Preview, AStereoWaveMakesTheSoundStereoAndMonoWavesSoundOnBothSides) {
    TempDir dir;
    // The list alternates left and right, so these four samples are two stereo frames.
    writeBytes(dir / "WIDE.wav", waveOfSamples({1000, -1000, 2000, -2000}, SamplerFields{}, 44100, 2));
    writeBytes(dir / "MONO.wav", waveOfSamples({500, 600}, SamplerFields{.unityNote = 61, .loop = {}}));
    const PreviewSound sound = renderPreview(planPreview(programContents("PREVIEW", {{"WIDE", 60, 60}, {"MONO", 61, 61}}), dir.path(), std::vector<int>{60, 61}, 0.1));
    ASSERT_EQ(sound.channels, 2);
    EXPECT_FLOAT_EQ(sound.samples[1], -1000 / testing::kFullScale);
    // Two notes of equal length make the second start at half the frames. Times two channels, that
    // is the index of its left sample, with the right one next to it.
    const std::size_t second = sound.frames() / 2 * 2;
    EXPECT_FLOAT_EQ(sound.samples[second], 500 / testing::kFullScale);
    EXPECT_FLOAT_EQ(sound.samples[second + 1], 500 / testing::kFullScale);
}

// The default phrase: a kit's keys once each in key order; for a melodic program each keygroup's
// lowest, unity (where it lies inside) and highest key.
TEST(Preview, TheDefaultPhrase) {
    struct Case {
        const char* what;
        std::vector<testing::KeygroupEntry> keygroups;
        std::vector<int> keys;
    };
    // In the kit each keygroup has a single key; 36 appears twice but is played once, and 37 stays
    // although its wave is missing. In the melodic case 64 lies inside 48-71 and is added, but not
    // for 72-84. The reversed range adds no key, and a missing wave gives no unity note, which
    // leaves the two ends.
    const std::vector<Case> kCases = {
        {"a kit", {{"A", 38, 38}, {"A", 36, 36}, {"MISSING", 37, 37}, {"A", 36, 36}}, {36, 37, 38}},
        {"a melodic program", {{"A", 48, 71}, {"A", 72, 84}}, {48, 64, 71, 72, 84}},  // A's unity note is 64
        {"a range without its unity note, and one reversed", {{"A", 24, 40}, {"A", 50, 40}}, {24, 40}},
        {"a keygroup whose wave is missing", {{"MISSING", 30, 90}}, {30, 90}},
        {"no keygroups", {}, {}},
    };
    TempDir dir;
    writeBytes(dir / "A.wav", waveOfSamples({1, 2, 3}, SamplerFields{.unityNote = 64, .loop = {}}));
    for (const Case& c : kCases) {
        // The empty key list is what asks for the default phrase; a given list would be played as
        // it stands.
        const PreviewPlan plan = planPreview(programContents("PREVIEW", c.keygroups), dir.path(), std::nullopt);
        std::vector<int> keys;
        for (const PreviewNote& note : plan.notes) keys.push_back(note.key);
        EXPECT_EQ(keys, c.keys) << c.what;
    }
}

TEST(Preview, ReadsKeyLists) {
    struct Case {
        const char* text;
        std::optional<std::vector<int>> keys;
    };
    // Commas and blanks both separate, and repeated or leading ones are skipped. Keys keep the
    // order they were typed in, so 78 comes before 72. One unreadable entry refuses the whole
    // list, and so does a list without any key.
    const std::vector<Case> kCases = {
        {"C3", std::vector<int>{60}},         {"C3, F#4 72", std::vector<int>{60, 78, 72}}, {" 36,,37 ", std::vector<int>{36, 37}},
        {"C3 X9", std::nullopt},              {"", std::nullopt},                          {" , ", std::nullopt},
        {"128", std::nullopt},
    };
    for (const Case& c : kCases) {
        std::string whyNot;
        EXPECT_EQ(readKeyList(c.text, whyNot), c.keys) << c.text;
        // A reason must be there exactly when the list was refused. The string is new in each
        // round, so no earlier reason can slip through.
        EXPECT_EQ(whyNot.empty(), c.keys.has_value()) << c.text;
    }
}

}  // namespace
}  // namespace tembrola
