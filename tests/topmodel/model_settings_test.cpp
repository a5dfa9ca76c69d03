/*
 * Checks how numbers typed into the model dialog are parsed, which preset values belong to each
 * model, and how those values become the texts of the dialog's record. The parsing test runs over
 * a table, the record tests compare fields one by one. The last test fills every value with a
 * different number, since the presets repeat numbers such as 0 and 99 and could hide two swapped
 * fields.
 */
#include "topmodel/model_settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace tembrola {
namespace {

struct DecimalCase {
    std::string_view text;
    std::int64_t number;
};
// The rows fix the rule: skip leading white space, take at most one sign, then read digits up to
// the first other character. Where no digit follows directly, the result is 0, so "- 5" gives 0
// while " -12 " gives -12.
constexpr DecimalCase kDecimals[] = {
    {"", 0},      {"42", 42},          {"  7", 7},     {"\t\n\v\f\r 3", 3}, {"+8", 8},   {"-1", -1},
    {"12ab", 12}, {"ab", 0},           {"-", 0},       {"- 5", 0},          {"--1", 0},  {"+-1", 0},
    {"4 5", 4},   {"007", 7},          {"300", 300},   {"-300", -300},      {"9x9", 9},  {" -12 ", -12},
    // 2^64 + 300: wraps instead of overflowing, so the low bits stay those of 300.
    {"18446744073709551916", 300},
};

TEST(ParseDecimalTest, ReadsTypedNumbers) {
    for (const DecimalCase& c : kDecimals) EXPECT_EQ(parseDecimal(c.text), c.number) << '"' << c.text << '"';
}

TEST(ModelValuesTest, PresetsForEachModel) {
    // Addresses are compared, not contents: presetValues must return a reference to the shared
    // constant, and a copy with equal numbers would fail.
    EXPECT_EQ(&presetValues(ModelKind::simple), &kSimpleValues);
    EXPECT_EQ(&presetValues(ModelKind::moogBass), &kMoogBassValues);
    EXPECT_EQ(&presetValues(ModelKind::pad), &kPadValues);
    EXPECT_EQ(&presetValues(ModelKind::custom), &kSimpleValues) << "Custom starts from Simple's values";
}

TEST(ModelValuesTest, RecordHoldsTheTextsTheDialogShows) {
    const ModelSettings simple = settingsFromValues(ModelKind::simple, kSimpleValues);
    EXPECT_EQ(simple.model, 0);
    EXPECT_EQ(simple.cutOff, "99");
    EXPECT_EQ(simple.ampEnvS, "99");
    EXPECT_EQ(simple.ampEnvR, "45");
    EXPECT_EQ(simple.portamentoMode, "Off");
    EXPECT_EQ(simple.portamentoValue, "0");
    EXPECT_EQ(simple.legato, 0);

    const ModelSettings moog = settingsFromValues(ModelKind::moogBass, kMoogBassValues);
    EXPECT_EQ(moog.model, 1);
    EXPECT_EQ(moog.portamentoMode, "Time");
    EXPECT_EQ(moog.portamentoValue, "17");
    EXPECT_EQ(moog.cutOff, "0");
    EXPECT_EQ(moog.ampEnvD, "60");
    EXPECT_EQ(moog.ampEnvR, "60");
    EXPECT_EQ(moog.filterEnvR2, "50");
    EXPECT_EQ(moog.filterEnvR4, "50");
    EXPECT_EQ(moog.filterEnvL1, "90");

    const ModelSettings pad = settingsFromValues(ModelKind::pad, kPadValues);
    EXPECT_EQ(pad.model, 2);
    EXPECT_EQ(pad.ampEnvA, "80");
    EXPECT_EQ(pad.ampEnvD, "60");
    EXPECT_EQ(pad.ampEnvS, "99");
    EXPECT_EQ(pad.ampEnvR, "85");

    ModelValues custom = kSimpleValues;
    custom.portamento = PortamentoMode::rate;
    custom.legato = true;
    // The kind and the values are independent arguments: Simple's numbers with two changes are
    // recorded under model 3, because the number follows the kind alone.
    const ModelSettings customSettings = settingsFromValues(ModelKind::custom, custom);
    EXPECT_EQ(customSettings.model, 3);
    EXPECT_EQ(customSettings.portamentoMode, "Rate");
    EXPECT_EQ(customSettings.legato, 1);
}

TEST(ModelValuesTest, EveryValueGoesToItsOwnText) {
    // Distinct numbers, so a value given to the wrong text shows.
    const ModelValues v{PortamentoMode::time, 9, false, 11, 12, 13, 14, 15, 16, 21, 22, 23, 24, 31, 32, 33, 34};
    const ModelSettings settings = settingsFromValues(ModelKind::custom, v);
    // The first member of each pair is a reference into settings, so settings must outlive the
    // table. The rows follow the order of the numbers in v, rates 21 to 24 before levels 31 to 34.
    const std::pair<const std::string&, const char*> kTexts[] = {
        {settings.portamentoValue, "9"}, {settings.cutOff, "11"},      {settings.resonance, "12"},   {settings.ampEnvA, "13"},
        {settings.ampEnvD, "14"},        {settings.ampEnvS, "15"},     {settings.ampEnvR, "16"},     {settings.filterEnvR1, "21"},
        {settings.filterEnvR2, "22"},    {settings.filterEnvR3, "23"}, {settings.filterEnvR4, "24"}, {settings.filterEnvL1, "31"},
        {settings.filterEnvL2, "32"},    {settings.filterEnvL3, "33"}, {settings.filterEnvL4, "34"},
    };
    for (const auto& [text, expected] : kTexts) EXPECT_EQ(text, expected);
}

}  // namespace
}  // namespace tembrola
