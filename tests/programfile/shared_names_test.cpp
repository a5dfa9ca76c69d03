/*
 * Checks how item names look on the sampler and which items can no longer be told apart there. The
 * tests follow the data: one name is shown in 12 characters, names are grouped by that shown form,
 * and the groups are turned into a message. The last test builds its groups by hand, so it does
 * not depend on the grouping.
 */
#include "programfile/shared_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tembrola {
namespace {

// The sampler shows digits, blanks, A-Z and "#+-."; every other byte shows as a blank.
TEST(SharedNamesTest, NamesAsTheSamplerShowsThem) {
    struct Case {
        std::string_view text, shown;
    };
    constexpr Case kCases[] = {
        {"KICK", "KICK        "},
        {"BASSDRUM_HAR", "BASSDRUM HAR"},
        {"snare", "            "},
        {"A#+-.9", "A#+-.9      "},
        {"THIRTEEN CHAR", "THIRTEEN CHA"},
        {"", "            "},
    };
    for (const Case& c : kCases) EXPECT_EQ(samplerShownName(c.text), c.shown) << c.text;
}

TEST(SharedNamesTest, GroupsOfNamesShownAlikeInTheOrderOfTheirFirstItem) {
    // The last name is not padded, yet it joins "KICK 1      " because the shown forms are
    // compared. HAT and KICK-1 each stand alone and so form no group.
    const std::vector<NamedItem> names = {
        {"SNARE       ", "snare.wav"},   {"KICK_1      ", "kick_1.wav"}, {"HAT         ", "hat.wav"},
        {"KICK 1      ", "kick 1.wav"},  {"SNARE       ", "Snare.WAV"},  {"KICK-1      ", "kick-1.wav"},
        {"KICK_1", "KICK_1.wav"},
    };
    const std::vector<SharedName> shared = findSharedNames(names);
    ASSERT_EQ(shared.size(), 2u);
    EXPECT_EQ(shared[0].name, "SNARE       ");
    EXPECT_EQ(shared[0].items, (std::vector<std::string>{"snare.wav", "Snare.WAV"}));
    EXPECT_EQ(shared[1].name, "KICK 1      ") << "\"_\" shows as a blank, \"-\" as itself";
    EXPECT_EQ(shared[1].items, (std::vector<std::string>{"kick_1.wav", "kick 1.wav", "KICK_1.wav"}));
    EXPECT_TRUE(findSharedNames(std::vector<NamedItem>{{"A", "a.wav"}, {"B", "b.wav"}}).empty());
}

TEST(SharedNamesTest, TextListsEachNameWithItsItems) {
    const std::vector<SharedName> shared = {{"KICK        ", {"kick.wav", "Kick.WAV"}}, {"            ", {".wav", "_.wav"}}};
    EXPECT_EQ(sharedNamesText("Shared:", shared), "Shared:\n  \"KICK\": kick.wav, Kick.WAV\n  (a name of blanks): .wav, _.wav");
    // No groups give no text at all, not even the heading.
    EXPECT_EQ(sharedNamesText("Shared:", {}), "");
}

}  // namespace
}  // namespace tembrola
