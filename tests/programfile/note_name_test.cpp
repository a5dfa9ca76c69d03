#include "programfile/note_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace tembrola {
namespace {

// Key 60 is C3 and key 24 is C0; keys below C0 have no name and show as their numbers.
struct KeyCase {
    int key;
    std::string_view text;
    bool named;
};

constexpr KeyCase kKeys[] = {
    {0, "0", false},    {23, "23", false},  {24, "C0", true},   {35, "B0", true},  {36, "C1", true},
    {59, "B2", true},   {60, "C3", true},   {61, "C#3", true},  {70, "A#3", true}, {120, "C8", true},
    {127, "G8", true},
};

TEST(NoteName, NamesKeysFromC0AndNumbersTheRest) {
    for (const KeyCase& c : kKeys) {
        EXPECT_EQ(keyText(c.key), c.text) << c.key;
        EXPECT_EQ(noteName(c.key).has_value(), c.named) << c.key;
    }
}

TEST(NoteName, EveryKeyTextReadsBackAsItsKey) {
    for (const KeyCase& c : kKeys) EXPECT_EQ(keyFromText(c.text), c.key) << c.text;
}

// What a user types for a key: names in either letter case, flats, numbers; anything else, and
// keys past 0..127, are no key.
struct TypedKey {
    std::string_view text;
    std::optional<int> key;
};

constexpr TypedKey kTypedKeys[] = {
    {"c3", 60},      {"F#4", 78},      {"Db3", 61},       {"Cb3", 59},      {"G8", 127},     {"G#8", std::nullopt},
    {"127", 127},    {"128", std::nullopt}, {"-1", std::nullopt}, {"C-1", std::nullopt}, {"H3", std::nullopt},
    {"C", std::nullopt}, {"C3x", std::nullopt}, {"60.5", std::nullopt}, {"", std::nullopt}, {"#3", std::nullopt},
    {"C99999999999", std::nullopt},
};

TEST(NoteName, ReadsTheKeysUsersType) {
    for (const TypedKey& c : kTypedKeys) EXPECT_EQ(keyFromText(c.text), c.key) << '"' << c.text << '"';
}

}  // namespace
}  // namespace tembrola
