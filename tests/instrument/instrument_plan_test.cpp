// The rules by which zones of a sampled instrument become programs. Expected pitches come from
// the pitch formula worked out by hand, expected names from the naming rules.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "files/path_text.h"
#include "instrument/instrument_plan.h"
#include "programfile/shared_names.h"

namespace tembrola {
namespace {

// The fields fit one formula: take k, the key of the range nearest 60, and u = k - ((k - root) x
// scale + tuning) / 100. The first row gives 60 - (0 x 100 + 75) / 100 = 59.25.
struct PitchCase {
    std::uint8_t root;
    std::int32_t tuning, scale;
    NoteRange keys;
    // The whole note at or below u, the rest of the semitone upwards in units of 1 / 2^32, and a
    // flag that u lay outside 0..127 and the note was held at the nearest end. The rest is 0 when
    // held.
    UnityPitch expected;
};
// At scale 100 the key k cancels out and u = root - tuning / 100, so those rows do not depend on
// the range: 127 + 1 = 128 in the last one. The rows with scale 50 and 0 are the ones where the
// choice of k changes the result.
const PitchCase kPitches[] = {
    {60, 75, 100, {0, 127}, {59, 0x40000000, false}},   // coarse +1, fine -30, correction +5: u = 59.25
    {60, 0, 100, {0, 127}, {60, 0, false}},
    {60, -50, 100, {0, 127}, {60, 0x80000000, false}},  // half a semitone up: 60.5
    {60, 1, 100, {0, 127}, {59, 0xFD70A3D7, false}},    // 59.99 x 2^32 rounded: 4252017623.04
    {72, 1200, 100, {0, 127}, {60, 0, false}},          // an octave up plays at 60 what 72 held
    {60, 0, 50, {70, 80}, {65, 0, false}},              // k = 70: 70 - (10 x 50) / 100
    {60, 0, 0, {24, 30}, {30, 0, false}},               // k = 30 without key tracking: 30 - ((30 - 60) x 0 + 0) / 100
    {0, 100, 100, {0, 127}, {0, 0, true}},              // u = -1
    {127, -100, 100, {0, 127}, {127, 0, true}},         // u = 128
};

TEST(InstrumentPitch, UnityNoteAndFraction) {
    for (const PitchCase& c : kPitches) {
        // The root is widened to int for the message because a std::uint8_t would be streamed as a
        // character.
        EXPECT_EQ(unityPitch(c.root, c.tuning, c.scale, c.keys), c.expected) << int{c.root} << " " << c.tuning << " " << c.scale;
    }
}

TEST(InstrumentNames, FileSafe) {
    // Characters that a file name may not hold become underscores one for one, dots and spaces at
    // the end are dropped, and a name left empty becomes a single underscore. A reserved device
    // name is matched whatever its letter case, on the part before the first dot, and the
    // underscore goes there: LPT9.X.wav gives LPT9_.X.wav. Longer words such as CONSOLE stay as
    // they are.
    const std::pair<std::string, std::string> cases[] = {
        {"a<b>c:d\"e/f\\g|h?i*j", "a_b_c_d_e_f_g_h_i_j"}, {"Piano. .", "Piano"}, {"", "_"}, {"...", "_"},
        {"\x01tab\x7f", "_tab_"}, {"CON", "CON_"}, {"con.wav", "con_.wav"}, {"COM1", "COM1_"}, {"LPT9.X.wav", "LPT9_.X.wav"},
        {"COM0", "COM0"}, {"CONSOLE", "CONSOLE"}, {"NULL.wav", "NULL.wav"}, {"Grand Piano", "Grand Piano"},
    };
    for (const auto& [name, safe] : cases) EXPECT_EQ(fileSafeName(name), safe) << name;
}

// ---- the zones of one velocity ----

std::vector<std::string> linesOf(const ZoneFindings& findings, const LayerChoice& choice, ZoneWords words) {
    std::vector<std::string> lines;
    const auto add = [&lines](std::string_view, std::string_view line) { lines.emplace_back(line); };
    findings.kindLines(add);
    findings.countLines(choice, words, add);
    return lines;
}

TEST(InstrumentZones, ChosenForTheVelocityWithinTheProgramKeys) {
    const InstrumentZone zones[] = {
        {{36, 48}, {0, 127}, true, 60, 0},    // 0: played as it is
        {{36, 48}, {0, 63}, true, 60, 0},     // soft layer: left out at 100
        {{36, 48}, {0, 127}, false, 60, 0},   // plays no points
        {{0, 20}, {0, 127}, true, 60, 0},     // below key 24
        {{10, 127}, {100, 127}, true, 60, 0}, // 4: cut to 24..120
        {{60, 60}, {0, 127}, true, 60, 50},   // 5: 50 cents sharp: u = 59.5
        {{24, 24}, {0, 127}, true, 0, 100},   // 6: u = 24 - (24 x 100 + 100) / 100 = -1: held at 0
    };
    ZoneFindings findings;
    const std::vector<ChosenZone> chosen = zonesAt(zones, 100, findings);
    ASSERT_EQ(chosen.size(), 4u);
    const std::size_t indices[] = {0, 4, 5, 6};
    for (std::size_t i = 0; i < chosen.size(); ++i) EXPECT_EQ(chosen[i].zone, indices[i]);
    EXPECT_EQ(chosen[0].keys, (NoteRange{36, 48}));
    EXPECT_EQ(chosen[0].pitch, (UnityPitch{60, 0, false}));
    EXPECT_EQ(chosen[1].keys, (NoteRange{24, 120}));
    EXPECT_EQ(chosen[2].pitch, (UnityPitch{59, 0x80000000, false}));
    EXPECT_EQ(chosen[3].pitch, (UnityPitch{0, 0, true}));

    // A tuning between semitones is carried by the waves' pitch fraction: nothing to report.
    EXPECT_EQ(linesOf(findings, {100, false, {}}, {"region", "regions"}), (std::vector<std::string>{
        "1 region lies wholly outside keys 24..120 and is left out",
        "1 key range is cut to keys 24..120",
        "1 region plays no points and is left out",
        "1 wave plays at a pitch outside notes 0..127: its unity note is held at the nearest",
    }));
}

TEST(InstrumentLayers, VelocityAxisCutAtEveryBound) {
    struct Case {
        std::vector<NoteRange> velocities;
        std::vector<NoteRange> pieces;
    };
    const Case cases[] = {
        {{{0, 127}}, {{1, 127}}},  // velocity 0 is a note off
        {{{1, 63}, {64, 127}}, {{1, 63}, {64, 127}}},
        {{{0, 127}, {0, 63}}, {{1, 63}, {64, 127}}},
        {{{0, 63}, {100, 127}}, {{1, 63}, {64, 99}, {100, 127}}},
        {{{0, 40}, {20, 127}}, {{1, 19}, {20, 40}, {41, 127}}},
        {{{5, 5}}, {{1, 4}, {5, 5}, {6, 127}}},
    };
    for (const Case& c : cases) {
        std::vector<InstrumentZone> zones;
        for (NoteRange v : c.velocities) zones.push_back({{24, 120}, v, true, 60, 0});
        EXPECT_EQ(velocityPieces(zones), c.pieces) << c.velocities.size();
    }
}

// ---- layers ----

// A zone of a layer case: its keys, velocities and sound. Two zones of one sound on the same keys
// stand for zones that differ only in what a program cannot carry (a filter, a level).
struct LayerZone {
    NoteRange keys, velocities;
    std::size_t sound;
};

// The layers of zones laid as the formats lay them: each zone that sounds its own sound.
struct LaidLayers {
    std::vector<InstrumentProgramPlan> programs;
    ZoneFindings findings;
    std::vector<ReportLine> reports;
};
LaidLayers layLayers(const std::vector<LayerZone>& layerZones, const LayerChoice& choice) {
    std::vector<InstrumentZone> zones;
    for (const LayerZone& z : layerZones) zones.push_back({z.keys, z.velocities, true, 60, 0});
    LaidLayers result;
    std::vector<std::string> waveNames;
    const auto soundsAt = [&](std::uint8_t velocity, bool noted) {
        ZoneFindings unnoted;
        std::vector<LaidSound> sounds;
        for (const ChosenZone& chosen : zonesAt(zones, velocity, noted ? result.findings : unnoted)) {
            sounds.push_back({chosen.keys, ZoneSound{layerZones[chosen.zone].sound, 0, 100, std::nullopt, 60, 0, std::nullopt}, chosen.zone, chosen.zone});
        }
        return sounds;
    };
    const auto addWave = [&](const LaidSound& sound) { waveNames.push_back("Sound " + std::to_string(sound.sound.source)); };
    LaidPrograms laid;
    laid.lay({0, "Preset", "Pad"}, zones, choice, soundsAt, addWave, result.findings, result.reports);
    std::vector<NamedWave> waves;
    std::vector<std::string> shown;
    for (const WaveName& name : tembrola::waveNames(waveNames, "out")) shown.push_back(name.sampleName);
    for (const std::string& name : shown) waves.push_back({name, 60});
    result.programs = laid.programs("out", waves, [](std::size_t) { return ProgramTitle{"Pad", "Pad"}; });
    return result;
}

std::vector<std::string> fileNamesOf(const std::vector<InstrumentProgramPlan>& programs) {
    std::vector<std::string> names;
    for (const InstrumentProgramPlan& program : programs) names.push_back(fromFsPath(toFsPath(program.path).filename()));
    return names;
}

constexpr NoteRange kAllKeys{24, 120};

// With every layer: one program per distinct set of keygroups, its velocities in its file's name.
TEST(InstrumentLayers, OneProgramPerDistinctSetOfKeygroups) {
    struct Case {
        const char* what;
        std::vector<LayerZone> zones;
        std::vector<std::string> files;
        std::vector<std::vector<VelocityRanges>> alike;  // reported as one program
    };
    const Case cases[] = {
        {"two sounds", {{kAllKeys, {0, 63}, 0}, {kAllKeys, {64, 127}, 1}}, {"Pad v001-063.s3p", "Pad v064-127.s3p"}, {}},
        {"one sound, two filters", {{kAllKeys, {0, 63}, 0}, {kAllKeys, {64, 127}, 0}}, {"Pad.s3p"}, {{{{1, 63}}, {{64, 127}}}}},
        {"a sound laid twice over the loud half", {{kAllKeys, {0, 127}, 0}, {kAllKeys, {64, 127}, 0}}, {"Pad.s3p"}, {{{{1, 63}}, {{64, 127}}}}},
        {"the soft and loud layers alike, the middle apart",
         {{kAllKeys, {0, 40}, 0}, {kAllKeys, {41, 80}, 1}, {kAllKeys, {81, 127}, 0}},
         {"Pad v001-040+081-127.s3p", "Pad v041-080.s3p"},
         {{{{1, 40}}, {{81, 127}}}}},
        {"a gap of no sound", {{kAllKeys, {0, 63}, 0}, {kAllKeys, {100, 127}, 1}}, {"Pad v001-063.s3p", "Pad v100-127.s3p"}, {}},
        {"three levels of one sound, a fourth of another",
         {{kAllKeys, {0, 31}, 0}, {kAllKeys, {32, 63}, 0}, {kAllKeys, {64, 95}, 0}, {kAllKeys, {96, 127}, 1}},
         {"Pad v001-095.s3p", "Pad v096-127.s3p"},
         {{{{1, 31}}, {{32, 63}}, {{64, 95}}}}},
    };
    for (const Case& c : cases) {
        const LaidLayers laid = layLayers(c.zones, {kDefaultVelocity, true, {}});
        EXPECT_EQ(fileNamesOf(laid.programs), c.files) << c.what;
        EXPECT_EQ(laid.findings.layersAlike, c.alike) << c.what;
        EXPECT_TRUE(laid.findings.layersLeftOut.empty()) << c.what;
    }
}

// Zones a program cannot play (outside keys 24..120, or without points) do not cut the velocity axis.
TEST(InstrumentLayers, ZonesOutsideTheKeysCutNoLayer) {
    const std::vector<LayerZone> cases[] = {
        {{{36, 48}, {0, 127}, 0}, {{0, 20}, {0, 63}, 1}},
        {{{36, 48}, {0, 127}, 0}, {{121, 127}, {64, 127}, 1}, {{0, 23}, {10, 20}, 2}},
        {{{36, 48}, {0, 63}, 0}, {{36, 48}, {64, 127}, 0}, {{0, 10}, {64, 127}, 1}},  // alike, the zone outside aside
    };
    for (const std::vector<LayerZone>& zones : cases) {
        const LaidLayers laid = layLayers(zones, {kDefaultVelocity, true, {}});
        EXPECT_EQ(fileNamesOf(laid.programs), std::vector<std::string>{"Pad.s3p"}) << zones.size();
        ASSERT_EQ(laid.programs.size(), 1u);
        EXPECT_TRUE(laid.programs[0].velocities.empty());  // it stands for every velocity
        const LaidLayers one = layLayers(zones, {kDefaultVelocity, false, {}});
        EXPECT_TRUE(one.findings.layersLeftOut.empty()) << zones.size();
    }
}

// With one velocity: the layers left out, each with the velocity that takes it, the loudest
// among them; none for a layer that lays what the chosen one lays.
TEST(InstrumentLayers, HintsNameTheVelocityThatTakesEachLayer) {
    const VelocityOffer offer = [](unsigned velocity) { return "take " + std::to_string(velocity); };
    const std::vector<LayerZone> threeSounds{{kAllKeys, {0, 40}, 0}, {kAllKeys, {41, 80}, 1}, {kAllKeys, {81, 127}, 2}};
    const std::vector<LayerZone> outerAlike{{kAllKeys, {0, 40}, 0}, {kAllKeys, {41, 80}, 1}, {kAllKeys, {81, 127}, 0}};
    const std::vector<LayerZone> levels{{kAllKeys, {0, 63}, 0}, {kAllKeys, {64, 100}, 0}, {kAllKeys, {101, 127}, 0}};
    struct Case {
        const std::vector<LayerZone>* zones;
        std::uint8_t velocity;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {&threeSounds, 100, {"the velocity layers that do not hold velocity 100 are left out: 1-40 (take 1), 41-80 (take 41)"}},
        {&threeSounds, 1, {"the velocity layers that do not hold velocity 1 are left out: 41-80 (take 41), 81-127 (take 81)"}},
        {&threeSounds, 60, {"the velocity layers that do not hold velocity 60 are left out: 1-40 (take 1), 81-127 (take 81)"}},
        {&outerAlike, 100,
         {"the velocity layers that do not hold velocity 100 are left out: 41-80 (take 41)",
          "the velocity layers 1-40, 81-127 play the same samples on the same keys, what tells them apart (a filter, a level) not being carried: "
          "they are one program, for velocities 1-40+81-127"}},
        {&levels, 1,
         {"the velocity layers 1-63, 64-100, 101-127 play the same samples on the same keys, what tells them apart (a filter, a level) not being "
          "carried: they are one program, for velocities 1-127"}},
    };
    for (const Case& c : cases) {
        const LaidLayers laid = layLayers(*c.zones, {c.velocity, false, offer});
        ASSERT_EQ(laid.programs.size(), 1u);
        EXPECT_EQ(toFsPath(laid.programs[0].path).filename(), "Pad.s3p");  // one program: no velocities in its name
        EXPECT_EQ(linesOf(laid.findings, {c.velocity, false, offer}, kZoneWords), c.lines) << int{c.velocity};
    }
    // A client that offers no other velocity names the layers alone.
    const LaidLayers plain = layLayers(threeSounds, {100, false, {}});
    EXPECT_EQ(linesOf(plain.findings, {100, false, {}}, kZoneWords),
              std::vector<std::string>{"the velocity layers that do not hold velocity 100 are left out: 1-40, 41-80"});
    // A velocity no layer holds: nothing is made, and every layer is named.
    const std::vector<LayerZone> gap{{kAllKeys, {0, 40}, 0}, {kAllKeys, {100, 127}, 1}};
    const LaidLayers none = layLayers(gap, {60, false, offer});
    EXPECT_TRUE(none.programs.empty());
    EXPECT_EQ(reportTexts(none.reports), std::vector<std::string>{"Preset Pad is not converted: none of its zones sounds at velocity 60 on keys 24..120"});
    EXPECT_EQ(linesOf(none.findings, {60, false, offer}, kZoneWords),
              std::vector<std::string>{"the velocity layers that do not hold velocity 60 are left out: 1-40 (take 1), 100-127 (take 100)"});
}

// ---- keygroups and waves ----

ZoneSound soundOf(std::size_t source, std::uint8_t note = 60) { return ZoneSound{source, 0, 100, std::nullopt, note, 0, std::nullopt}; }

std::vector<std::size_t> newWaveTags(const LaidProgram& program) {
    std::vector<std::size_t> tags;
    for (const LaidSound& sound : program.newWaves) tags.push_back(sound.tag);
    return tags;
}

TEST(InstrumentKeygroups, SoundsLaidOnceAndWavesShared) {
    SoundWaves waves;
    const LaidSound first[] = {
        {{36, 40}, soundOf(0), 10}, {{36, 40}, soundOf(0), 11},  // laid twice on one range: one keygroup
        {{30, 35}, soundOf(1), 12}, {{41, 50}, soundOf(0), 13},
    };
    ZoneFindings findings;
    const LaidProgram a = layKeygroups(first, waves, findings);
    EXPECT_FALSE(a.tooMany);
    EXPECT_EQ(a.keygroupsNeeded, 3u);
    ASSERT_EQ(a.keygroups.size(), 3u);  // by their keys
    EXPECT_EQ(a.keygroups[0].keys, (NoteRange{30, 35}));
    EXPECT_EQ(a.keygroups[0].wave, 1u);
    EXPECT_EQ(a.keygroups[1].wave, 0u);
    EXPECT_EQ(a.keygroups[2].wave, 0u);
    EXPECT_EQ(newWaveTags(a), (std::vector<std::size_t>{10, 12}));

    // The same recording at another pitch, or with a loop, is another wave; the same sound is not.
    ZoneSound looped = soundOf(0);
    looped.loop.emplace(10, 90);
    const LaidSound second[] = {{{24, 30}, soundOf(0), 20}, {{31, 40}, soundOf(0, 61), 21}, {{41, 50}, looped, 22}};
    const LaidProgram b = layKeygroups(second, waves, findings);
    EXPECT_EQ(newWaveTags(b), (std::vector<std::size_t>{21, 22}));
    EXPECT_EQ(waves.size(), 4u);
}

TEST(InstrumentKeygroups, AtMost99AndARefusedProgramAddsNoWave) {
    for (const std::size_t count : {kMaxProgramKeygroups, kMaxProgramKeygroups + 1}) {
        std::vector<LaidSound> sounds;
        for (std::size_t s = 0; s < count; ++s) sounds.push_back({{60, 60}, soundOf(s), s});
        sounds.push_back(sounds.front());  // laid twice: counted once
        SoundWaves waves;
        ZoneFindings findings;
        const LaidProgram laid = layKeygroups(sounds, waves, findings);
        EXPECT_EQ(laid.keygroupsNeeded, count);
        EXPECT_EQ(laid.tooMany, count > kMaxProgramKeygroups);
        EXPECT_EQ(waves.size(), laid.tooMany ? 0u : count);
        EXPECT_EQ(laid.keygroups.size(), laid.tooMany ? 0u : count);
    }
}

// ---- keytracking ----

// A keygroup as laid, with the pitch of its wave.
struct LaidKey {
    NoteRange keys;
    std::uint8_t note = 0;
    std::uint32_t fraction = 0;
    bool operator==(const LaidKey&) const = default;
};

struct LaidZones {
    std::vector<LaidKey> keygroups;
    std::size_t waves = 0;
    ZoneFindings findings;
};

// The program the zones make at velocity 100, as the formats lay it: zone z plays recording sources[z].
LaidZones layZones(std::span<const InstrumentZone> zones, std::span<const std::size_t> sources) {
    LaidZones result;
    std::vector<LaidSound> sounds;
    for (const ChosenZone& c : zonesAt(zones, 100, result.findings)) {
        sounds.push_back({c.keys, ZoneSound{sources[c.zone], 0, 100, std::nullopt, c.pitch.note, c.pitch.fraction, std::nullopt}, c.zone, c.zone, c.tracked});
    }
    SoundWaves waves;
    const LaidProgram program = layKeygroups(sounds, waves, result.findings);
    std::map<std::size_t, ZoneSound> byWave;
    for (const auto& [sound, wave] : waves) byWave.emplace(wave, sound);
    for (const PlannedKeygroup& keygroup : program.keygroups) {
        result.keygroups.push_back({keygroup.keys, byWave.at(keygroup.wave).note, byWave.at(keygroup.wave).fraction});
    }
    result.waves = waves.size();
    return result;
}

InstrumentZone tracking(NoteRange keys, std::uint8_t root, std::int32_t tuning, std::int32_t scaleTuning) {
    return {keys, {0, 127}, true, root, tuning, scaleTuning};
}

// Each key k of a zone sounds (k - root) x scaleTuning + tuning cents from its recording; the
// sampler plays a key k - u semitones from a wave of unity pitch u, so the key's own wave has
// u = k - ((k - root) x scaleTuning + tuning) / 100 (the note, and the rest x 2^32 as the fraction).
TEST(InstrumentKeytracking, AKeygroupPerKeyWithinTheProgramsLimit) {
    constexpr std::uint32_t kQuarter = 0x40000000, kHalf = 0x80000000, kThreeQuarters = 0xC0000000;
    struct Case {
        const char* name;
        std::vector<InstrumentZone> zones;
        std::vector<std::size_t> sources;  // each zone's recording
        std::size_t keygroups;             // how many
        std::vector<LaidKey> among;        // keygroups the program holds (every one where there are few)
        std::size_t waves;
        std::set<std::int32_t> notCarried;
        std::size_t pitchClamped = 0;
    };
    std::vector<InstrumentZone> full{tracking({24, 120}, 60, 0, 50)};  // 97 keys
    const auto withPlain = [&full](std::size_t plain) {
        std::vector<InstrumentZone> zones = full;
        for (std::size_t z = 0; z < plain; ++z) zones.push_back(tracking({60, 60}, 60, 0, 100));
        return zones;
    };
    const std::vector<std::size_t> distinct{0, 1, 2, 3, 4};
    const Case cases[] = {
        {"at 100 one keygroup", {tracking({58, 62}, 60, 0, 100)}, distinct, 1, {{{58, 62}, 60, 0}}, 1, {}},
        {"at 0 each key plays the root's pitch", {tracking({60, 62}, 60, 0, 0)}, distinct, 3,
         {{{60, 60}, 60, 0}, {{61, 61}, 61, 0}, {{62, 62}, 62, 0}}, 3, {}},
        {"at 50 half a semitone a key", {tracking({59, 62}, 60, 0, 50)}, distinct, 4,
         {{{59, 59}, 59, kHalf}, {{60, 60}, 60, 0}, {{61, 61}, 60, kHalf}, {{62, 62}, 61, 0}}, 4, {}},
        {"at 200 two semitones a key", {tracking({59, 61}, 60, 0, 200)}, distinct, 3,
         {{{59, 59}, 61, 0}, {{60, 60}, 60, 0}, {{61, 61}, 59, 0}}, 3, {}},
        {"the tuning added on every key", {tracking({60, 61}, 60, 25, 50)}, distinct, 2, {{{60, 60}, 59, kThreeQuarters}, {{61, 61}, 60, kQuarter}}, 2, {}},
        {"a root outside the keys", {tracking({70, 72}, 60, 0, 50)}, distinct, 3,
         {{{70, 70}, 65, 0}, {{71, 71}, 65, kHalf}, {{72, 72}, 66, 0}}, 3, {}},
        {"one key needs nothing more", {tracking({64, 64}, 60, 0, 50)}, distinct, 1, {{{64, 64}, 62, 0}}, 1, {}},
        // 60 - 120 and 61 - 122 cents x 100: both held at note 0, one wave.
        {"pitches held within notes 0..127", {tracking({60, 61}, 0, 0, 200)}, distinct, 2, {{{60, 60}, 0, 0}, {{61, 61}, 0, 0}}, 1, {}, 2},
        // One recording: key 60 plays it at 60 in both zones (one keygroup); pitches 59..62, a wave each.
        {"a wave per distinct pitch", {tracking({60, 62}, 60, 0, 0), tracking({59, 61}, 60, 0, 200)}, {0, 0}, 5,
         {{{59, 59}, 61, 0}, {{60, 60}, 60, 0}, {{61, 61}, 61, 0}, {{61, 61}, 59, 0}, {{62, 62}, 62, 0}}, 4, {}},
        // 97 + 2 = 99: every key its own; key 24 plays 18 semitones above 24, key 120 30 below.
        {"at the limit", withPlain(2), distinct, 99, {{{24, 24}, 42, 0}, {{61, 61}, 60, kHalf}, {{120, 120}, 90, 0}, {{60, 60}, 60, 0}}, 99, {}},
        // 97 + 3 = 100: the nearest key's pitch on all 97, as at 100, and reported.
        {"one past the limit", withPlain(3), distinct, 4, {{{24, 120}, 60, 0}, {{60, 60}, 60, 0}}, 4, {50}},
        // 97 + 3 keys: the three-key zone first, and the other cannot follow.
        {"fewest keys first", {full[0], tracking({60, 62}, 60, 0, 0)}, distinct, 4, {{{24, 120}, 60, 0}, {{61, 61}, 61, 0}}, 4, {50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LaidZones laid = layZones(c.zones, c.sources);
        EXPECT_EQ(laid.keygroups.size(), c.keygroups);
        for (const LaidKey& key : c.among) {
            EXPECT_NE(std::find(laid.keygroups.begin(), laid.keygroups.end(), key), laid.keygroups.end())
                << int{key.keys.low} << ".." << int{key.keys.high} << " at " << int{key.note} << " + " << key.fraction;
        }
        EXPECT_EQ(laid.waves, c.waves);
        EXPECT_EQ(laid.findings.trackingNotCarried, c.notCarried);
        EXPECT_EQ(laid.findings.pitchClamped, c.pitchClamped);
    }
}

// Scale tuning that every key carries says nothing; what the limit leaves as at 100 says so once.
TEST(InstrumentKeytracking, ReportedOnlyWhereItIsNotCarried) {
    const InstrumentZone carried[] = {tracking({36, 47}, 60, 0, 50), tracking({48, 48}, 60, 0, 0)};
    const std::size_t sources[] = {0, 1, 2, 3, 4};
    // Its half semitones are in the waves' pitch fractions: nothing to report.
    EXPECT_EQ(linesOf(layZones(carried, sources).findings, {100, false, {}}, kZoneWords), std::vector<std::string>{});
    std::vector<InstrumentZone> tooMany{tracking({24, 120}, 60, 0, 50), tracking({24, 120}, 60, 0, 10)};
    for (std::size_t z = 0; z < 3; ++z) tooMany.push_back(tracking({60, 60}, 60, 0, 100));
    const std::vector<std::string> lines = linesOf(layZones(tooMany, sources).findings, {100, false, {}}, kZoneWords);
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "its scale tuning of 10, 50 cents per key is not carried on every key: a keygroup for each key would pass the 99 a program "
                         "holds, so keygroups of several keys play as at 100 away from their key nearest the root"),
              1);
}

// ---- names ----

TEST(InstrumentNames, OutputFolderNamedAfterTheInstrument) {
    // Without an output folder the result lies beside the instrument. Only the last extension is
    // dropped, so Bank.v2.sf2 keeps its .v2; a path without an extension would give the
    // instrument's own name, hence the added _files.
    const std::tuple<std::string, std::string, std::filesystem::path> cases[] = {
        {"sounds/Piano.sfz", "", std::filesystem::path("sounds") / "Piano"},
        {"sounds/Piano.sfz", "out", std::filesystem::path("out") / "Piano"},
        {"sounds/Piano", "", std::filesystem::path("sounds") / "Piano_files"},  // never the instrument's own name
        {"Bank.v2.sf2", "", "Bank.v2"},
    };
    for (const auto& [path, outputFolder, expected] : cases) EXPECT_EQ(toFsPath(instrumentOutputFolder(path, outputFolder)), expected) << path;
}

TEST(InstrumentNames, ProgramFilesNumberedWhileTaken) {
    TakenFileNames taken;
    const auto file = [&taken](std::string_view stem, std::string_view suffix) {
        return fromFsPath(toFsPath(programPath("out", stem, suffix, taken)).filename());
    };
    const std::string soft = velocityFileSuffix({{1, 63}}, 2);
    EXPECT_EQ(file("Pad: warm", ""), "Pad_ warm.s3p");
    EXPECT_EQ(file("Pad: warm", ""), "Pad_ warm 2.s3p");
    EXPECT_EQ(file("PAD: WARM", ""), "PAD_ WARM 3.s3p");  // letter case aside, as Windows compares
    EXPECT_EQ(file("Pad: warm", soft), "Pad_ warm v001-063.s3p");
    EXPECT_EQ(file("Pad: warm", soft), "Pad_ warm 2 v001-063.s3p");
    EXPECT_EQ(file("Pad: warm 5", ""), "Pad_ warm 5.s3p");
    EXPECT_EQ(file("Pad: warm", ""), "Pad_ warm 4.s3p");
    EXPECT_EQ(file("Pad: warm", ""), "Pad_ warm 6.s3p");  // 5 is another program's
    EXPECT_EQ(file("Pad: warm", soft), "Pad_ warm 3 v001-063.s3p");  // the layers' numbers go on apart
    EXPECT_EQ(toFsPath(programPath("out", "x", "", taken)).parent_path(), toFsPath("out"));
}

TEST(InstrumentNames, VelocitiesOfALayerProgram) {
    const std::tuple<VelocityRanges, std::size_t, std::string, std::string> cases[] = {
        {{{68, 79}}, 3, " v068-079", "68-79"},
        {{{1, 20}, {64, 80}}, 2, " v001-020+064-080", "1-20+64-80"},
        {{{1, 127}}, 2, " v001-127", "1-127"},
        {{{62, 62}, {100, 101}}, 3, " v062+100-101", "62+100-101"},
        {{{1, 127}}, 1, "", "1-127"},  // the only layer: its name is the program's own
    };
    for (const auto& [velocities, layers, suffix, text] : cases) {
        EXPECT_EQ(velocityFileSuffix(velocities, layers), suffix);
        EXPECT_EQ(velocityText(velocities), text);
    }
}

TEST(InstrumentNames, LayersNumberTheLastCharacters) {
    // Each entry is a name, its layer and the number of layers. The result is in capitals and 12
    // characters wide: padded with spaces, or cut to make room for the number. With 12 layers the
    // number takes two digits, so GRAND PIANO keeps ten characters and layer 7 becomes GRAND
    // PIAN07.
    const ProgramName names[] = {{"Strings", 0, 1}, {"Grand Piano", 3, 4}, {"Grand Piano", 7, 12}, {"Grand Piano", 11, 12}};
    EXPECT_EQ(programNames(names), (std::vector<std::string>{"STRINGS     ", "GRAND PIANO3", "GRAND PIAN07", "GRAND PIAN11"}));
}

// Names a musician finds: what the sampler shows of each source name, alone and among others.
TEST(InstrumentNames, KeepTheirNoteOrNumberWhole) {
    struct Case {
        std::vector<std::string> names;
        std::vector<std::string> shown;  // without the blanks after them
    };
    const Case cases[] = {
        {{"CelloAttack-F#1"}, {"CELLOATT F#1"}},
        {{"GrandPianoC#4"}, {"GRANDPIA C#4"}},
        {{"Strings Ensemble Bb2"}, {"STRINGS BB2"}},
        {{"Violin sustain A-1"}, {"VIOLIN S A-1"}},
        {{"Synth Brass 1", "Synth Brass 2"}, {"SYNTH BRAS 1", "SYNTH BRAS 2"}},
        {{"Long Pad Warm3"}, {"LONG PAD WAR"}},        // a digit after a letter is no number of its own
        {{"Deep Synth Bass"}, {"DEEP SYNTH B"}},       // no note: the name is cut
        {{"  Kick  "}, {"KICK"}},
        {{"Strum Down/Up", "Strum Up\\Down"}, {"STRUM DOWN-U", "STRUM UP-DOW"}},
        {{"Hat (open)"}, {"HAT  OPEN"}},
        {{"CelloAttack-F#1", "CelloAttack F#1"}, {"CELLOATT F#1", "CELLOA 2 F#1"}},
        {{"kick", "Kick"}, {"KICK", "KICK 2"}},
        {{"Snare", "Snare", "Snare", "Snare", "Snare", "Snare", "Snare", "Snare", "Snare", "Snare", "Snare"},
         {"SNARE", "SNARE 02", "SNARE 03", "SNARE 04", "SNARE 05", "SNARE 06", "SNARE 07", "SNARE 08", "SNARE 09", "SNARE 10", "SNARE 11"}},
        {{"", " "}, {"SOUND 1", "SOUND 2"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> shown;
        for (const WaveName& wave : waveNames(c.names, "kit")) shown.push_back(wave.sampleName.substr(0, wave.sampleName.find_last_not_of(' ') + 1));
        EXPECT_EQ(shown, c.shown) << c.names.front();
    }
}

TEST(InstrumentNames, WavesDistinctAsTheSamplerShowsThem) {
    // The first two differ only in letter case, which is lost in the sampler's capitals, so one of
    // them has to be changed to stay distinct.
    const std::string names[] = {"kick", "Kick", "snare?"};
    const std::vector<WaveName> named = waveNames(names, "kit");
    ASSERT_EQ(named.size(), 3u);
    EXPECT_EQ(named[0].sampleName, "KICK        ");
    EXPECT_NE(named[1].sampleName, named[0].sampleName);
    // The padding of the sample name does not reach the file name.
    EXPECT_EQ(named[0].path, fromFsPath(toFsPath("kit") / "KICK.wav"));
    // The file name is derived from the final sample name and not from the name passed in, so a
    // name changed to be distinct changes its file too.
    for (const WaveName& wave : named) EXPECT_EQ(toFsPath(wave.path).filename(), toFsPath(fileSafeName(copyFileName(wave.sampleName))));
}

// A sample named ".." names no hidden "...wav"; a program of that name keeps it, being no file name.
TEST(InstrumentNames, NoWaveFileBeginsWithADot) {
    const std::string names[] = {"..", ".hat"};
    const std::vector<WaveName> named = waveNames(names, "kit");
    ASSERT_EQ(named.size(), 2u);
    EXPECT_EQ(named[0].path, fromFsPath(toFsPath("kit") / "SOUND 1.wav"));
    EXPECT_EQ(named[1].path, fromFsPath(toFsPath("kit") / "HAT.wav"));
    const ProgramName programs[] = {{"..", 0, 1}};
    EXPECT_EQ(programNames(programs), std::vector<std::string>{"..          "});
}

}  // namespace
}  // namespace tembrola
