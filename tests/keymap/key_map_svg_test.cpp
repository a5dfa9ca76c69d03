/*
 * Lays out small programs, writes each map as SVG and checks the text by counting and locating
 * pieces of it, without parsing the XML. Positions in the text stand for drawing order, since SVG
 * paints later elements over earlier ones. The first test covers structure and order, the second
 * the escaping of texts.
 */
#include "keymap/key_map_svg.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/program_image.h"

namespace tembrola {
namespace {

using testing::programContents;

// The search resumes one character after each hit, so overlapping hits would count too.
std::size_t count(const std::string& text, const std::string& part) {
    std::size_t found = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
    return found;
}

TEST(KeyMapSvg, DrawsTheKeysThenTheBandsThenTheTexts) {
    // The second range is reversed on purpose, to get one flagged band beside a plain one.
    const KeyMap map = layOutKeyMap(programContents("DRUMS", {{"KICK", 36, 36}, {"ODD", 40, 38}}));
    const std::string svg = keyMapSvg(map);
    EXPECT_TRUE(svg.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\""));
    EXPECT_TRUE(svg.ends_with("</svg>\n"));
    EXPECT_EQ(count(svg, "class=\"white-key\""), 7u);  // C1 to B1
    EXPECT_EQ(count(svg, "class=\"black-key\""), 5u);
    // The closing quote belongs to the pattern: without it the flagged band would be counted here
    // as well.
    EXPECT_EQ(count(svg, "class=\"band\""), 1u);
    EXPECT_EQ(count(svg, "class=\"band flagged\""), 1u);
    EXPECT_EQ(count(svg, "stroke-dasharray"), 1u);  // the flagged band alone
    EXPECT_EQ(count(svg, "<text "), map.texts.size());
    // Later elements are drawn over earlier ones: the bands over the keys, the labels over both.
    EXPECT_LT(svg.rfind("-key\""), svg.find("class=\"band"));
    // The last band is compared with the first text, which puts the whole group before the other.
    EXPECT_LT(svg.rfind("class=\"band"), svg.find("<text "));
    EXPECT_NE(svg.find("width=\"" + std::to_string(static_cast<int>(map.width)) + "\""), std::string::npos);
}

TEST(KeyMapSvg, WritesTextsWithTheirXmlCharactersAsEntities) {
    KeyMap map = layOutKeyMap(programContents("P", {}));
    // The map is changed after its layout, so the special characters reach the writer untouched by
    // the layout.
    map.title = "Bass & <Drums> \"1\"";
    map.texts.push_back({"A&B", 10, 20, 11, TextFont::mono, true, false});
    const std::string svg = keyMapSvg(map);
    EXPECT_NE(svg.find("<title>Bass &amp; &lt;Drums&gt; &quot;1&quot;</title>"), std::string::npos);
    EXPECT_NE(svg.find(">A&amp;B</text>"), std::string::npos);
    EXPECT_NE(svg.find("transform=\"rotate(-90 10 20)\""), std::string::npos);  // reads upwards from its baseline's start
    EXPECT_EQ(svg.find("Bass & "), std::string::npos);
}

}  // namespace
}  // namespace tembrola
