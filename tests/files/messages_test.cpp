// Reports that count things read as English for one thing and for many.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "files/messages.h"

namespace tembrola {
namespace {

TEST(CountedReports, OneThingTakesTheSingular) {
    struct Case {
        std::function<std::string(std::size_t)> message;
        const char* one;
        const char* three;
    };
    const Case cases[] = {
        {[](std::size_t n) { return zonesOutsideKeys(n, "zone", "zones", 24, 120); }, "1 zone lies wholly outside keys 24..120 and is left out",
         "3 zones lie wholly outside keys 24..120 and are left out"},
        {[](std::size_t n) { return keyRangesCut(n, 24, 120); }, "1 key range is cut to keys 24..120", "3 key ranges are cut to keys 24..120"},
        {pitchClamped, "1 wave plays at a pitch outside notes 0..127: its unity note is held at the nearest",
         "3 waves play at a pitch outside notes 0..127: their unity note is held at the nearest"},
        {soundFontPairsMixed, "1 stereo pair is mixed to one channel, (left + right) / 2 (--stereo keeps both)",
         "3 stereo pairs are mixed to one channel, (left + right) / 2 (--stereo keeps both)"},
        {[](std::size_t n) { return zonesWithoutPoints(n, "zone", "zones"); }, "1 zone plays no points and is left out", "3 zones play no points and are left out"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.message(1), c.one);
        EXPECT_EQ(c.message(3), c.three);
    }
}

// A name that is empty or has a blank at an edge (a preset without a name, a kit instrument's
// padded name) is quoted, so that no message has a double blank and its edges show.
TEST(NamesInMessages, AnEmptyOrBlankEdgedNameIsQuoted) {
    const std::pair<std::string, const char*> cases[] = {
        {tooManyKeygroups("Preset", "", 120, 99), "Preset \"\" is not converted: it needs 120 keygroups, and a program holds at most 99"},
        {tooManyKeygroups("Preset", "Pad ", 120, 99), "Preset \"Pad \" is not converted: it needs 120 keygroups, and a program holds at most 99"},
        {tooManyKeygroups("Preset", "Pad", 120, 99), "Preset Pad is not converted: it needs 120 keygroups, and a program holds at most 99"},
        {sfzSoundMissing("", "No such file or directory"), "the sound \"\" cannot be opened: No such file or directory"},
        {hydrogenLayerNoVelocity(" Kick", "k.wav", "", "2"),
         "Instrument \" Kick\": the layer of k.wav (velocities \"\" to 2) sounds at no velocity 0..127 and is left out"},
    };
    for (const auto& [message, expected] : cases) {
        EXPECT_EQ(message, expected);
        EXPECT_EQ(message.find("  "), std::string::npos) << message;
    }
}

}  // namespace
}  // namespace tembrola
