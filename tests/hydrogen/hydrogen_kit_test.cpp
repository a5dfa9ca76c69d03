#include "hydrogen/hydrogen_kit.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>
#include <bitset>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "files/path_text.h"
#include "tests/support/temp_dir.h"

namespace tembrola {
namespace {

namespace fs = std::filesystem;

// No test here creates this folder: the text reader gets it to build the paths of sounds and to
// name the file in its failures.
const fs::path kFolder = fs::path("kits") / "Test";
// Goes through the same path-to-text step as the expected paths of the disk tests, so the
// separators are the platform's.
const std::string kFile = fromFsPath(kFolder / "drumkit.xml");

// A kit around the given instruments, the XML declaration on line 1, the instruments from line 5.
std::string kit(std::string_view instruments) {
    // Four line ends stand before the instruments. Another line here would shift the line numbers
    // expected in Refusals, and a change of length would move the cut of the "cut short" case in
    // Malformed.
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<drumkit_info>\n <name>Test Kit</name>\n <instrumentList>\n") +
           std::string(instruments) + " </instrumentList>\n</drumkit_info>\n";
}

// One instrument on one line.
std::string instrument(int id, std::string_view name, std::string_view body) {
    return "  <instrument><id>" + std::to_string(id) + "</id><name>" + std::string(name) + "</name>" + std::string(body) + "</instrument>\n";
}

// A failed read is noted and an empty kit returned, because ASSERT macros cannot be used in a
// function that returns a value. Callers therefore assert the number of instruments before they
// index them.
HydrogenKit readKit(std::string_view xml) {
    HydrogenKitRead read = readHydrogenKitText(xml, kFolder);
    EXPECT_TRUE(read.kit) << read.failure;
    return read.kit ? std::move(*read.kit) : HydrogenKit{};
}

// The counterpart of readKit: a text that is read after all fails here, and the caller's
// comparison of the failure text then fails too.
std::string failureOf(std::string_view xml) {
    const HydrogenKitRead read = readHydrogenKitText(xml, kFolder);
    EXPECT_FALSE(read.kit);
    return read.failure;
}

// A case's description as the name of its test.
template <typename Info>
std::string caseName(const Info& info) {
    // Takes any case type with a field named what. The descriptions within one table must stay
    // distinct after the replacement, since gtest refuses two tests of one name.
    std::string name = info.param.what;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

// Layouts: where the layers of an instrument stand.

struct ExpectedLayer {
    // As written in the XML, before any tidying of the path.
    std::string filename;
    HydrogenVelocities velocities;
    double pitch;
    double gain;
    // Which component the layer belongs to; layers outside any component count as component 0.
    std::size_t component;
    std::string sound = {};  // in the kit folder; empty: the filename
};

struct LayoutCase {
    const char* what;
    std::string body;  // of one instrument
    std::vector<ExpectedLayer> layers;
};

// Each case is the body of a single instrument, so the layers expected are all the layers of the
// kit.
class Layouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layouts, GiveEachLayerWithItsSoundVelocitiesPitchAndGain) {
    // The id 7 differs from the instrument's position 0, so a reader that mixed up the two would
    // be caught.
    const HydrogenKit read = readKit(kit(instrument(7, "Kick", GetParam().body)));
    EXPECT_EQ(read.name, "Test Kit");
    ASSERT_EQ(read.instruments.size(), 1u);
    const HydrogenInstrument& kick = read.instruments[0];
    EXPECT_EQ(kick.id, 7);
    EXPECT_EQ(kick.name, "Kick");
    // Must stop the test on a mismatch, because the loop indexes the expected layers by the count
    // of those read.
    ASSERT_EQ(kick.layers.size(), GetParam().layers.size());
    for (std::size_t i = 0; i < kick.layers.size(); ++i) {
        const ExpectedLayer& expected = GetParam().layers[i];
        SCOPED_TRACE("layer " + std::to_string(i));
        EXPECT_EQ(kick.layers[i].filename, expected.filename);
        // Paths compare element by element, without resolving dots. So ./hits/../hits/k.wav must
        // come back as hits/k.wav under the kit folder, while the filename keeps its written form.
        EXPECT_EQ(kick.layers[i].sound, kFolder / toFsPath(expected.sound.empty() ? expected.filename : expected.sound));
        EXPECT_EQ(kick.layers[i].velocities, expected.velocities);
        EXPECT_DOUBLE_EQ(kick.layers[i].pitch, expected.pitch);
        EXPECT_DOUBLE_EQ(kick.layers[i].gain, expected.gain);
        EXPECT_EQ(kick.layers[i].component, expected.component);
    }
    // The setting is expected where a kit has several layers and the last lies in a component past
    // the first, which holds for the "two components" case alone. A lone component, even one
    // written out in full, must not set it.
    EXPECT_EQ(kick.sets(HydrogenSetting::components), GetParam().layers.size() > 1 && GetParam().layers.back().component > 0);
}

// Adjoining layers share a bound in the file but no velocity here: 0.3 x 127 = 38.1, so the first
// layer ends at 38 and the second begins at 39. Left-out elements give the full range 0 to 127,
// pitch 0 and gain 1. A slot without sounds stays in the list with no layers, which keeps the keys
// of the instruments after it in place.
INSTANTIATE_TEST_SUITE_P(
    Hydrogen, Layouts,
    ::testing::Values(
        LayoutCase{"sound in the instrument", "<filename>kick.flac</filename>", {{"kick.flac", {0, 127}, 0, 1, 0}}},
        LayoutCase{"layers in the instrument",
                   "<layer><filename>soft.wav</filename><min>0</min><max>0.5</max><gain>1</gain><pitch>-3</pitch></layer>"
                   "<layer><filename>hard.wav</filename><min>0.5</min><max>1</max><gain>1</gain><pitch>2.88</pitch></layer>",
                   {{"soft.wav", {0, 63}, -3, 1, 0}, {"hard.wav", {64, 127}, 2.88, 1, 0}}},
        LayoutCase{"a layer of defaults", "<layer><filename>kick.aiff</filename></layer>", {{"kick.aiff", {0, 127}, 0, 1, 0}}},
        LayoutCase{"layers in a component",
                   "<instrumentComponent><component_id>0</component_id><gain>1</gain>"
                   "<layer><filename>a.flac</filename><min>0</min><max>0.3</max><gain>0.5</gain><pitch>0.5</pitch></layer>"
                   "<layer><filename>b.flac</filename><min>0.3</min><max>1</max><gain>1</gain><pitch>0</pitch></layer></instrumentComponent>",
                   {{"a.flac", {0, 38}, 0.5, 0.5, 0}, {"b.flac", {39, 127}, 0, 1, 0}}},
        LayoutCase{"two components",
                   "<instrumentComponent><component_id>0</component_id><layer><filename>close.flac</filename></layer></instrumentComponent>"
                   "<instrumentComponent><component_id>1</component_id><layer><filename>room.flac</filename></layer></instrumentComponent>",
                   {{"close.flac", {0, 127}, 0, 1, 0}, {"room.flac", {0, 127}, 0, 1, 1}}},
        LayoutCase{"sounds in a sub-folder", "<layer><filename>./hits/../hits/k.wav</filename></layer>", {{"./hits/../hits/k.wav", {0, 127}, 0, 1, 0, "hits/k.wav"}}},
        LayoutCase{"an empty slot", "<volume>1</volume>", {}}),
    [](const auto& paramInfo) { return caseName(paramInfo); });

// Velocities: a layer sounds at the key velocities v with min <= v / 127 <= max.

struct VelocityCase {
    // The bounds are text, not numbers, because they go into the XML as they stand and the report
    // must repeat them the same way.
    const char* min;
    const char* max;
    // No value means that the layer holds no velocity and must be left out with a report.
    std::optional<HydrogenVelocities> velocities;
};

class Velocities : public ::testing::TestWithParam<VelocityCase> {};

TEST_P(Velocities, AreTheKeyVelocitiesInsideTheRange) {
    const HydrogenKit read = readKit(kit(instrument(0, "Snare",
                                                    std::string("<layer><filename>s.wav</filename><min>") + GetParam().min + "</min><max>" +
                                                        GetParam().max + "</max></layer>")));
    // The instrument must survive even when its only layer is dropped.
    ASSERT_EQ(read.instruments.size(), 1u);
    const HydrogenInstrument& snare = read.instruments[0];
    if (!GetParam().velocities) {
        EXPECT_TRUE(snare.layers.empty());
        // Exactly one report: a dropped layer must not also set off a second complaint about its
        // instrument.
        ASSERT_EQ(read.reports.size(), 1u);
        EXPECT_EQ(read.reports[0].issue, HydrogenIssue::layerNoVelocity);
        EXPECT_EQ(read.reports[0].text, std::string("Instrument Snare: the layer of s.wav (velocities ") + GetParam().min + " to " + GetParam().max +
                                            ") sounds at no velocity 0..127 and is left out");
        return;
    }
    ASSERT_EQ(snare.layers.size(), 1u);
    EXPECT_EQ(snare.layers[0].velocities, *GetParam().velocities);
    // A layer that keeps at least one velocity is read without a word, even where its bounds had
    // to be held to the range.
    EXPECT_TRUE(read.reports.empty());
}

INSTANTIATE_TEST_SUITE_P(Hydrogen, Velocities,
                         ::testing::Values(VelocityCase{"0", "1", HydrogenVelocities{0, 127}},
                                           // 26.23 and 50.16 on the key: the first five layers of a kit of Debian's
                                           VelocityCase{"0", "0.206522", HydrogenVelocities{0, 26}},
                                           VelocityCase{"0.206522", "0.394928", HydrogenVelocities{27, 50}},
                                           // its third layer begins at 49.70: both hold 50, as in the drum machine
                                           VelocityCase{"0.391304", "0.601449", HydrogenVelocities{50, 76}},
                                           // 100 / 127 written to six digits (0.78740157...) still holds 100
                                           VelocityCase{"0.787402", "1", HydrogenVelocities{100, 127}},
                                           VelocityCase{"0", "0.787401", HydrogenVelocities{0, 100}},
                                           VelocityCase{"0.5", "0.5", std::nullopt},     // 63.5: between two velocities
                                           VelocityCase{"0.6", "0.4", std::nullopt},     // the wrong way round
                                           VelocityCase{"-0.5", "2", HydrogenVelocities{0, 127}},  // held to 0..127
                                           VelocityCase{"1.5", "2", std::nullopt}));

// Keys: 36 plus the position in the list, up to 120.

TEST(HydrogenKeys, FollowTheListFrom36AndEndAt120) {
    std::string instruments;
    // 120 - 36 + 1 = 85 keys, so two instruments are left over, enough to show that the report
    // joins them in one line.
    constexpr int kCount = 87;  // keys 36..120 take 85
    // The ids run down from 87 to 1 while the positions run up, so a key taken from the id in
    // place of the position would show at once.
    for (int i = 0; i < kCount; ++i) instruments += instrument(kCount - i, "Drum " + std::to_string(i), "<filename>d.wav</filename>");
    const HydrogenKit read = readKit(kit(instruments));
    // Instruments without a key stay in the list; only their key is empty.
    ASSERT_EQ(read.instruments.size(), static_cast<std::size_t>(kCount));
    struct Slot { std::size_t position; int id; std::optional<std::uint8_t> key; };
    // Positions 84 and 85 are the two sides of the limit: 36 + 84 = 120 is the last key given, and
    // the next instrument gets none. Position 60 gives 96, a plain case in between.
    for (const Slot& slot : {Slot{0, 87, 36}, Slot{1, 86, 37}, Slot{60, 27, 96}, Slot{84, 3, 120}, Slot{85, 2, std::nullopt}, Slot{86, 1, std::nullopt}}) {
        const HydrogenInstrument& drum = read.instruments[slot.position];
        EXPECT_EQ(drum.position, slot.position);
        EXPECT_EQ(drum.id, slot.id);
        EXPECT_EQ(drum.name, "Drum " + std::to_string(slot.position));
        EXPECT_EQ(drum.key, slot.key) << "position " << slot.position;
    }
    // One report covers all instruments past the end, each with the key it would have had: 36 + 85
    // = 121 and 36 + 86 = 122.
    ASSERT_EQ(read.reports.size(), 1u);
    EXPECT_EQ(read.reports[0].issue, HydrogenIssue::pastLastKey);
    EXPECT_EQ(read.reports[0].text, "The instruments past key 120 are left out: Drum 85 (key 121), Drum 86 (key 122)");
}

// Settings: what an instrument sets away from a plain sound, for the conversion to report.

struct SettingCase {
    const char* what;
    std::string body;
    // The full set expected, so an empty list says that the body must set nothing.
    std::vector<HydrogenSetting> settings;
};

class Settings : public ::testing::TestWithParam<SettingCase> {};

TEST_P(Settings, AreNotedWhereTheyChangeTheSound) {
    // The layer is added to every body so that the instrument has a sound.
    const HydrogenKit read = readKit(kit(instrument(0, "Tom", GetParam().body + "<layer><filename>t.wav</filename></layer>")));
    ASSERT_EQ(read.instruments.size(), 1u);
    // The bit of a setting is its enum value, the same numbering as in the instrument's own set.
    std::bitset<kHydrogenSettingCount> expected;
    for (HydrogenSetting setting : GetParam().settings) expected.set(static_cast<std::size_t>(setting));
    // Compares whole sets, so a setting noted without cause fails as surely as one that was
    // missed.
    EXPECT_EQ(read.instruments[0].settings, expected);
}

// What the drum machine writes for a new instrument.
constexpr const char* kNeutral =
    "<volume>1</volume><isMuted>false</isMuted><pan_L>1</pan_L><pan_R>1</pan_R><randomPitchFactor>0</randomPitchFactor><gain>1</gain>"
    "<filterActive>false</filterActive><filterCutoff>1</filterCutoff><filterResonance>0</filterResonance><Attack>0</Attack><Decay>0</Decay>"
    "<Sustain>1</Sustain><Release>1000</Release><muteGroup>-1</muteGroup><midiOutChannel>-1</midiOutChannel><midiOutNote>60</midiOutNote>"
    "<isStopNote>false</isStopNote><FX1Level>0</FX1Level><FX2Level>0</FX2Level><FX3Level>0</FX3Level><FX4Level>0</FX4Level><exclude />";

using S = HydrogenSetting;
// Several cases come in pairs that mark where a setting begins to count. Unequal pan sides set
// pan, but 0.5 on both does not. A filter counts only when it is active and also has a cutoff
// below 1 or some resonance. Mute group 0 is a real group, as -1 stands for none in the neutral
// instrument. The empty body shows that absent elements count as neutral, and the last case that
// settings add up.
INSTANTIATE_TEST_SUITE_P(
    Hydrogen, Settings,
    ::testing::Values(SettingCase{"none", "", {}}, SettingCase{"neutral", kNeutral, {}},
                      SettingCase{"volume", "<volume>0.8</volume>", {S::volume}},
                      SettingCase{"pan", "<pan_L>1</pan_L><pan_R>0.56</pan_R>", {S::pan}},
                      SettingCase{"pan both sides lowered", "<pan_L>0.5</pan_L><pan_R>0.5</pan_R>", {}},
                      SettingCase{"gain", "<gain>1.2</gain>", {S::gain}},
                      SettingCase{"component gain", "<instrumentComponent><gain>0.7</gain></instrumentComponent>", {S::gain}},
                      SettingCase{"mute group", "<muteGroup>0</muteGroup>", {S::muteGroup}},
                      SettingCase{"exclude", "<exclude><id>2</id><id>3</id></exclude>", {S::exclude}},
                      SettingCase{"filter closed", "<filterActive>true</filterActive><filterCutoff>0.95</filterCutoff>", {S::filter}},
                      SettingCase{"filter resonant", "<filterActive>true</filterActive><filterResonance>0.3</filterResonance>", {S::filter}},
                      SettingCase{"filter open", "<filterActive>true</filterActive><filterCutoff>1</filterCutoff>", {}},
                      SettingCase{"filter off", "<filterActive>false</filterActive><filterCutoff>0.2</filterCutoff>", {}},
                      SettingCase{"release", "<Release>100000</Release>", {S::envelope}},
                      SettingCase{"sustain", "<Sustain>0.5</Sustain>", {S::envelope}},
                      SettingCase{"random pitch", "<randomPitchFactor>0.42</randomPitchFactor>", {S::randomPitch}},
                      SettingCase{"muted", "<isMuted>true</isMuted>", {S::muted}},
                      SettingCase{"stop note", "<isStopNote>true</isStopNote>", {S::stopNote}},
                      SettingCase{"effect send", "<FX3Level>0.25</FX3Level>", {S::effects}},
                      SettingCase{"several", "<volume>0.5</volume><muteGroup>2</muteGroup><isMuted>true</isMuted>", {S::volume, S::muteGroup, S::muted}}),
    [](const auto& paramInfo) { return caseName(paramInfo); });

// The settings tests look at flags alone; this one checks the numbers behind them, with left and
// right told apart by different values.
TEST(HydrogenSettings, KeepTheValuesTheConversionReports) {
    const HydrogenKit read = readKit(kit(instrument(
        0, "Hat", "<volume>0.69</volume><pan_L>0.58</pan_L><pan_R>1</pan_R><gain>1.5</gain><muteGroup>3</muteGroup><exclude><id>4</id></exclude>"
                  "<layer><filename>h.wav</filename><gain>0.25</gain></layer>")));
    ASSERT_EQ(read.instruments.size(), 1u);
    const HydrogenInstrument& hat = read.instruments[0];
    EXPECT_DOUBLE_EQ(hat.volume, 0.69);
    EXPECT_DOUBLE_EQ(hat.panLeft, 0.58);
    EXPECT_DOUBLE_EQ(hat.panRight, 1);
    // The instrument's gain 1.5 and the layer's 0.25 are kept separately, not multiplied into each
    // other.
    EXPECT_DOUBLE_EQ(hat.gain, 1.5);
    EXPECT_EQ(hat.muteGroup, 3);
    EXPECT_EQ(hat.excluded, std::vector<int>{4});
    ASSERT_EQ(hat.layers.size(), 1u);
    EXPECT_DOUBLE_EQ(hat.layers[0].gain, 0.25);
}

// Refusals: each names the file, the line, and what is wrong there.

struct RefusalCase {
    // Names the test through caseName, so it must be unique in the table.
    const char* what;
    // The whole text of the file, as some cases need a fault in the frame itself.
    std::string xml;
    std::string failure;  // after "FILE"
};

// count empty elements, each inside the one before, on one line.
std::string nested(std::size_t count) {
    // The two texts grow side by side, so every element opened is closed: nested(2) gives
    // <x><x></x></x>.
    std::string open, close;
    for (std::size_t k = 0; k < count; ++k) open += "<x>", close += "</x>";
    return open + close;
}

// The accepted side of the two bounds whose refused side stands in Refusals: 29 nested elements
// against 30, and 16 MiB to the byte against a little more.
TEST(HydrogenBounds, AKitJustWithinThemIsRead) {
    // With the root as level 1, <instrument> is level 3 and the 29th element inside it is level
    // 32, the deepest allowed.
    EXPECT_EQ(readKit(kit(instrument(0, "Kick", nested(29) + "<filename>k.wav</filename>"))).instruments.size(), 1u);
    const std::string frame = kit("");
    // The 8 bytes taken off are those around the dashes: 4 for the opening of the comment, 3 for
    // its end and 1 for the line end. With the frame's own size they bring the text to exactly 16
    // MiB.
    const std::string padding = "<!--" + std::string(16 * 1024 * 1024 - frame.size() - 8, '-') + "-->\n";
    const std::string largest = kit(padding);
    // Guards the sum above: if the frame or the padding changed, the test would no longer sit on
    // the bound and would prove less than it seems to.
    ASSERT_EQ(largest.size(), 16u * 1024 * 1024);
    EXPECT_EQ(readKit(largest).name, "Test Kit");
}

class Refusals : public ::testing::TestWithParam<RefusalCase> {};

// Compares the whole message, so any change of wording in the reader has to be made in the table
// too.
TEST_P(Refusals, NameTheFileTheLineAndTheFault) { EXPECT_EQ(failureOf(GetParam().xml), kFile + GetParam().failure); }

std::string outside(std::string_view sound) {
    return ", line 5: instrument Kick: its sound " + std::string(sound) + " lies outside the kit's folder, and a kit's sounds are read from its own folder only";
}

INSTANTIATE_TEST_SUITE_P(
    Hydrogen, Refusals,
    ::testing::Values(
        RefusalCase{"not a kit", "<?xml version=\"1.0\"?>\n<song><name>x</name></song>\n",
                    ": not a drum kit: its root element is <song>, where a kit has <drumkit_info>"},
        RefusalCase{"no kit name", "<drumkit_info>\n<instrumentList/>\n</drumkit_info>", ", line 1: <drumkit_info> holds no <name>"},
        RefusalCase{"no instrument list", "<drumkit_info>\n<name>K</name>\n</drumkit_info>", ", line 1: <drumkit_info> holds no <instrumentList>"},
        RefusalCase{"no id", kit(instrument(0, "Kick", "") + "  <instrument><name>Snare</name></instrument>\n"), ", line 6: <instrument> holds no <id>"},
        RefusalCase{"no name", kit("  <instrument>\n   <id>0</id>\n  </instrument>\n"), ", line 5: <instrument> holds no <name>"},
        RefusalCase{"no filename", kit(instrument(0, "Kick", "<layer><min>0</min></layer>")), ", line 5: <layer> holds no <filename>"},
        RefusalCase{"empty filename", kit(instrument(0, "Kick", "<layer><filename> </filename></layer>")),
                    ", line 5: <filename> holds \"\", which is not the name of a sound"},
        RefusalCase{"volume in words", kit(instrument(0, "Kick", "\n<volume>loud</volume>")), ", line 6: <volume> holds \"loud\", which is not a number"},
        RefusalCase{"decimal comma", kit(instrument(0, "Kick", "<layer><filename>k.wav</filename><min>0,5</min></layer>")),
                    ", line 5: <min> holds \"0,5\", which is not a number"},
        RefusalCase{"pitch not finite", kit(instrument(0, "Kick", "<layer><filename>k.wav</filename><pitch>nan</pitch></layer>")),
                    ", line 5: <pitch> holds \"nan\", which is not a number"},
        RefusalCase{"number and more", kit(instrument(0, "Kick", "<gain>1.0dB</gain>")), ", line 5: <gain> holds \"1.0dB\", which is not a number"},
        RefusalCase{"id not whole", kit("  <instrument><id>1.5</id><name>Kick</name></instrument>\n"), ", line 5: <id> holds \"1.5\", which is not a whole number"},
        RefusalCase{"mute group too large", kit(instrument(0, "Kick", "<muteGroup>99999999999</muteGroup>")),
                    ", line 5: <muteGroup> holds \"99999999999\", which is not a whole number"},
        RefusalCase{"excluded id", kit(instrument(0, "Kick", "<exclude><id>x</id></exclude>")), ", line 5: <id> holds \"x\", which is not a whole number"},
        RefusalCase{"muted yes", kit(instrument(0, "Kick", "<isMuted>yes</isMuted>")), ", line 5: <isMuted> holds \"yes\", which is not true or false"},
        RefusalCase{"filter of a filter off", kit(instrument(0, "Kick", "<filterActive>false</filterActive><filterCutoff>?</filterCutoff>")),
                    ", line 5: <filterCutoff> holds \"?\", which is not a number"},
        RefusalCase{"climbing out", kit(instrument(0, "Kick", "<layer><filename>../Other/kick.wav</filename></layer>")), outside("../Other/kick.wav")},
        RefusalCase{"climbing out of a sub-folder", kit(instrument(0, "Kick", "<filename>hits/../../kick.wav</filename>")), outside("hits/../../kick.wav")},
        RefusalCase{"absolute", kit(instrument(0, "Kick", "<layer><filename>/usr/share/kick.wav</filename></layer>")), outside("/usr/share/kick.wav")},
        // <instrument> lies 2 deep (0 the root): 30 elements inside it reach 32.
        RefusalCase{"nested too deep", kit(instrument(0, "Kick", nested(30))), ", line 5: not a drum kit: its elements nest more than 32 deep"},
        RefusalCase{"past 16 MiB", kit("<!--" + std::string(16 * 1024 * 1024, '-') + "->\n"), ": not a drum kit: its text passes 16 MiB"}),
    [](const auto& paramInfo) { return caseName(paramInfo); });

// Text that is not well-formed XML: pugixml's reason for the kind of fault, and where it found it.

struct MalformedCase {
    const char* what;
    std::string xml;
    // Given as pugixml's status, not as words, so the expected reason is whatever the linked
    // pugixml says for it.
    pugi::xml_parse_status status;
    // Where pugixml notices the fault, which can be later than where it was made.
    std::size_t line;
};

class Malformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(Malformed, IsRefusedWithPugixmlsReasonAndWhereItFoundIt) {
    // A result made by hand with just the status set is enough, since description() picks its text
    // by the status.
    pugi::xml_parse_result kind;
    kind.status = GetParam().status;
    const std::string failure = failureOf(GetParam().xml);
    // Stops before the byte number. The table does not predict that number; the end of the test
    // checks that it agrees with the line.
    const std::string front = kFile + ", line " + std::to_string(GetParam().line) + " (byte ";
    const std::string back = std::string("): not well-formed XML: ") + kind.description();
    ASSERT_EQ(failure.substr(0, front.size()), front) << failure;
    // Makes sure that front and back do not overlap, and that the subtraction on the next line
    // cannot wrap below zero.
    ASSERT_GE(failure.size(), front.size() + back.size());
    EXPECT_EQ(failure.substr(failure.size() - back.size()), back);
    // The byte lies on the line named.
    const std::size_t byte = std::stoul(failure.substr(front.size()));
    const std::string& xml = GetParam().xml;
    // A byte equal to the size is allowed and means the end of the text; anything beyond it would
    // take the iterator below out of range.
    ASSERT_LE(byte, xml.size());
    EXPECT_EQ(static_cast<std::size_t>(std::count(xml.begin(), xml.begin() + static_cast<std::ptrdiff_t>(byte), '\n')) + 1, GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Hydrogen, Malformed,
    ::testing::Values(MalformedCase{"empty", "", pugi::status_no_document_element, 1},
                      MalformedCase{"blanks", "\n\n  \n", pugi::status_no_document_element, 4},
                      MalformedCase{"unclosed", "<drumkit_info>\n<name>K</name>\n<instrumentList>\n</drumkit_info>\n", pugi::status_end_element_mismatch, 4},
                      MalformedCase{"cut short", kit(instrument(0, "Kick", "")).substr(0, 119), pugi::status_end_element_mismatch, 5},
                      MalformedCase{"bad attribute", "<drumkit_info>\n<name a=1>K</name>\n</drumkit_info>\n", pugi::status_bad_attribute, 2},
                      MalformedCase{"bad comment", "<drumkit_info>\n<!- x -->\n</drumkit_info>\n", pugi::status_bad_comment, 2},
                      MalformedCase{"bad tag", "<drumkit_info>\n<name>K</name>\n<>\n</drumkit_info>\n", pugi::status_unrecognized_tag, 3}),
    [](const auto& paramInfo) { return caseName(paramInfo); });

// The kit's file on disk.

TEST(HydrogenKitFile, IsReadFromTheFolderWithItsMarkAndLineEnds) {
    testing::TempDir dir;
    // The name is spelled in UTF-8 bytes, so the test does not depend on the encoding of the
    // source. A hex escape runs on as long as hex digits follow; the blank ends it here.
    const fs::path folder = dir / "Caf\xc3\xa9 Kit";
    fs::create_directory(folder);
    // A UTF-8 byte order mark, Windows line ends, and a name outside ASCII.
    testing::writeText(folder / "drumkit.xml", "\xef\xbb\xbf<drumkit_info>\r\n<name>Caf\xc3\xa9</name>\r\n<instrumentList>\r\n" +
                                                   instrument(0, "Kick", "<filename>k.wav</filename>") + "</instrumentList>\r\n</drumkit_info>\r\n");
    const HydrogenKitRead read = readHydrogenKit(folder);
    ASSERT_TRUE(read.kit) << read.failure;
    EXPECT_EQ(read.kit->name, "Caf\xc3\xa9");
    // The kit keeps the folder as it was passed in, and the sound below is built on that same
    // path.
    EXPECT_EQ(read.kit->folder, folder);
    ASSERT_EQ(read.kit->instruments.size(), 1u);
    ASSERT_EQ(read.kit->instruments[0].layers.size(), 1u);
    EXPECT_EQ(read.kit->instruments[0].layers[0].sound, folder / "k.wav");

    // Replaces the first file, now without the byte order mark, to check that a failure found in a
    // file on disk names its full path and counts Windows line ends as single lines.
    testing::writeText(folder / "drumkit.xml", "<drumkit_info>\r\n<name>K</name>\r\n</drumkit_info>\r\n");
    EXPECT_EQ(readHydrogenKit(folder).failure, fromFsPath(folder / "drumkit.xml") + ", line 1: <drumkit_info> holds no <instrumentList>");
}

TEST(HydrogenKitFile, PastItsBoundIsNotReadWhole) {
    testing::TempDir dir;
    testing::writeText(dir / "drumkit.xml", "<drumkit_info>");
    // The cast comes before the shift because 4 << 30 does not fit a 32-bit int.
    fs::resize_file(dir / "drumkit.xml", std::uintmax_t{4} << 30);  // sparse: 4 GiB the reader must not hold
    // The same words as for a text that is too long, with the real path in front and no line.
    EXPECT_EQ(readHydrogenKit(dir.path()).failure, fromFsPath(dir / "drumkit.xml") + ": not a drum kit: its text passes 16 MiB");
}

TEST(HydrogenKitFile, ThatCannotBeReadIsRefusedWithItsName) {
    testing::TempDir dir;
    const std::string noFile = fromFsPath(dir / "drumkit.xml");
    const std::string missing = readHydrogenKit(dir.path()).failure;
    // 14 is the length of "Cannot read " (12) and ": " (2). What follows is the reason, which is
    // not compared with fixed words.
    EXPECT_EQ(missing.substr(0, noFile.size() + 14), "Cannot read " + noFile + ": ") << missing;
    // Possible because the file was absent so far: the same path now exists but is no file, which
    // makes a second way to fail.
    fs::create_directory(dir / "drumkit.xml");  // a folder where the file belongs
    const std::string folder = readHydrogenKit(dir.path()).failure;
    EXPECT_EQ(folder.substr(0, noFile.size() + 14), "Cannot read " + noFile + ": ") << folder;
    // The two reasons must differ, so that the user can tell an absent file from a folder of that
    // name.
    EXPECT_NE(folder, missing);
}

}  // namespace
}  // namespace tembrola
