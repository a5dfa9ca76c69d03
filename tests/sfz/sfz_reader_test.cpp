// The SFZ reader on instruments of a few lines, their includes held in memory. Expected values
// follow the format's rules: each header level inherits the ones above and a new header of a level
// clears it and those below; c4 is key 60; note_offset + 12 x octave_offset moves every key; a
// region sounds on a plain key press only from the first of a round robin, with the default key
// switch, on channel 1, with every controller where it starts (0 unless set_cc says otherwise).

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "sfz/sfz.h"

namespace tembrola {
namespace {

using Files = std::map<std::string, std::string, std::less<>>;

// The loader below gives this reason for a name that the map does not hold. kErrors spells the
// same words out after "cannot include missing.sfz: ", so the two must change together.
constexpr std::string_view kMissing = "No such file or directory";

// Parses text under the name main.sfz with kit as its folder. The name leads every message about
// the main text, and the folder ends up in front of the sounds' paths. Each include is answered
// from files by exact name, so keys are written with forward slashes and no leading "./": a test
// that includes parts\region.sfz or ./r.sfz passes because the reader tidies the name before it
// asks.
SfzRead read(std::string_view text, const Files& files = {}) {
    return readSfzText("main.sfz", text, "kit", [&](std::string_view name) -> SfzText {
        // The map's std::less<> compares a string with a string_view directly, so no temporary
        // string is built for the search.
        const auto found = files.find(name);
        // An empty optional marks the include as unreadable, and the second member is the reason
        // the reader appends to its "cannot include" message. An empty file would be a present but
        // empty string instead.
        if (found == files.end()) return {std::nullopt, std::string(kMissing)};
        return {found->second, {}};
    });
}

// A region in one line: what it plays, on which keys and velocities, and at which pitch.
std::string describe(const SfzRegion& region) {
    // A stream prints -12.5 as "-12.5" and a whole tune as "5". std::to_string would pad a
    // floating-point value to six decimals, and the expected lines in the tables would no longer
    // match.
    std::ostringstream out;
    out << region.sample << " keys " << region.lowKey << "-" << region.highKey << " root "
        << (region.rootKey ? std::to_string(*region.rootKey) : "sample") << " vel " << region.lowVelocity << "-" << region.highVelocity
        << " tune " << region.tune << " transpose " << region.transpose;
    return out.str();
}

// Describes the regions in the order they were read. A failed read gives an empty list, the same
// as an instrument without regions, so callers check the instrument first or expect at least one
// region.
std::vector<std::string> described(const SfzRead& read) {
    std::vector<std::string> regions;
    if (read.instrument) {
        for (const SfzRegion& region : read.instrument->regions) regions.push_back(describe(region));
    }
    return regions;
}

// Lists the reports in the order they were made, which the tests compare too. A failed read gives
// an empty list here, and NeverQuoteALineOfAnotherFile counts on that to end up with one message
// whether the read fails or not.
std::vector<std::string> reportTexts(const SfzRead& read) {
    std::vector<std::string> texts;
    if (read.instrument) {
        for (const SfzReport& report : read.instrument->reports) texts.push_back(report.text);
    }
    return texts;
}

// One row of the tables below: a label for the failure output, the SFZ text, and the describe()
// line expected for each region, in order.
struct RegionCase {
    std::string_view what;
    std::string_view text;
    std::vector<std::string> regions;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RegionCase. With it a failing row shows its label; without it the parameter would be dumped as
// raw bytes.
void PrintTo(const RegionCase& row, std::ostream* out) { *out << row.what; }

class SfzRegions : public ::testing::TestWithParam<RegionCase> {};

// Runs once for each row of every table instantiated for this suite. The instrument is asserted
// first, since a failed read describes as an empty list and the comparison would hide the reader's
// own message.
TEST_P(SfzRegions, ComeOutAsTheHeadersAboveThemSay) {
    const SfzRead result = read(GetParam().text);
    ASSERT_TRUE(result.instrument) << result.failure;
    EXPECT_EQ(described(result), GetParam().regions);
}

// Unset values come out as keys 0-127, root 60, velocities 0-127, tune 0 and transpose 0, so a
// cleared level shows as a return to these. In "a new master clears master and group", a.wav gets
// tune 1 from the global, lovel 5 from the master and hivel 90 from the group; the second <master>
// drops the last two, and b.wav is back at 0-127 but keeps tune 1. For key, order counts inside a
// level and the lower level still wins: key=62 on the group, then lokey=50 on the region, gives
// 50-62.
const RegionCase kInheritance[] = {
    {"each level adds its own", "<control> default_path=s/ <global> lovel=10 <master> hivel=100 <group> tune=5 <region> sample=a.wav transpose=3",
     {"s/a.wav keys 0-127 root 60 vel 10-100 tune 5 transpose 3"}},
    {"the lower level wins", "<global> transpose=1 <master> transpose=2 <group> transpose=3\n<region> sample=a.wav transpose=4\n<region> sample=b.wav",
     {"a.wav keys 0-127 root 60 vel 0-127 tune 0 transpose 4", "b.wav keys 0-127 root 60 vel 0-127 tune 0 transpose 3"}},
    {"a new group clears the group, not the global", "<global> tune=7 <group> transpose=2 <region> sample=a.wav <group> <region> sample=b.wav",
     {"a.wav keys 0-127 root 60 vel 0-127 tune 7 transpose 2", "b.wav keys 0-127 root 60 vel 0-127 tune 7 transpose 0"}},
    {"a new master clears master and group", "<global> tune=1 <master> lovel=5 <group> hivel=90 <region> sample=a.wav <master> <region> sample=b.wav",
     {"a.wav keys 0-127 root 60 vel 5-90 tune 1 transpose 0", "b.wav keys 0-127 root 60 vel 0-127 tune 1 transpose 0"}},
    {"a new global clears global, master and group", "<control> default_path=d/ <global> tune=1 <master> lovel=5 <group> hivel=90 <global> <region> sample=a.wav",
     {"d/a.wav keys 0-127 root 60 vel 0-127 tune 0 transpose 0"}},
    {"a new control clears everything", "<control> default_path=d/ <global> tune=1 <control> <region> sample=a.wav",
     {"a.wav keys 0-127 root 60 vel 0-127 tune 0 transpose 0"}},
    {"a region keeps nothing of the one before", "<region> sample=a.wav lokey=40 tune=-12.5 <region> sample=b.wav",
     {"a.wav keys 40-127 root 60 vel 0-127 tune -12.5 transpose 0", "b.wav keys 0-127 root 60 vel 0-127 tune 0 transpose 0"}},
    {"key is lokey, hikey and pitch_keycenter", "<group> key=62 <region> sample=a.wav lokey=50", {"a.wav keys 50-62 root 62 vel 0-127 tune 0 transpose 0"}},
    {"the later of key and pitch_keycenter wins", "<region> sample=a.wav key=60 pitch_keycenter=64 <region> sample=b.wav pitch_keycenter=64 key=60",
     {"a.wav keys 60-60 root 64 vel 0-127 tune 0 transpose 0", "b.wav keys 60-60 root 60 vel 0-127 tune 0 transpose 0"}},
    {"the v1 headers alone", "<group> lokey=36 hikey=47\n<region> sample=a.wav pitch_keycenter=40", {"a.wav keys 36-47 root 40 vel 0-127 tune 0 transpose 0"}},
};
// The first argument becomes the prefix of the test names and must differ from those of the
// suite's other tables.
INSTANTIATE_TEST_SUITE_P(Inheritance, SfzRegions, ::testing::ValuesIn(kInheritance));

// A note is 12 x (octave + 1) plus its step: c#2 is 36 + 1 = 37, Eb3 is 48 + 3 = 51, bb2 is 36 +
// 10 = 46. The offsets add up to 2 - 12 = -10, which moves numbers as well as note names: c4 goes
// from 60 to 50, 72 to 62 and the root 64 to 54. The last row shows that lokey takes -1, which key
// refuses (see kErrors).
const RegionCase kKeys[] = {
    {"note names", "<region> sample=a.wav lokey=c#2 hikey=Eb3 pitch_keycenter=bb2", {"a.wav keys 37-51 root 46 vel 0-127 tune 0 transpose 0"}},
    {"note_offset and octave_offset move every key",
     "<control> note_offset=2 octave_offset=-1 <region> sample=a.wav lokey=c4 hikey=72 pitch_keycenter=64",
     {"a.wav keys 50-62 root 54 vel 0-127 tune 0 transpose 0"}},
    {"the sound's own root", "<region> sample=a.wav key=c4 pitch_keycenter=sample", {"a.wav keys 60-60 root sample vel 0-127 tune 0 transpose 0"}},
    {"lokey -1 starts at key 0", "<region> sample=a.wav lokey=-1 hikey=10", {"a.wav keys 0-10 root 60 vel 0-127 tune 0 transpose 0"}},
};
INSTANTIATE_TEST_SUITE_P(Keys, SfzRegions, ::testing::ValuesIn(kKeys));

// With $V and $VEL defined, $V0 matches $V and the 0 stays behind it: 1 and 0 make 10, while $VEL
// takes the longer name and gives 64. The last row shows that a definition is expanded when it is
// made: $B becomes 60 while $A is 6, and setting $A to 7 afterwards changes tune but leaves key at
// 60.
const RegionCase kDefines[] = {
    {"a value", "#define $KEY 60\n<region> sample=a.wav key=$KEY", {"a.wav keys 60-60 root 60 vel 0-127 tune 0 transpose 0"}},
    {"the longest name defined", "#define $V 1\n#define $VEL 64\n<region> sample=a.wav lovel=$V0 hivel=$VEL", {"a.wav keys 0-127 root 60 vel 10-64 tune 0 transpose 0"}},
    {"inside a path, an unknown name kept", "#define $DIR strings\n<region> sample=$DIR/$X.wav", {"strings/$X.wav keys 0-127 root 60 vel 0-127 tune 0 transpose 0"}},
    {"a definition of definitions, the later winning",
     "#define $A 6\n#define $B $A0\n#define $A 7\n<region> sample=a.wav key=$B tune=$A", {"a.wav keys 60-60 root 60 vel 0-127 tune 7 transpose 0"}},
};
INSTANTIATE_TEST_SUITE_P(Defines, SfzRegions, ::testing::ValuesIn(kDefines));

// A sample name may hold blanks, so it runs on until the next opcode, header, comment or line end,
// and the blanks before a comment are dropped. default_path is put in front as it stands, without
// a separator added, hence the slash at its end. The *Kit/ row shows that the test for a built-in
// sound looks at the sample opcode itself and not at the joined path, which begins with * here.
const RegionCase kSamples[] = {
    {"blanks in a file name", "<region> sample=My Piano C4.wav lokey=1", {"My Piano C4.wav keys 1-127 root 60 vel 0-127 tune 0 transpose 0"}},
    {"backslashes, a comment after", "<control> default_path=Samples\\Piano\\ <region> sample=A 1.wav   // the low one",
     {"Samples/Piano/A 1.wav keys 0-127 root 60 vel 0-127 tune 0 transpose 0"}},
    {"a header right after", "<region> sample=a.wav<region>sample=b.wav", {"a.wav keys 0-127 root 60 vel 0-127 tune 0 transpose 0",
                                                                           "b.wav keys 0-127 root 60 vel 0-127 tune 0 transpose 0"}},
    {"comments of both kinds, lines ending in CR LF", "// a piano\r\n<region> /* low\r\nstill a comment */ sample=a.wav\r\n",
     {"a.wav keys 0-127 root 60 vel 0-127 tune 0 transpose 0"}},
    {"a byte order mark", "\xEF\xBB\xBF<region> sample=a.wav", {"a.wav keys 0-127 root 60 vel 0-127 tune 0 transpose 0"}},
    {"a folder whose name begins like a built-in sound", "<control> default_path=*Kit/ <region> sample=a.wav",
     {"*Kit/a.wav keys 0-127 root 60 vel 0-127 tune 0 transpose 0"}},
};
INSTANTIATE_TEST_SUITE_P(Samples, SfzRegions, ::testing::ValuesIn(kSamples));

// The sound of an instrument's only region.
std::optional<std::filesystem::path> soundOf(std::string_view text) {
    // Gives nothing for a failed read or for any count of regions other than one, so a comparison
    // with a path fails instead of reading past the list.
    const SfzRead result = read(text);
    if (!result.instrument || result.instrument->regions.size() != 1) return std::nullopt;
    return result.instrument->regions[0].sound;
}

// The expected path in the first case has lost its folder: kit/../Shared/Piano A.wav normalizes to
// Shared/Piano A.wav, with the backslash of default_path turned into a slash on the way. The
// second path has nothing to cancel and stays under kit.
TEST(SfzSounds, LieInTheMainFilesFolder) {
    EXPECT_EQ(soundOf("<control> default_path=../Shared\\ <region> sample=Piano A.wav"), std::filesystem::path("Shared/Piano A.wav").lexically_normal());
    EXPECT_EQ(soundOf("<region> sample=Piano A.wav"), (std::filesystem::path("kit") / "Piano A.wav"));
}

// The sound's own root is not known while the text is read, so the shift of 12 x 1 = 12 keys
// cannot be added to it yet. The region carries it in keyShift beside an empty rootKey, for
// whoever reads the sound to apply.
TEST(SfzSounds, KeepTheirShiftForTheirOwnRoot) {
    const SfzRead result = read("<control> octave_offset=1 <region> sample=a.wav pitch_keycenter=sample");
    ASSERT_TRUE(result.instrument) << result.failure;
    ASSERT_EQ(result.instrument->regions.size(), 1u);
    EXPECT_EQ(result.instrument->regions[0].keyShift, 12);
    EXPECT_EQ(result.instrument->regions[0].rootKey, std::nullopt);
}

// An empty key means that sfzKey must refuse the text.
struct KeyCase {
    std::string_view text;
    std::optional<std::int32_t> key;
};

// Numbers run from -1 to 127, note names from c-1 = 0 to g9 = 127. The edges lie one step past
// these: g#9 would be 128, and cb-1 would be -1, which is taken as a number but not as a note
// name. In bb3 the first b is the note and the second the flat, 48 + 11 - 1 = 58; e#4 crosses into
// the next white key, 64 + 1 = 65.
const KeyCase kKeyNames[] = {
    {"c4", 60}, {"C4", 60}, {"c#4", 61}, {"db4", 61}, {"bb3", 58}, {"b3", 59}, {"e#4", 65}, {"c-1", 0}, {"g9", 127}, {"60", 60}, {"-1", -1},
    {"+5", 5},  {"g#9", std::nullopt}, {"cb-1", std::nullopt}, {"128", std::nullopt}, {"-2", std::nullopt}, {"h4", std::nullopt},
    {"c", std::nullopt}, {"c4x", std::nullopt}, {"c10", std::nullopt}, {"c-2", std::nullopt}, {"", std::nullopt}, {"c#", std::nullopt},
};

// pitch_keytrack, the cents a key moves the pitch, 100 where no level sets it.
TEST(SfzPitch, KeytrackingFromTheLevelsAbove) {
    // a.wav inherits 50 from the global, b.wav overrides it, and the second <global> clears it, so
    // c.wav falls back to 100. The three values are exact in binary, so they can be compared with
    // ==.
    const SfzRead result = read("<global> pitch_keytrack=50\n<region> sample=a.wav\n<region> sample=b.wav pitch_keytrack=-12.5\n"
                                "<global>\n<region> sample=c.wav\n");
    ASSERT_TRUE(result.instrument) << result.failure;
    std::vector<double> tracking;
    for (const SfzRegion& region : result.instrument->regions) tracking.push_back(region.keyTracking);
    EXPECT_EQ(tracking, (std::vector<double>{50, -12.5, 100}));
    EXPECT_TRUE(result.instrument->reports.empty());  // read, not skipped
}

// Calls the key parser directly, so no note_offset or octave_offset takes part.
TEST(SfzKeys, NumbersAndNoteNames) {
    for (const KeyCase& row : kKeyNames) EXPECT_EQ(sfzKey(row.text), row.key) << row.text;
}

// Where each region plays in its sound, and how it loops.
std::string describeLoop(const SfzRegion& region) {
    // Indexed by the numeric value of the region's loop mode, so the names must keep the order of
    // the enumerators. The first one stands for a region that sets no mode and leaves the loop to
    // its sound.
    constexpr std::string_view kModes[] = {"sound's", "no_loop", "one_shot", "loop_continuous", "loop_sustain"};
    // A dash keeps an opcode that was not given apart from one given as 0, as in "from 0 to -"
    // against "from 0 to 0".
    const auto frame = [](const std::optional<std::uint64_t>& value) { return value ? std::to_string(*value) : std::string("-"); };
    // The mode name is turned into a std::string because a string and a string_view cannot be
    // joined with +.
    return "from " + std::to_string(region.offset) + " to " + frame(region.end) + " loop " + std::string(kModes[static_cast<int>(region.loopMode)]) +
           " " + frame(region.loopStart) + ".." + frame(region.loopEnd);
}

struct LoopCase {
    std::string_view text;
    std::string_view region;
};

// 4294967296 is 2^32, the highest position taken and one more than 32 bits hold, so a narrower
// field would turn it into 0; kErrors refuses the next number up. loopmode, loopstart and loopend
// are read like the spellings with an underscore. end=0 is an ordinary end here, unlike end=-1,
// which silences the region in kLeftOut.
const LoopCase kLoops[] = {
    {"<region> sample=a.wav", "from 0 to - loop sound's -..-"},
    {"<region> sample=a.wav offset=100 end=2000 loop_mode=loop_continuous loop_start=200 loop_end=1000", "from 100 to 2000 loop loop_continuous 200..1000"},
    {"<group> loop_mode=loop_sustain loop_end=4294967296 <region> sample=a.wav", "from 0 to - loop loop_sustain -..4294967296"},
    {"<region> sample=a.wav loopmode=one_shot loopstart=5 loopend=9", "from 0 to - loop one_shot 5..9"},
    {"<region> sample=a.wav loop_mode=no_loop end=0", "from 0 to 0 loop no_loop -..-"},
};

// The assertions name the row because they end the whole test at the first one that fails; the
// rows after it are then not tried.
TEST(SfzLoops, OffsetsEndsAndLoops) {
    for (const LoopCase& row : kLoops) {
        const SfzRead result = read(row.text);
        ASSERT_TRUE(result.instrument) << row.text << ": " << result.failure;
        ASSERT_EQ(result.instrument->regions.size(), 1u) << row.text;
        EXPECT_EQ(describeLoop(result.instrument->regions[0]), row.region) << row.text;
    }
}

// A region that sounds only when more than a key press happens: on line 2, before one that sounds;
// or one that a program plays on more notes than the region says, and is reported.
constexpr std::string_view kChannelsIgnored =
    "regions are played on every MIDI channel: the program plays on whatever channel the sampler gives it (lochan, hichan ignored)";
// The last two members together give three outcomes: a report without sounds is a region left out,
// a report with sounds is a region kept but played more widely than written, and sounds without a
// report is a region kept in silence. In that last case issue is left at {} and is not compared.
struct LeftOutCase {
    std::string_view region;
    SfzIssue issue;
    std::string_view report;
    bool sounds = false;
};

const LeftOutCase kLeftOut[] = {
    {"sample=r.wav trigger=release", SfzIssue::releaseTrigger, "regions played on the release of a key are left out"},
    {"sample=r.wav trigger=release_key", SfzIssue::releaseTrigger, "regions played on the release of a key are left out"},
    {"sample=r.wav trigger=legato", SfzIssue::legatoTrigger, "regions played only on legato notes are left out"},
    {"sample=r.wav trigger=first", SfzIssue::firstTrigger, "regions played only on the first note of a phrase (trigger=first) play on every note", true},
    {"sample=r.wav trigger=attack", {}, {}, true},
    {"sample=r.wav seq_length=4 seq_position=2", SfzIssue::roundRobin, "regions of a round robin other than its first (seq_position 1) are left out"},
    {"sample=r.wav seq_length=4 seq_position=1", {}, {}, true},
    {"sample=r.wav lorand=0.5 hirand=1", SfzIssue::randomRange, "regions whose random range (lorand..hirand) does not hold 0 are left out"},
    {"sample=r.wav lorand=0 hirand=0", SfzIssue::randomRange, "regions whose random range (lorand..hirand) does not hold 0 are left out"},
    {"sample=r.wav lorand=0 hirand=0.25", {}, {}, true},
    {"sample=r.wav sw_last=c1", SfzIssue::keySwitch,
     "regions of a key switch other than the default one (sw_default), or of a key held down, are left out"},
    {"sample=r.wav sw_default=c1 sw_last=d1", SfzIssue::keySwitch,
     "regions of a key switch other than the default one (sw_default), or of a key held down, are left out"},
    {"sample=r.wav sw_default=24 sw_last=c1", {}, {}, true},
    {"sample=r.wav sw_default=d1 sw_lolast=c1 sw_hilast=e1", {}, {}, true},
    {"sample=r.wav sw_default=f1 sw_lolast=c1 sw_hilast=e1", SfzIssue::keySwitch,
     "regions of a key switch other than the default one (sw_default), or of a key held down, are left out"},
    {"sample=r.wav sw_down=c1", SfzIssue::keySwitch,
     "regions of a key switch other than the default one (sw_default), or of a key held down, are left out"},
    {"sample=r.wav sw_previous=c1", SfzIssue::keySwitch,
     "regions of a key switch other than the default one (sw_default), or of a key held down, are left out"},
    {"sample=r.wav sw_up=c1", {}, {}, true},
    {"sample=r.wav lochan=10 hichan=10", SfzIssue::channelGateIgnored, kChannelsIgnored, true},
    {"sample=r.wav lochan=1 hichan=1", SfzIssue::channelGateIgnored, kChannelsIgnored, true},
    {"sample=r.wav lochan=1 hichan=16", {}, {}, true},
    {"sample=r.wav locc64=64", SfzIssue::controllerGate, "regions whose controller, pitch bend or aftertouch range misses the value it starts at are left out"},
    {"sample=r.wav set_cc64=127 locc64=64", {}, {}, true},
    {"sample=r.wav set_cc1=20 hicc1=10", SfzIssue::controllerGate, "regions whose controller, pitch bend or aftertouch range misses the value it starts at are left out"},
    {"sample=r.wav hicc1=0", {}, {}, true},
    {"sample=r.wav lobend=1", SfzIssue::controllerGate, "regions whose controller, pitch bend or aftertouch range misses the value it starts at are left out"},
    {"sample=r.wav lochanaft=1", SfzIssue::controllerGate, "regions whose controller, pitch bend or aftertouch range misses the value it starts at are left out"},
    {"sample=r.wav hipolyaft=0 hibend=0", {}, {}, true},
    {"sample=r.wav on_locc64=0 on_hicc64=127", SfzIssue::controllerTrigger, "regions played by a controller rather than a key are left out"},
    {"sample=r.wav hikey=-1", SfzIssue::silent, "regions that no key or velocity plays, or that play nothing (end=-1), are left out"},
    {"sample=r.wav lokey=70 hikey=60", SfzIssue::silent, "regions that no key or velocity plays, or that play nothing (end=-1), are left out"},
    {"sample=r.wav lovel=100 hivel=50", SfzIssue::silent, "regions that no key or velocity plays, or that play nothing (end=-1), are left out"},
    {"sample=r.wav end=-1", SfzIssue::silent, "regions that no key or velocity plays, or that play nothing (end=-1), are left out"},
    {"lokey=1", SfzIssue::noSample, "regions without a sample are left out"},
    {"sample=", SfzIssue::noSample, "regions without a sample are left out"},
    {"sample=*sine", SfzIssue::generator, "regions of built-in sounds such as *sine are left out: the program plays sound files"},
};

TEST(SfzLeftOut, RegionsThatAPlainKeyPressDoesNotSound) {
    for (const LeftOutCase& row : kLeftOut) {
        const std::string text = "<region> sample=keep.wav\n<region> " + std::string(row.region) + "\n<region> sample=last.wav";
        const SfzRead result = read(text);
        ASSERT_TRUE(result.instrument) << row.region << ": " << result.failure;
        const std::vector<SfzRegion>& regions = result.instrument->regions;
        // Two regions are the plain neighbours; the third is the row's own where it sounds.
        ASSERT_EQ(regions.size(), row.sounds ? 3u : 2u) << row.region;
        EXPECT_EQ(regions.back().sample, "last.wav") << row.region;
        if (row.sounds && row.report.empty()) {
            // The message reads reports[0] without a check because GoogleTest evaluates it only
            // when the expectation fails, and then the list is not empty.
            EXPECT_TRUE(result.instrument->reports.empty()) << row.region << ": " << result.instrument->reports[0].text;
            continue;
        }
        // Exactly one report: a region is not reported for a second reason, nor are the opcodes
        // that gate it listed as skipped.
        ASSERT_EQ(result.instrument->reports.size(), 1u) << row.region;
        const SfzReport& report = result.instrument->reports[0];
        EXPECT_EQ(report.issue, row.issue) << row.region;
        EXPECT_EQ(report.place, (SfzPlace{"main.sfz", 2})) << row.region;
        EXPECT_EQ(report.text, "main.sfz, line 2: " + std::string(row.report)) << row.region;
    }
}

// Controller 7 starts at 100 and the global asks for 90 or more, so b.wav sounds. a.wav falls to
// the trigger of its group, which the empty <group> then clears. c.wav adds an upper end of 99 to
// the inherited 90, and 100 misses 90..99.
TEST(SfzLeftOut, GatesCountFromEveryLevel) {
    const SfzRead result = read("<control> set_cc7=100\n<global> locc7=90\n<group> trigger=release\n<region> sample=a.wav\n"
                                "<group>\n<region> sample=b.wav\n<region> sample=c.wav hicc7=99");
    ASSERT_TRUE(result.instrument) << result.failure;
    EXPECT_EQ(described(result), std::vector<std::string>{"b.wav keys 0-127 root 60 vel 0-127 tune 0 transpose 0"});
    EXPECT_EQ(reportTexts(result), (std::vector<std::string>{
                                       "main.sfz, line 4: regions played on the release of a key are left out",
                                       "main.sfz, line 7: regions whose controller, pitch bend or aftertouch range misses the value it starts at are left out"}));
}

TEST(SfzReports, OncePerKindWithTheFirstLine) {
    const SfzRead result = read(
        "volume=-3\n"
        "<region> sample=a.wav trigger=release ampeg_release=0.5 amp_velcurve_1=0.2\n"
        "<region> sample=b.wav trigger=release ampeg_release=1 amp_velcurve_127=1 locc200=3\n"
        "<curve> curve_index=1 v000=0\n"
        "<effect> bus=main\n"
        "<curve> curve_index=2\n"
        "<region> sample=c.wav pan=-20 cutoff=500\n"
        "pan=10 lovel=1\n");
    ASSERT_TRUE(result.instrument) << result.failure;
    EXPECT_EQ(described(result), std::vector<std::string>{"c.wav keys 0-127 root 60 vel 1-127 tune 0 transpose 0"});
    EXPECT_EQ(reportTexts(result), (std::vector<std::string>{
                                       "main.sfz, line 1: opcodes before the first header belong to no region: skipped",
                                       "main.sfz, line 2: opcode ampeg_release is not carried: skipped",
                                       "main.sfz, line 2: opcode amp_velcurve_1 is not carried: skipped",
                                       "main.sfz, line 2: regions played on the release of a key are left out",
                                       "main.sfz, line 3: opcode locc200 is not carried: skipped",
                                       "main.sfz, line 4: header <curve> is not carried: skipped with its opcodes",
                                       "main.sfz, line 5: header <effect> is not carried: skipped with its opcodes",
                                       "main.sfz, line 7: opcode pan is not carried: skipped",
                                       "main.sfz, line 7: opcode cutoff is not carried: skipped",
                                   }));
    // The first release region is reported when the next header closes it, with its own line.
    EXPECT_EQ(result.instrument->reports[3].place, (SfzPlace{"main.sfz", 2}));
    // The issue and the opcode's name are held apart from the text, so a caller can tell reports
    // from each other without taking the sentence apart.
    EXPECT_EQ(result.instrument->reports[1].issue, SfzIssue::opcodeSkipped);
    EXPECT_EQ(result.instrument->reports[1].name, "ampeg_release");
}

// Definitions and open headers pass through the end of an include in both directions. $LOW is set
// in common.sfz and used in parts/keys.sfz and again in the main text. The group opened in
// keys.sfz is still open when region.sfz adds its region, which therefore gets keys 36-47 and the
// global's lovel of 20.
TEST(SfzIncludes, ReadInPlaceFromTheMainFilesFolder) {
    const Files files{
        {"common.sfz", "#define $LOW 36\n<global> lovel=20\n#include \"parts/keys.sfz\"\n"},
        {"parts/keys.sfz", "<group> lokey=$LOW hikey=47"},
        {"parts/region.sfz", "<region> sample=a.wav\n"},
    };
    const SfzRead result = read("#include \"common.sfz\"\n#include \"parts\\region.sfz\"\n<region> sample=b.wav key=$LOW", files);
    ASSERT_TRUE(result.instrument) << result.failure;
    EXPECT_EQ(described(result), (std::vector<std::string>{"a.wav keys 36-47 root 60 vel 20-127 tune 0 transpose 0",
                                                           "b.wav keys 36-36 root 36 vel 20-127 tune 0 transpose 0"}));
    // If the include's headers closed with it, pan would be reported as an opcode before the first
    // header.
    const SfzRead included = read("#include \"common.sfz\"\npan=1", files);
    EXPECT_EQ(reportTexts(included), std::vector<std::string>{"main.sfz, line 2: opcode pan is not carried: skipped"})
        << "a header of an include stays open after it, the place of a report is its own file's";
    // The release region ends when the header inside parts/region.sfz is met, yet its report must
    // name the line where the region began in main.sfz, not the place where the reader stands by
    // then.
    const SfzRead place = read("#include \"common.sfz\"\n<region> sample=a.wav trigger=release\n#include \"parts/region.sfz\"", files);
    EXPECT_EQ(reportTexts(place), std::vector<std::string>{"main.sfz, line 2: regions played on the release of a key are left out"});
}

// The check for loops looks at the files open at that moment, not at those read earlier: r.sfz is
// finished before the second include begins, so each include adds its region. The second name also
// has to be tidied to r.sfz to be found in the map.
TEST(SfzIncludes, TheSameFileTwiceInARowIsNoLoop) {
    const Files files{{"r.sfz", "<region> sample=a.wav\n"}};
    EXPECT_EQ(described(read("#include \"r.sfz\"\n#include \"./r.sfz\"", files)).size(), 2u);
}

// Every error names the file and line, and the instrument gives nothing.
struct ErrorCase {
    std::string_view text;
    std::string_view failure;
};

const ErrorCase kErrors[] = {
    {"<region> sample=a.wav\n<region> lokey", "main.sfz, line 2: not an SFZ line: opcodes are written name=value"},
    {"<region> =60", "main.sfz, line 1: not an SFZ line: opcodes are written name=value"},
    {"<region> lokey =60", "main.sfz, line 1: not an SFZ line: opcodes are written name=value"},
    {"<region> lokey=abc", "main.sfz, line 1: the value of lokey is not a key (a number or a note name such as c4 or f#3)"},
    {"<region> key=-1", "main.sfz, line 1: the value of key is not inside 0..127"},
    {"<region> pitch_keycenter=root", "main.sfz, line 1: the value of pitch_keycenter is not a key (a number or a note name such as c4 or f#3) or sample"},
    {"<region> lovel=6.5", "main.sfz, line 1: the value of lovel is not a whole number"},
    {"<region> hivel=128", "main.sfz, line 1: the value of hivel is not inside 0..127"},
    {"<region> offset=-1", "main.sfz, line 1: the value of offset is not inside 0..4294967296"},
    {"<region> loopend=4294967297", "main.sfz, line 1: the value of loopend is not inside 0..4294967296"},
    {"<region> tune=fast", "main.sfz, line 1: the value of tune is not a number"},
    {"<region> tune=inf", "main.sfz, line 1: the value of tune is not a number"},
    {"<region> lorand=1.5", "main.sfz, line 1: the value of lorand is not inside 0..1"},
    {"<group> seq_position=0", "main.sfz, line 1: the value of seq_position is not inside 1..1000"},
    {"<region> set_cc7=", "main.sfz, line 1: set_cc7= has no value"},
    {"<region> loop_mode=forever", "main.sfz, line 1: the value of loop_mode is not one of no_loop, one_shot, loop_continuous, loop_sustain"},
    {"<region> trigger=press", "main.sfz, line 1: the value of trigger is not one of attack, release, first, legato, release_key"},
    {"<region> octave_offset=11", "main.sfz, line 1: the value of octave_offset is not inside -10..10"},
    {"<region> pitch_keytrack=1201", "main.sfz, line 1: the value of pitch_keytrack is not inside -1200..1200"},
    {"\n<region sample=a.wav", "main.sfz, line 2: the header has no closing >"},
    {"<region> /* a comment\nthat runs on\n", "main.sfz, line 1: the comment that begins here is not closed with */"},
    {"#include common.sfz", "main.sfz, line 1: #include takes a file name in double quotes"},
    {"#include \"common.sfz", "main.sfz, line 1: #include takes a file name in double quotes"},
    {"#include \"\"", "main.sfz, line 1: #include takes a file name in double quotes"},
    {"#include \"missing.sfz\"", "main.sfz, line 1: cannot include missing.sfz: No such file or directory"},
    {"#define X 1", "main.sfz, line 1: #define takes a $NAME (letters, digits, _; at most 64) and a value"},
    {"#define", "main.sfz, line 1: #define takes a $NAME (letters, digits, _; at most 64) and a value"},
    {"#define $X", "main.sfz, line 1: #define takes a $NAME (letters, digits, _; at most 64) and a value"},
    {"#define $X-Y 1", "main.sfz, line 1: #define takes a $NAME (letters, digits, _; at most 64) and a value"},
    {"#import \"a.sfz\"", "main.sfz, line 1: not an SFZ line: a line that begins with # is #define or #include"},
    {"#define $V abc\n<region> lokey=$V", "main.sfz, line 2: the value of lokey is not a key (a number or a note name such as c4 or f#3)"},
};

// Checks both halves of a failure: no instrument at all, even where a good region came before the
// error, and the exact message.
TEST(SfzErrors, NameTheFileAndTheLine) {
    for (const ErrorCase& row : kErrors) {
        const SfzRead result = read(row.text);
        EXPECT_FALSE(result.instrument) << row.text;
        EXPECT_EQ(result.failure, row.failure) << row.text;
    }
}

TEST(SfzErrors, InsideAnIncludeNameTheIncludedFile) {
    const Files files{{"sub/inc.sfz", "<group>\n\nlovel=x\n"}};
    const SfzRead result = read("<region> sample=a.wav\n#include \"sub\\inc.sfz\"", files);
    EXPECT_FALSE(result.instrument);
    EXPECT_EQ(result.failure, "sub/inc.sfz, line 3: the value of lovel is not a whole number");
}

// An include may name any file the user may read (/etc/shadow, when root runs the conversion):
// what the program says of it names the file, the line and at most a name shaped as an opcode's,
// never a piece of the line.
struct OtherFileCase {
    // The secret is the part of the line that no message may repeat, so it must occur in the line
    // for the row to test anything.
    std::string_view line;
    std::string_view secret;
    std::string_view said;  // the failure, or else the one report
};

// The rows reach a message in different ways: lines without a usable name=value, known opcodes
// with bad values, and names that hold a colon. The last kind is reported without its name, where
// a well-formed unknown opcode such as pan would be named. In the same way a built-in sound is
// named in the report for *sine but not for *hunter2:x.
const OtherFileCase kOtherFiles[] = {
    {"root:$y$j9T$hunter2:19000:0:99999:7:::", "hunter2", "shadow, line 1: not an SFZ line: opcodes are written name=value"},
    {"#PermitRootLogin hunter2", "hunter2", "shadow, line 1: not an SFZ line: a line that begins with # is #define or #include"},
    {"hunter2", "hunter2", "shadow, line 1: not an SFZ line: opcodes are written name=value"},
    {"=hunter2", "hunter2", "shadow, line 1: not an SFZ line: opcodes are written name=value"},
    {"lokey=hunter2", "hunter2", "shadow, line 1: the value of lokey is not a key (a number or a note name such as c4 or f#3)"},
    {"loop_mode=hunter2", "hunter2", "shadow, line 1: the value of loop_mode is not one of no_loop, one_shot, loop_continuous, loop_sustain"},
    {"pass:hunter2=1", "hunter2", "shadow, line 1: opcodes whose names are not SFZ names are not carried: skipped"},
    {"<pass:hunter2> x=1", "hunter2", "shadow, line 1: headers whose names are not SFZ names are not carried: skipped with their opcodes"},
    {"<region> sample=*hunter2:x", "hunter2", "shadow, line 1: regions of built-in sounds (a sample beginning with *) are left out: the program plays sound files"},
};

TEST(SfzErrors, NeverQuoteALineOfAnotherFile) {
    for (const OtherFileCase& row : kOtherFiles) {
        const SfzRead result = read("<region> sample=a.wav\n#include \"shadow\"", {{"shadow", std::string(row.line)}});
        std::vector<std::string> said = reportTexts(result);
        // Some rows stop the read and others leave a report. Gathering both into one list lets the
        // same checks cover either, and the count of one catches a row that says more than
        // expected.
        if (!result.failure.empty()) said.push_back(result.failure);
        ASSERT_EQ(said.size(), 1u) << row.line;
        EXPECT_EQ(said[0], row.said) << row.line;
        // Looks for the secret separately, so a row whose expected text was changed to include it
        // would still fail.
        EXPECT_EQ(said[0].find(row.secret), std::string::npos) << row.line;
    }
}

// The message quotes the name as it was written, sub/../a.sfz, but the comparison is made on the
// tidied path, which is a.sfz and still open. The main file counts as open too. In the second case
// the map is empty, so the loop has to be noticed before the loader is asked, or the reason would
// be that there is no such file.
TEST(SfzErrors, AFileThatIncludesItselfIsRefused) {
    const Files files{{"a.sfz", "<group>\n#include \"b.sfz\""}, {"b.sfz", "#include \"sub/../a.sfz\""}};
    EXPECT_EQ(read("#include \"a.sfz\"", files).failure, "b.sfz, line 1: cannot include sub/../a.sfz: it is being read already, and a file that includes itself never ends");
    EXPECT_EQ(read("<region> sample=a.wav\n#include \"./main.sfz\"").failure,
              "main.sfz, line 2: cannot include ./main.sfz: it is being read already, and a file that includes itself never ends");
}

TEST(SfzErrors, IncludesNestAtMostSixteenDeep) {
    Files files;
    // Builds a chain in which each file includes the next. The last one written, f17.sfz, asks for
    // an f18.sfz that does not exist, so it is replaced below with a plain region that ends the
    // chain.
    for (int k = 1; k <= 17; ++k) files["f" + std::to_string(k) + ".sfz"] = "#include \"f" + std::to_string(k + 1) + ".sfz\"";
    files["f17.sfz"] = "<region> sample=a.wav";
    EXPECT_EQ(read("#include \"f2.sfz\"", files).failure, "") << "the main file and 16 includes inside each other";
    EXPECT_EQ(read("#include \"f1.sfz\"", files).failure, "f16.sfz, line 1: includes nest more than 16 files deep");
}

// Two ways in which a small text can grow without end in sight, through includes and through
// definitions. Both must stop at the bound with a message and not run on until memory or time is
// used up.
TEST(SfzBounds, TextThatGrowsPastItsBoundStops) {
    // Each file includes the next four times: 4^15 copies of the last one, were they all read.
    Files files;
    // The chain f0 to f15 is 16 includes deep, just what the nesting rule allows, so it is the
    // bound on size that has to stop it.
    for (int k = 0; k < 15; ++k) {
        const std::string next = "#include \"f" + std::to_string(k + 1) + ".sfz\"\n";
        files["f" + std::to_string(k) + ".sfz"] = next + next + next + next;
    }
    // A comment adds no region and no opcode, so its 103 bytes count as text alone.
    files["f15.sfz"] = "// " + std::string(100, 'a');
    const SfzRead included = read("#include \"f0.sfz\"", files);
    EXPECT_FALSE(included.instrument);
    // The test does not fix which file is being read when the bound is passed, only that it is an
    // included one: their names begin with f, and main.sfz does not.
    EXPECT_TRUE(included.failure.starts_with("f")) << included.failure;  // one of the included files
    EXPECT_TRUE(included.failure.ends_with(": the instrument, with what it includes and defines, passes 16 MiB")) << included.failure;
    // Each definition twice the one before.
    std::string text = "#define $D0 " + std::string(1024, 'x') + "\n";
    for (int k = 1; k <= 20; ++k) text += "#define $D" + std::to_string(k) + " $D" + std::to_string(k - 1) + "$D" + std::to_string(k - 1) + "\n";
    EXPECT_EQ(read(text).failure, "main.sfz, line 15: the instrument, with what it includes and defines, passes 16 MiB");
}

TEST(SfzBounds, AtMost65536Regions) {
    std::string text;
    // One region to a line, so the number of a region is also the number of its line.
    for (std::size_t k = 0; k < sfz::kMaxRegions; ++k) text += "<region>sample=a\n";
    const SfzRead most = read(text);
    ASSERT_TRUE(most.instrument) << most.failure;
    EXPECT_EQ(most.instrument->regions.size(), sfz::kMaxRegions);
    EXPECT_EQ(read(text + "<region>sample=b").failure, "main.sfz, line 65537: the instrument has more than 65536 regions");
}

}  // namespace
}  // namespace tembrola
