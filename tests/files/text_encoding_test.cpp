#include "files/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace tembrola {
namespace {

// Code page 1252 as Windows publishes it, each byte with the UTF-8 of its character.
TEST(Utf8FromCp1252, GivesEachByteItsCharacter) {
    struct Case {
        std::string cp1252;
        std::string utf8;
    };
    const Case kCases[] = {
        {"Kick 01", "Kick 01"},                         // ASCII as it is
        {"Caf\xE9 \xE9", "Caf\xC3\xA9 \xC3\xA9"},       // U+00E9, Latin-1's half
        {"\x80", "\xE2\x82\xAC"},                       // euro sign U+20AC
        {"\x8A\x9F", "\xC5\xA0\xC5\xB8"},               // U+0160, U+0178
        {"\x99", "\xE2\x84\xA2"},                       // trade mark U+2122
        {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},  // undefined: the control characters
        {"\xA0\xFF", "\xC2\xA0\xC3\xBF"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(utf8FromCp1252(c.cp1252), c.utf8) << c.cp1252;
        EXPECT_TRUE(isUtf8(c.utf8)) << c.utf8;
    }
}

TEST(DecodeUtf8, TakesWellFormedSequencesOnly) {
    struct Case {
        std::string text;
        char32_t codePoint;  // 0 with length 0: refused
        std::size_t length;
    };
    const Case kCases[] = {
        {"A", U'A', 1},
        {"\xC3\xA9x", 0xE9, 2},
        {"\xE9\xBC\x93", 0x9F13, 3},
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
        {"\xE9t", 0, 0},              // a Latin-1 byte: its continuation is missing
        {"\x80", 0, 0},               // a continuation byte alone
        {"\xC3", 0, 0},               // cut short
        {"\xC0\xAF", 0, 0},           // overlong "/"
        {"\xE0\x80\xAF", 0, 0},       // overlong again
        {"\xED\xA0\x80", 0, 0},       // a surrogate
        {"\xF4\x90\x80\x80", 0, 0},   // past U+10FFFF
        {"\xF8\x88\x80\x80\x80", 0, 0},  // five bytes
        {"", 0, 0},
    };
    for (const Case& c : kCases) {
        const std::optional<DecodedCharacter> decoded = decodeUtf8(c.text);
        if (c.length == 0) {
            EXPECT_FALSE(decoded) << c.text;
            EXPECT_FALSE(isUtf8(c.text) && !c.text.empty()) << c.text;
        } else {
            ASSERT_TRUE(decoded) << c.text;
            EXPECT_EQ(decoded->codePoint, c.codePoint) << c.text;
            EXPECT_EQ(decoded->length, c.length) << c.text;
        }
    }
}

TEST(EscapedText, ShowsControlCharactersAndStrayBytesAsTheirNumbers) {
    struct Case {
        std::string text;
        std::string escaped;
        std::string keepingLineBreaks;
    };
    const Case kCases[] = {
        {"Kick 01.wav", "Kick 01.wav", "Kick 01.wav"},
        {"Caf\xC3\xA9 \xE9\xBC\x93", "Caf\xC3\xA9 \xE9\xBC\x93", "Caf\xC3\xA9 \xE9\xBC\x93"},  // UTF-8 stays
        {"a\x1b]0;owned\x07" "b", "a\\x1b]0;owned\\x07b", "a\\x1b]0;owned\\x07b"},  // an OSC sequence and BEL
        {"one\ntwo\r\t", "one\\x0atwo\\x0d\\x09", "one\ntwo\\x0d\\x09"},
        {"caf\xE9", "caf\\xe9", "caf\\xe9"},                      // Latin-1: not UTF-8
        {"\x7f\xC2\x9b", "\\x7f\\xc2\\x9b", "\\x7f\\xc2\\x9b"},  // DEL and the C1 introducer U+009B
        {std::string("nul\0end", 7), "nul\\x00end", "nul\\x00end"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(escapedText(c.text), c.escaped) << c.text;
        EXPECT_EQ(escapedText(c.text, LineBreaks::keep), c.keepingLineBreaks) << c.text;
    }
}

// What a console writer may hand on now: a character whose bytes are not all there waits.
TEST(WholeUtf8Prefix, HoldsBackACharacterCutShort) {
    struct Case {
        std::string text;
        std::size_t whole;
    };
    const Case kCases[] = {
        {"", 0},
        {"Clap", 4},
        {"Clap\xC3\xA8", 6},
        {"Clap\xC3", 4},
        {"\xF0\x9F\x98", 0},
        {"a\xF0\x9F\x98\x80", 5},
        {"a\xE9\xBC", 1},
        {"\x80\x80\x80\x80\x80", 5},  // no lead byte within reach: nothing to wait for
        {"a\xE9", 1},                     // a Latin-1 byte looks like a lead byte; the next write tells
    };
    for (const Case& c : kCases) EXPECT_EQ(wholeUtf8Prefix(c.text), c.whole) << c.text;
}

}  // namespace
}  // namespace tembrola
