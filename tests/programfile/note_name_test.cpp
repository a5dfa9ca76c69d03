#include "programfile/note_name.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tembrola
