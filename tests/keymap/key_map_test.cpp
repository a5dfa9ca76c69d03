#include "keymap/key_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/support/program_image.h"

namespace tembrola {
namespace {

using testing::programContents;

// The part of a key's top that shows: a white key without the black keys drawn over it.
struct Span {
    double left, right;
};

// A white key loses the strip under a black neighbour on either side: D is trimmed on both sides,
// C only on its right. A neighbour that is not drawn, as at the ends of the keyboard, trims
// nothing.
Span visibleTop(const KeyMap& map, int key) {
    const auto find = [&map](int k) {
        return std::find_if(map.keys.begin(), map.keys.end(), [k](const KeyMapKey& entry) { return entry.key == k; });
    };
    const auto self = find(key);
    EXPECT_NE(self, map.keys.end()) << "key " << key << " is not drawn";
    Span span{self->rect.x, self->rect.right()};
    if (self->black) return span;
    if (auto below = find(key - 1); below != map.keys.end() && below->black) span.left = below->rect.right();
    if (auto above = find(key + 1); above != map.keys.end() && above->black) span.right = above->rect.x;
    return span;
}

// The comparisons are strict, so rectangles that merely touch along an edge do not count as
// overlapping.
bool intersect(const KeyMapRect& a, const KeyMapRect& b) {
    return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

// Points on the edge count as inside.
bool inside(const KeyMapRect& rect, double x, double y) { return x >= rect.x && x <= rect.right() && y >= rect.y && y <= rect.bottom(); }

std::vector<std::string> textsOf(const KeyMap& map) {
    std::vector<std::string> texts;
    for (const KeyMapText& text : map.texts) texts.push_back(text.text);
    return texts;
}

// The whole text has to match, not a part of it; otherwise "0" would be found in other labels.
bool hasText(const KeyMap& map, const std::string& text) {
    const std::vector<std::string> texts = textsOf(map);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The first key is rounded down to a multiple of 12 and the last up to the end of its octave, then
// cut at 127. Keys 59 and 60 give 48 and 71; 126 would end at 131 and is cut.
TEST(KeyMap, TheKeyboardIsWholeOctavesOverTheKeysUsedWithinTheMidiKeys) {
    struct Case {
        int low, high;
        int first, last;
    };
    constexpr Case kCases[] = {
        {36, 36, 36, 47},    // one key: its octave, C1 to B1
        {59, 60, 48, 71},    // B2 and C3: two octaves
        {5, 126, 0, 127},    // nearly all: the whole keyboard, cut at G8
        {120, 127, 120, 127},
        {0, 0, 0, 11},
        {64, 60, 60, 71},    // a reversed range still takes its keys
        {200, 210, 120, 127},  // keys past the keyboard end at its last key
    };
    for (const Case& c : kCases) {
        const KeyMap map = layOutKeyMap(programContents("P", {{"S", c.low, c.high}}));
        EXPECT_EQ(map.firstKey, c.first) << c.low << "-" << c.high;
        EXPECT_EQ(map.lastKey, c.last) << c.low << "-" << c.high;
        // Together with the search for each key below, the exact count shows that no key is drawn
        // twice.
        ASSERT_EQ(map.keys.size(), static_cast<std::size_t>(c.last - c.first + 1));
        for (int key = c.first; key <= c.last; ++key) {
            const int inOctave = key % 12;
            // Counted from C = 0, these are the five black keys of an octave.
            const bool black = inOctave == 1 || inOctave == 3 || inOctave == 6 || inOctave == 8 || inOctave == 10;
            const auto drawn = std::find_if(map.keys.begin(), map.keys.end(), [key](const KeyMapKey& k) { return k.key == key; });
            ASSERT_NE(drawn, map.keys.end()) << key;
            EXPECT_EQ(drawn->black, black) << key;
            EXPECT_LE(drawn->rect.right(), map.width) << key;
        }
        // Black keys come after the white ones, so that they are drawn over them.
        EXPECT_TRUE(std::is_partitioned(map.keys.begin(), map.keys.end(), [](const KeyMapKey& k) { return !k.black; }));
    }
    EXPECT_EQ(layOutKeyMap(programContents("EMPTY", {})).firstKey, 60);  // no keygroup: the octave of C3
}

TEST(KeyMap, EveryCIsNamedAsInspectNamesIt) {
    const KeyMap map = layOutKeyMap(programContents("P", {{"S", 0, 127}}));
    // C3 is key 60, so C0 is key 24. The two Cs below it, keys 0 and 12, are labelled by number
    // instead of a negative octave.
    for (const char* name : {"0", "12", "C0", "C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8"}) EXPECT_TRUE(hasText(map, name)) << name;
    EXPECT_FALSE(hasText(map, "C-1"));
    EXPECT_FALSE(hasText(map, "D3"));  // only the Cs
    // Each name sits on its own C.
    for (const KeyMapText& text : map.texts) {
        if (text.text != "C3") continue;
        const auto c3 = std::find_if(map.keys.begin(), map.keys.end(), [](const KeyMapKey& k) { return k.key == 60; });
        EXPECT_TRUE(inside(c3->rect, text.x, text.y));
    }
}

TEST(KeyMap, EachBandLiesOverExactlyItsKeys) {
    // The ranges begin and end on white and on black keys, so the edges are checked both with and
    // without trimming by a neighbour.
    const KeyMap map = layOutKeyMap(programContents("P", {{"KICK", 36, 36}, {"SNARE", 37, 37}, {"BASS", 24, 47}, {"LEAD", 61, 66}}));
    ASSERT_EQ(map.bands.size(), 4u);
    for (const KeyMapBand& band : map.bands) {
        const Span first = visibleTop(map, band.firstKey), last = visibleTop(map, band.lastKey);
        EXPECT_GE(band.rect.x, first.left) << band.keygroup;
        // Up to two units of gap are allowed at each end, but no overhang: a band must not reach
        // over a key that it does not hold.
        EXPECT_LE(band.rect.x, first.left + 2) << band.keygroup;
        EXPECT_LE(band.rect.right(), last.right) << band.keygroup;
        EXPECT_GE(band.rect.right(), last.right - 2) << band.keygroup;
        EXPECT_LE(band.rect.bottom(), map.keys.front().rect.y) << band.keygroup << " reaches into the keyboard";
    }
    // Bands keep the order of the keygroups, not of their keys: BASS starts lowest but is the
    // third band.
    EXPECT_EQ(map.bands[0].keygroup, 0u);
    EXPECT_EQ(map.bands[3].firstKey, 61);
    EXPECT_EQ(map.bands[3].lastKey, 66);
}

TEST(KeyMap, OverlappingKeygroupsStackAndTheOthersShareARow) {
    // 55-64 overlaps both others; 24-59 and 60-71 do not overlap each other.
    const KeyMap map = layOutKeyMap(programContents("P", {{"LOW", 24, 59}, {"HIGH", 60, 71}, {"MIDDLE", 55, 64}}));
    ASSERT_EQ(map.bands.size(), 3u);
    // Row 0 lies next to the keyboard and higher rows stack upwards. A row is reused wherever its
    // keys are free, so two keygroups share this one.
    EXPECT_EQ(map.bands[0].row, 0u);
    EXPECT_EQ(map.bands[1].row, 0u);
    EXPECT_EQ(map.bands[2].row, 1u);
    EXPECT_LT(map.bands[2].rect.bottom(), map.bands[1].rect.y);  // the second row sits above the first
    EXPECT_FALSE(intersect(map.bands[0].rect, map.bands[2].rect));
}

TEST(KeyMap, ALabelHasZoneOnesSampleAndTheOtherZonesNamesThatAreNotBlank) {
    for (const auto& [low, high] : {std::pair{24, 71}, std::pair{36, 36}}) {  // a wide band and a one-key band
        ProgramFileContents program = programContents("P", {{"KICK", low, high}});
        // The name is encoded straight into the keygroup's bytes at zone 2's first parameter,
        // after the program was built with zone 1 alone filled.
        encodeSamplerName("KICK2", nameSlots(program.keygroups[0], zoneParameter(2, 0)));
        encodeSamplerName("ROOM", nameSlots(program.keygroups[0], zoneParameter(4, 0)));  // zone 3 stays blank
        const KeyMap map = layOutKeyMap(program);
        ASSERT_EQ(map.bands.size(), 1u);
        // The lines do not depend on the width of the band; the same list is expected for 48 keys
        // and for one.
        EXPECT_EQ(map.bands[0].lines, (std::vector<std::string>{"KICK", "KICK2", "ROOM"}));
        // Every name is drawn, inside the band.
        std::string drawn;
        for (const KeyMapText& text : map.texts) {
            // The test uses the point at which a text is anchored, not its full extent. The bar
            // keeps neighbouring texts apart, so that a name cannot be found across the join of
            // two.
            if (inside(map.bands[0].rect, text.x, text.y)) drawn += text.text + "|";
        }
        EXPECT_TRUE(drawn.starts_with("KICK")) << low << ": " << drawn;
        for (const char* name : {"KICK2", "ROOM"}) EXPECT_NE(drawn.find(name), std::string::npos) << low << ": " << drawn;
    }
    const KeyMap blank = layOutKeyMap(programContents("P", {{"", 36, 40}}));
    // A blank first zone still gives a line, unlike a blank later zone, so a band is not left
    // without a label.
    EXPECT_EQ(blank.bands[0].lines, (std::vector<std::string>{"(blank)"}));
}

TEST(KeyMap, ARangeWhoseLowKeyIsAboveItsHighKeyIsDrawnOverItsKeysAndFlagged) {
    // One range is reversed, one is plain, and one is in order but runs past key 127, so the two
    // reasons for a flag are seen apart.
    const KeyMap map = layOutKeyMap(programContents("P", {{"UPSIDE", 64, 60}, {"PLAIN", 48, 52}, {"FAR", 100, 200}}));
    const KeyMapBand& reversed = map.bands[0];
    EXPECT_TRUE(reversed.flagged);
    // keyLow and keyHigh hold the range as stored, while firstKey and lastKey hold the keys drawn,
    // in ascending order and within the keyboard.
    EXPECT_EQ(reversed.keyLow, 64);
    EXPECT_EQ(reversed.keyHigh, 60);
    EXPECT_EQ(reversed.firstKey, 60);
    EXPECT_EQ(reversed.lastKey, 64);
    EXPECT_EQ(reversed.lines, (std::vector<std::string>{"UPSIDE", "! low E3 above high C3"}));
    EXPECT_TRUE(reversed.paint.dashed);
    EXPECT_FALSE(map.bands[1].flagged);
    EXPECT_FALSE(map.bands[1].paint.dashed);
    EXPECT_NE(reversed.paint.fill, map.bands[1].paint.fill);
    // A key past the keyboard: the band ends at its last key, and says so.
    EXPECT_TRUE(map.bands[2].flagged);
    EXPECT_EQ(map.bands[2].lastKey, 127);
    EXPECT_EQ(map.bands[2].lines.back(), "! key 200 past 127");
}

TEST(KeyMap, TheTitleNamesTheProgramAndItsKeygroups) {
    // The singular is used for exactly one keygroup; none takes the plural, and an empty program
    // name is shown as (blank).
    EXPECT_EQ(layOutKeyMap(programContents("DRUMS", {{"A", 36, 36}, {"B", 37, 37}})).title, "DRUMS - 2 keygroups");
    EXPECT_EQ(layOutKeyMap(programContents("PAD", {{"A", 24, 127}})).title, "PAD - 1 keygroup");
    EXPECT_EQ(layOutKeyMap(programContents("", {})).title, "(blank) - 0 keygroups");
}

// Any program: no band hides another, every band is inside the picture above the keyboard, as
// few rows as the most keygroups that share a key, and exactly the odd ranges flagged.
TEST(KeyMap, NoBandHidesAnotherInAnyProgram) {
    // The fixed seed repeats the same programs on each run with the same standard library, so the
    // round in a failure message is enough to find its program again.
    std::mt19937 random(20261222);
    std::uniform_int_distribution<int> keyByte(0, 255), count(1, 40), nearKey(0, 140);
    for (int round = 0; round < 300; ++round) {
        ProgramFileContents program = programContents("RANDOM", {});
        const int keygroups = count(random);
        std::vector<std::pair<int, int>> ranges;
        for (int k = 0; k < keygroups; ++k) {
            // Every third round takes two unrelated bytes, which may be reversed or lie past the
            // keyboard. The other rounds start at 0..140 and run at most 12 keys further, which
            // gives many short ranges that overlap.
            const int low = round % 3 == 0 ? keyByte(random) : nearKey(random);
            const int wide = round % 3 == 0 ? keyByte(random) : std::min(255, low + nearKey(random) % 13);
            // One key below the low key is the smallest reversal. A low key of 0 stays at 0, so
            // that range is not reversed, and the expected flag below allows for it.
            const int high = round % 5 == 0 ? std::max(0, low - 1) : wide;  // every fifth round reversed
            KeygroupBlock block = prepareKeygroupBlock("S" + std::to_string(k));
            // The bytes are set directly, so ranges that are out of order or past 127 reach the
            // layout as they are.
            setParameter(block, keygroup_byte::keyLow, low);
            setParameter(block, keygroup_byte::keyHigh, high);
            ranges.emplace_back(low, high);
            program.keygroups.push_back(block);
        }
        const KeyMap map = layOutKeyMap(program);
        ASSERT_EQ(map.bands.size(), ranges.size());
        const double keyboardTop = map.keys.front().rect.y;
        std::size_t rows = 0;
        for (std::size_t i = 0; i < map.bands.size(); ++i) {
            const KeyMapBand& band = map.bands[i];
            const auto [low, high] = ranges[i];
            EXPECT_EQ(band.flagged, low > high || std::max(low, high) > 127) << low << "-" << high;
            EXPECT_GE(band.rect.x, 0);
            EXPECT_GE(band.rect.y, 0);
            EXPECT_LE(band.rect.right(), map.width);
            EXPECT_LE(band.rect.bottom(), keyboardTop);
            EXPECT_GT(band.rect.width, 0);
            rows = std::max(rows, band.row + 1);
            // Comparing with the earlier bands covers each pair once.
            for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(intersect(band.rect, map.bands[j].rect)) << "round " << round << ": " << i << ", " << j;
        }
        // Keygroups on one key need a row each, so this is the fewest rows possible. Placing them
        // in file order in the first free row could take more: 0-1, 5-6, 1-3 and 3-5 would need
        // three rows, though no key holds more than two.
        std::size_t mostOnAKey = 0;
        for (int key = 0; key <= 127; ++key) {
            const auto onKey = std::count_if(map.bands.begin(), map.bands.end(), [key](const KeyMapBand& b) { return b.firstKey <= key && key <= b.lastKey; });
            mostOnAKey = std::max(mostOnAKey, static_cast<std::size_t>(onKey));
        }
        EXPECT_EQ(rows, mostOnAKey) << "round " << round;
    }
}

// A click finds the key drawn under it: the black key where one lies over a white key, the white
// key below the black ones, nothing beside the keyboard.
TEST(KeyMap, APointFindsTheKeyDrawnThere) {
    const KeyMap map = layOutKeyMap(programContents("KEYS", {{"A", 60, 71}}));
    const auto keyRect = [&map](int key) { return std::find_if(map.keys.begin(), map.keys.end(), [key](const KeyMapKey& k) { return k.key == key; })->rect; };
    const KeyMapRect cSharp = keyRect(61), c = keyRect(60);
    EXPECT_EQ(keyAt(map, cSharp.x + cSharp.width / 2, cSharp.y + 1), 61);
    EXPECT_EQ(keyAt(map, c.x + 1, c.y + 1), 60);                          // the white key left of the black one
    EXPECT_EQ(keyAt(map, cSharp.x + 1, cSharp.bottom() + 1), 60);  // below the black key: C's front
    EXPECT_EQ(keyAt(map, c.x - 1, c.y + 1), std::nullopt);
    EXPECT_EQ(keyAt(map, c.x + 1, c.bottom() + 1), std::nullopt);
}

}  // namespace
}  // namespace tembrola
