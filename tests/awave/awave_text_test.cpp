/*
 * Checks the reading of Awave text listings from the smallest piece up: note names, key ranges and
 * quoted names first, then whole listings, where those pieces meet. Expected results sit in
 * tables, and the quoted-name and listing tables run once per line-break style, with the same
 * expectation for both. RecordingUi collects the messages shown to the user, so a listing is
 * judged by its messages as well as by the instrument returned. A last test feeds randomly altered
 * text to the reader and checks only limits that must hold for any input.
 */
#include "awave/awave_text.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/recording_ui.h"

namespace tembrola {
namespace {

using testing::RecordingUi;

// Listings come from Windows; every listing case runs with LF and with CR LF line breaks.
enum class LineBreaks { lf, crlf };

// Case texts are written with LF only; a CR goes in front of each LF when asked for. A CR already
// in the text is copied as it stands, so a case can hold a lone CR in both styles.
std::string withLineBreaks(std::string_view text, LineBreaks breaks) {
    std::string result;
    for (char c : text) {
        if (c == '\n' && breaks == LineBreaks::crlf) result += '\r';
        result += c;
    }
    return result;
}

std::string breaksName(LineBreaks breaks) { return breaks == LineBreaks::lf ? "LF" : "CRLF"; }

// An expected note of 0 means the text is no note name.
struct NoteCase {
    std::string_view text;
    std::uint8_t note;
};
// The values follow 24 + 12 * octave + semitone, with octave 0 when no digit is given: A3 is 24 +
// 36 + 9 = 69. The sum wraps at 256, so C20 is 24 + 240 = 264, which becomes 8. Text after the
// octave is ignored ("C3x"), but in place of it makes the name bad ("C#x"). E and B take no sharp,
// and flats and lower case are refused.
constexpr NoteCase kNotes[] = {
    {"C", 24},   {"C0", 24},  {"C#3", 61}, {"C3", 60},  {"A3", 69}, {"B3", 71}, {"G8", 127}, {"G#9", 140}, {"C10", 144},
    {"C3x", 60}, {"C#", 25},  {"E#3", 0},  {"B#3", 0},  {"Db3", 0}, {"c3", 0},  {"H3", 0},   {"C-1", 0},   {"C#x", 0},
    {"C20", 8},  {"E20", 12}, {"", 0},     {"F#", 30},  {"D9", 134}, {"E", 28},
};

TEST(ParseNoteName, GivesTheNoteNumberOrZero) {
    for (const NoteCase& c : kNotes) EXPECT_EQ(parseNoteName(c.text), c.note) << c.text;
}

// The two ends matter only when valid is true; the test never looks at them for a refused range.
struct RangeCase {
    std::string_view text;
    bool valid;
    std::uint8_t low, high;
};
// The order of the ends is not checked: "C3..B2" gives 60 and 59. Both dots must be there, and a
// range is stricter than its notes: "C" alone is a note in kNotes, yet "C..C#4" is refused.
constexpr RangeCase kRanges[] = {
    {"C0..G8", true, 24, 127},     {"C#3..D#4", true, 61, 75}, {"A3..A3", true, 69, 69}, {"C3..C10", true, 60, 144},
    {"C3..B2", true, 60, 59},      {"C3..C4x", true, 60, 72},  {"C3--C4", false, 0, 0},  {"C3.-C4", false, 0, 0},
    {"C..C#4", false, 0, 0},       {"C3.C4", false, 0, 0},     {"C#10..C#11", false, 0, 0}, {"C-1..G9", false, 0, 0},
    {"C3..H4", false, 0, 0},       {"C3....", false, 0, 0},    {"", false, 0, 0},
};

TEST(ParseKeyRange, AcceptsTwoNotesAroundTwoDots) {
    for (const RangeCase& c : kRanges) {
        const std::optional<KeyRange> range = parseKeyRange(c.text);
        // Compared before the range is dereferenced; a mismatch ends the whole test, so later rows
        // are not tried.
        ASSERT_EQ(range.has_value(), c.valid) << c.text;
        if (!range) continue;
        EXPECT_EQ(range->rangeLow, c.low) << c.text;
        EXPECT_EQ(range->rangeHigh, c.high) << c.text;
    }
}

TEST(SanitizeName, KeepsUpperCaseLettersAndDigitsOnly) {
    EXPECT_EQ(sanitizeName("Grand piano-2"), "GRAND PIANO 2");
    EXPECT_EQ(sanitizeName("piano/l"), "PIANO L");
    EXPECT_EQ(sanitizeName("a#b+c-d.e_"), "A B C D E ");
    // Replacement goes byte by byte: the accented letter takes two bytes in UTF-8 and so leaves
    // two blanks.
    EXPECT_EQ(sanitizeName("caf\xC3\xA9"), "CAF  ");
    EXPECT_EQ(sanitizeName(""), "");
}

// The name and the rest are checked together, because a reader that takes one byte too many or too
// few would spoil the token after the name.
struct QuoteCase {
    const char* what;
    std::string text;
    std::optional<std::string> name;  // nullopt: a bad name
    std::string rest;                 // what the stream still holds afterwards
};

// A quote closes the name only when a line break or the end of input follows, and that line break
// is consumed too. The character right after the opening quote is never taken as the closing one,
// so "''" at a line's end starts a name that runs into the next line. Without an opening quote the
// rest of the line is dropped. A name stops at 49 characters, leaving the remainder in the stream:
// of fifty x's, one x and the quote are still unread.
std::vector<QuoteCase> quoteCases() {
    const std::string fifty(50, 'x');
    const std::string fortyEight(48, 'y');
    return {
        {"a quote inside", "'it's'\nnext", "it's", "next"},
        {"a doubled quote stays", "'a''b'\nnext", "a''b", "next"},
        {"the third quote closes", "'abc'''\nnext", "abc''", "next"},
        {"an empty name runs on", "''\nab'\nnext", "'\nab", "next"},
        {"a quote then a blank", "'a' b'\n", "a' b", ""},
        {"a quote then a lone CR", "'a'\rb'\n", "a'\rb", ""},
        {"cut at 49, the rest unread", "'" + fifty + "'\nnext", std::string(49, 'x'), "x'\nnext"},
        {"a kept quote pair cut at 49", "'" + fortyEight + "'z'\n", fortyEight + "'", "z'\n"},
        {"end of input after a quote", "'abc'", "abc", ""},
        {"end of input inside", "'abc", "abc", ""},
        {"end of input after the opening quote", "'", "", ""},
        {"no opening quote", "Piano C2\nnext", std::nullopt, "next"},
        {"a double quote is no quote", "\"Piano\"\nnext", std::nullopt, "next"},
    };
}

// GoogleTest finds this overload through the type's namespace and prints the short label for a
// failing case instead of its raw contents.
void PrintTo(const QuoteCase& c, std::ostream* out) { *out << c.what; }

class ReadQuotedName : public ::testing::TestWithParam<std::tuple<QuoteCase, LineBreaks>> {};

TEST_P(ReadQuotedName, FollowsTheQuoteRules) {
    const auto& [c, breaks] = GetParam();
    std::istringstream in(withLineBreaks(c.text, breaks));
    ListingStream stream(in);
    // A bad name (nullopt) and an empty name differ here: a lone opening quote at the end of input
    // gives an empty string, not nullopt.
    EXPECT_EQ(readQuotedName(stream), c.name);
    std::string rest;
    for (int byte = stream.get(); byte != ListingStream::kEnd; byte = stream.get()) rest += static_cast<char>(byte);
    // CR LF reads as one line break, inside names too.
    EXPECT_EQ(rest, c.rest);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadQuotedName, ::testing::Combine(::testing::ValuesIn(quoteCases()), ::testing::Values(LineBreaks::lf, LineBreaks::crlf)),
                         [](const auto& paramInfo) {
                             std::string name = std::get<0>(paramInfo.param).what;
                             for (char& c : name) {
                                 // GoogleTest accepts only letters, digits and underscores in
                                 // these names. The cast matters because isalnum is undefined for
                                 // negative char values.
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             // The suffix keeps the LF and CRLF runs of one case apart, since test
                             // names must be unique. For the same reason two labels may not differ
                             // in punctuation alone.
                             return name + "_" + breaksName(std::get<1>(paramInfo.param));
                         });

// A plain copy of one waveform entry. The defaulted comparison lets a whole nested Layers value be
// checked with a single EXPECT_EQ.
struct Entry {
    int low, high, root;
    std::string name;
    bool operator==(const Entry&) const = default;
};
using Layers = std::vector<std::vector<Entry>>;

// Messages and success are separate on purpose: a bad program or waveform name is reported, yet
// the listing still succeeds. The defaults let failing cases leave out the name and layers.
struct ListingCase {
    const char* what;
    std::string text;
    std::vector<std::string> messages;
    bool succeeds;
    std::string instrumentName = {};
    Layers layers = {};
};

const std::string kBadFormat = "Error : Bad awave file format!\nAborting...";
const std::string kEndsEarly = "Error...\nThe Awave file ends before its end marker";

// Layer numbers must start at 0 and rise by one, so callers pass the position the layer will have.
std::string layerHead(int number) { return "Layer: " + std::to_string(number) + "\nkeyrange root waveform\n"; }

// The index in each wave name shows which entries were kept and in what order.
std::string entries(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "C3..C4 D3 'w" + std::to_string(i) + "'\n";
    return text;
}

std::vector<ListingCase> listingCases() {
    const std::string grandPiano =
        "Exported by Awave\ninstrument 'Grand Piano'\n"
        "Layer: 0\nkeyrange root waveform\nC0..B2 C2 'Piano C2'\nC3..B3 C3 'Piano C3'\nTotal 2 waveforms\n"
        "Layer: 1\nkeyrange root waveform\nC#3..D#4 D4 'Soft'\nTotal 1 waveform\n"
        "Total size: 12345 bytes\n";
    // Worked out with the note rule: B2 is 24 + 24 + 11 = 59, and D#4 is 24 + 48 + 3 = 75.
    const Layers grandPianoLayers{{{24, 59, 48, "Piano C2"}, {60, 71, 60, "Piano C3"}}, {{61, 75, 74, "Soft"}}};

    // Twenty layers is the most a listing may hold; the cases below add one more to reach the
    // limit. "Layer: 99" as the twenty-first gives the same message, so the count is checked
    // before the number.
    std::string twentyLayers = "instrument 'Big'\n";
    for (int k = 0; k < 20; ++k) twentyLayers += layerHead(k) + "Total\n";
    Layers twentyEmpty(20);

    // What entries(100) and entries(101) must both shrink to: w0 to w98, each C3..C4 with root D3,
    // that is 60, 72 and 62.
    std::vector<Entry> ninetyNine;
    for (int i = 0; i < 99; ++i) ninetyNine.push_back({60, 72, 62, "w" + std::to_string(i)});

    // Some rows show how one rule leads to another. A wave name of 60 letters is cut at 49, and
    // the other 11 are then read as a key range, which gives the format error. "Layer: 0keyrange"
    // works because the number stops at the first non-digit and the heading follows. A badly
    // written program name still succeeds with an empty name, while a listing with no "instrument"
    // at all fails. Nothing after the closing "size:" is read.
    return {
        {"worked example", grandPiano, {}, true, "Grand Piano", grandPianoLayers},
        {"size first is no end", "size: instrument 'X'\nsize:", {}, true, "X"},
        {"layers before the name", layerHead(0) + "C0..B2 C2 'a'\nTotal\ninstrument 'Late'\nsize:", {}, true, "Late", {{{24, 59, 48, "a"}}}},
        {"only the first name counts", "instrument 'One'\ninstrument 'Two'\nsize:", {}, true, "One"},
        {"no layers", "instrument 'X'\nsize:", {}, true, "X"},
        {"keywords are case-sensitive", "instrument 'X'\nlayer: 0 Layer keyrange root waveform\nC0..B2 C2 'a'\nsize:", {}, true, "X"},
        {"first layer numbered 1", "instrument 'X'\n" + layerHead(1) + "Total\nsize:", {kBadFormat}, false},
        {"layers out of order", "instrument 'X'\n" + layerHead(0) + "Total\n" + layerHead(2) + "Total\nsize:", {kBadFormat}, false},
        {"layer number not a number", "instrument 'X'\nLayer: zero\nkeyrange root waveform\nTotal\nsize:", {kBadFormat}, false},
        {"layer number then text", "instrument 'X'\nLayer: 0keyrange root waveform\nTotal\nsize:", {}, true, "X", {{}}},
        {"headings in another order", "instrument 'X'\nLayer: 0\nkeyrange waveform root\nTotal\nsize:", {kBadFormat}, false},
        {"a heading missing", "instrument 'X'\nLayer: 0\nkeyrange root\nC0..B2 C2 'a'\nTotal\nsize:", {kBadFormat}, false},
        {"twenty layers", twentyLayers + "size:", {}, true, "Big", twentyEmpty},
        {"a twenty-first layer", twentyLayers + layerHead(20) + "Total\nsize:", {"Too Many Layers"}, false},
        {"twenty-first layer with any number", twentyLayers + "Layer: 99\nsize:", {"Too Many Layers"}, false},
        {"layer closed by the next layer", "instrument 'X'\n" + layerHead(0) + layerHead(1) + "C0..B2 C2 'a'\nTotal\nsize:", {}, true, "X",
         {{}, {{24, 59, 48, "a"}}}},
        {"entry with only its range dropped", "instrument 'X'\n" + layerHead(0) + "C0..B2 C2 'a'\nC3..B3\nTotal\nsize:", {}, true, "X",
         {{{24, 59, 48, "a"}}}},
        {"ninety-nine entries kept", "instrument 'X'\n" + layerHead(0) + entries(100) + "Total\nsize:", {}, true, "X", {ninetyNine}},
        {"after ninety-nine the next layer", "instrument 'X'\n" + layerHead(0) + entries(101) + "Total\n" + layerHead(1) + "Total\nsize:", {}, true,
         "X", {ninetyNine, {}}},
        {"tokens after Total passed over", "instrument 'X'\n" + layerHead(0) + "Total 0 waveforms keyrange root C0..B2\nsize:", {}, true, "X", {{}}},
        {"size right after Total", "instrument 'X'\n" + layerHead(0) + "Total size: Layer: 5 garbage", {}, true, "X", {{}}},
        {"a name after Total", layerHead(0) + "Total instrument 'After'\nsize:", {}, true, "After", {{}}},
        {"low end above high end", "instrument 'X'\n" + layerHead(0) + "C3..B2 C3 'a'\nTotal size:", {}, true, "X", {{{60, 59, 60, "a"}}}},
        {"wrapping notes", "instrument 'X'\n" + layerHead(0) + "E20..G8 G#9 'a'\nTotal size:", {}, true, "X", {{{12, 127, 140, "a"}}}},
        {"bad key range", "instrument 'X'\n" + layerHead(0) + "C0-B2 C2 'a'\nTotal\nsize:", {kBadFormat}, false},
        {"bad root", "instrument 'X'\n" + layerHead(0) + "C0..B2 c2 'a'\nTotal\nsize:", {kBadFormat}, false},
        {"a long wave name spills", "instrument 'X'\n" + layerHead(0) + "C0..B2 C2 '" + std::string(60, 'n') + "'\nTotal\nsize:", {kBadFormat}, false},
        {"no instrument name", layerHead(0) + "Total\nsize:", {"Error...\nBad Awave file"}, false},
        {"bad program name", "instrument Grand Piano\nsize:", {"Error...\nBad name of program"}, true, ""},
        {"bad waveform name", "instrument 'X'\n" + layerHead(0) + "C0..B2 C2 Piano C2\nC3..B3 C3 'ok'\nTotal\nsize:", {"Error...\nBad name of waveform"},
         true, "X", {{{60, 71, 60, "ok"}}}},
        // A missing name costs its own entry only: reading goes on at the next line's token.
        {"a wave name missing at the end of its line", "instrument 'X'\n" + layerHead(0) + "C0..B2 C2\nC3..B3 C3 'w'\nTotal\nsize:",
         {"Error...\nBad name of waveform"}, true, "X", {{{60, 71, 60, "w"}}}},
        {"a wave name missing before a blank line", "instrument 'X'\n" + layerHead(0) + "C0..B2 C2 \n\n C3..B3 C3 'w'\nTotal\nsize:",
         {"Error...\nBad name of waveform"}, true, "X", {{{60, 71, 60, "w"}}}},
        {"a wave name missing before Total", "instrument 'X'\n" + layerHead(0) + "C0..B2 C2\nTotal\nsize:", {"Error...\nBad name of waveform"}, true, "X", {{}}},
        {"a wave name on the next line", "instrument 'X'\n" + layerHead(0) + "C0..B2 C2\n'w'\nTotal\nsize:", {}, true, "X", {{{24, 59, 48, "w"}}}},
        {"an instrument name missing before a layer", "instrument\n" + layerHead(0) + "C0..B2 C2 'a'\nTotal\nsize:", {"Error...\nBad name of program"},
         true, "", {{{24, 59, 48, "a"}}}},
        {"a long token is one token", "instrument 'X'\n" + std::string(99, 'a') + "Layer:\nsize:", {}, true, "X"},
        {"empty", "", {kEndsEarly}, false},
        {"no end marker", "instrument 'X'\n", {kEndsEarly}, false},
        {"ends after instrument", "instrument\n", {kEndsEarly}, false},
        {"ends after Layer:", "instrument 'X'\nLayer:", {kEndsEarly}, false},
        {"ends in the headings", "instrument 'X'\nLayer: 0 keyrange", {kEndsEarly}, false},
        {"ends in an entry", "instrument 'X'\n" + layerHead(0) + "C0..B2 C2", {kEndsEarly}, false},
        {"ends after an entry", "instrument 'X'\n" + layerHead(0) + "C0..B2 C2 'a'", {kEndsEarly}, false},
    };
}

void PrintTo(const ListingCase& c, std::ostream* out) { *out << c.what; }

class ReadAwaveText : public ::testing::TestWithParam<std::tuple<ListingCase, LineBreaks>> {};

TEST_P(ReadAwaveText, ReadsOrFailsWithItsMessage) {
    const auto& [c, breaks] = GetParam();
    std::istringstream in(withLineBreaks(c.text, breaks));
    RecordingUi ui;
    const std::optional<AwaveInstrument> instrument = readAwaveText(in, ui);
    // Checked before success, so cases with an empty list also prove that nothing was reported.
    EXPECT_EQ(ui.messages, c.messages);
    ASSERT_EQ(instrument.has_value(), c.succeeds);
    // Failing cases end here; the lines below need an instrument.
    if (!instrument) return;
    EXPECT_EQ(instrument->instrumentName, c.instrumentName);
    Layers layers;
    for (const AwaveLayer& layer : instrument->layers) {
        EXPECT_EQ(layer.waveformCount(), layer.waveforms.size());
        // The reference is used only within this pass, since adding the next layer may move the
        // earlier ones.
        std::vector<Entry>& entries = layers.emplace_back();
        for (const AwaveWaveform& w : layer.waveforms) entries.push_back({w.rangeLow, w.rangeHigh, w.rootKey, w.waveName});
    }
    EXPECT_EQ(layers, c.layers);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadAwaveText, ::testing::Combine(::testing::ValuesIn(listingCases()), ::testing::Values(LineBreaks::lf, LineBreaks::crlf)),
                         [](const auto& paramInfo) {
                             std::string name = std::get<0>(paramInfo.param).what;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name + "_" + breaksName(std::get<1>(paramInfo.param));
                         });

// Arbitrary bytes (mangled listings and plain noise) end in a result or a failure, never in a
// crash, an over-read or a hang; the sanitizer build watches the memory.
TEST(ReadAwaveText, EndsOnArbitraryBytes) {
    const std::string seed = "instrument 'Grand Piano'\nLayer: 0\nkeyrange root waveform\nC0..B2 C2 'Piano C2'\n'' ''\nTotal\nsize:";
    // Mostly characters that mean something in a listing, so that edits often land near valid
    // syntax. The byte 0xFF is -1 as a signed char, the usual end-of-input value, and would expose
    // a reader that confuses the two.
    const std::string alphabet = "'\r\n \t.#CDEGAB0123456789Layer:Totalsize:instrumentkeyrangerootwaveform\xff";
    // The fixed seed makes a failing round repeatable with the same build.
    std::mt19937 random(1234);
    for (int round = 0; round < 3000; ++round) {
        std::string text = seed;
        const int edits = 1 + static_cast<int>(random() % 8);
        for (int e = 0; e < edits; ++e) {
            // The position may equal the size, so text can also be added at the very end.
            const std::size_t at = random() % (text.size() + 1);
            switch (random() % 3) {
                case 0: text.insert(at, 1, alphabet[random() % alphabet.size()]); break;
                case 1: if (at < text.size()) text.erase(at, 1); break;
                // Repeats a piece of up to 39 bytes. The modulo never divides by zero: at most
                // eight edits, each erasing one byte at most, cannot empty the seed.
                default: text.insert(at, text.substr(random() % text.size(), random() % 40)); break;
            }
        }
        // Each fourth round throws the edits away and uses 0 to 299 bytes of pure noise instead,
        // which includes the empty listing.
        if (round % 4 == 0) {
            text.resize(random() % 300);
            for (char& c : text) c = static_cast<char>(random());
        }
        std::istringstream in(text);
        RecordingUi ui;
        const std::optional<AwaveInstrument> instrument = readAwaveText(in, ui);
        if (!instrument) {
            // A failure must never be silent: the user has to be told something.
            EXPECT_FALSE(ui.messages.empty());
            continue;
        }
        EXPECT_LE(instrument->instrumentName.size(), kAwaveMaxNameLength);
        EXPECT_LE(instrument->layers.size(), kAwaveMaxLayers);
        for (const AwaveLayer& layer : instrument->layers) {
            EXPECT_LE(layer.waveformCount(), kAwaveMaxWaveforms);
            for (const AwaveWaveform& w : layer.waveforms) {
                EXPECT_LE(w.waveName.size(), kAwaveMaxNameLength);
                // Zero is the parser's sign for a bad note, so it must never reach a stored entry.
                // No upper bound is checked, because notes above 127 are accepted, such as G#9 as
                // 140.
                EXPECT_NE(w.rangeLow, 0);
                EXPECT_NE(w.rangeHigh, 0);
                EXPECT_NE(w.rootKey, 0);
            }
        }
    }
}

}  // namespace
}  // namespace tembrola
