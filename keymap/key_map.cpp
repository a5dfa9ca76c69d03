#include "keymap/key_map.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

#include "programfile/note_name.h"

namespace tembrola {
namespace {

// The picture's measures, in pixels.
constexpr double kMargin = 16;
constexpr double kTitleSize = 16;
constexpr double kTitleGap = 12;       // between the title and the highest row
constexpr double kColumn = 14;         // one key on the grid that the bands follow
constexpr double kWhiteKeyHeight = 72;
constexpr double kBlackKeyHeight = 44;
constexpr double kKeyNameSize = 9;
constexpr double kKeyNameRise = 6;     // from the bottom of a C to its name's baseline
constexpr double kRowGap = 4;
constexpr double kBandGap = 1;         // on either side, so that neighbouring bands stay apart
constexpr double kLabelSize = 11;
constexpr double kLineHeight = 14;
constexpr double kLabelPad = 4;
// Estimates of the fonts' measures, as fractions of their size: the labels use a monospaced font
// whose characters are 0.6 of the size wide; a little more keeps a label inside its band whatever
// font draws it.
constexpr double kMonoAdvance = 0.65;
constexpr double kSansAdvance = 0.6;
constexpr double kAscent = 0.8;

constexpr int kDefaultOctave = 60;  // C3, shown when a program has no keygroup

// Where each key of an octave lies, in grid columns from the octave's C: the white keys share the
// width of the black ones beside them, so every key's top lines up with its column.
struct KeyShape {
    bool black;
    double left, right;
};
constexpr std::array<KeyShape, kKeysPerOctave> kOctave = {{
    {false, 0, 1.5}, {true, 1, 2},      {false, 1.5, 3.5}, {true, 3, 4},   {false, 3.5, 5},   {false, 5, 6.5},
    {true, 6, 7},    {false, 6.5, 8.5}, {true, 8, 9},      {false, 8.5, 10.5}, {true, 10, 11}, {false, 10.5, 12},
}};

constexpr Colour kWhiteKey{255, 255, 255}, kBlackKey{34, 34, 34}, kKeyOutline{0, 0, 0};
constexpr Colour kBandOutline{68, 68, 68};
// Light fills, told apart on screen and still pale on a grey printout.
constexpr std::array<Colour, 6> kBandFills = {{
    {207, 226, 243}, {217, 234, 211}, {255, 242, 204}, {217, 210, 233}, {252, 229, 205}, {208, 224, 227},
}};
constexpr KeyMapPaint kFlaggedPaint{{250, 215, 215}, {178, 34, 34}, true};

int octaveStart(int key) { return key - key % kKeysPerOctave; }

std::string keygroupsText(std::size_t count) { return std::to_string(count) + (count == 1 ? " keygroup" : " keygroups"); }

std::string shownOrBlank(std::string name) { return name.empty() ? "(blank)" : name; }

// The band of one keygroup before it has a row: its keys and its label's lines.
KeyMapBand bandOf(const KeygroupBlock& block, std::size_t index) {
    KeyMapBand band{};
    band.keygroup = index;
    band.keyLow = parameterAt(block, keygroup_byte::keyLow);
    band.keyHigh = parameterAt(block, keygroup_byte::keyHigh);
    band.firstKey = std::min({band.keyLow, band.keyHigh, kHighestKey});
    band.lastKey = std::min(std::max(band.keyLow, band.keyHigh), kHighestKey);

    band.lines.push_back(shownOrBlank(shownSamplerName(block, keygroup_byte::zone1SampleName)));
    for (int zone = 2; zone <= 4; ++zone) {
        std::string name = shownSamplerName(block, zoneParameter(zone, 0));
        if (!name.empty()) band.lines.push_back(std::move(name));
    }
    if (band.keyLow > band.keyHigh) band.lines.push_back("! low " + keyText(band.keyLow) + " above high " + keyText(band.keyHigh));
    const int highest = std::max(band.keyLow, band.keyHigh);
    if (highest > kHighestKey) band.lines.push_back("! key " + std::to_string(highest) + " past " + std::to_string(kHighestKey));
    band.flagged = band.keyLow > band.keyHigh || highest > kHighestKey;
    band.paint = band.flagged ? kFlaggedPaint : KeyMapPaint{kBandFills[index % kBandFills.size()], kBandOutline, false};
    return band;
}

// Rows by first key: each band takes the lowest row whose bands all end left of it, which gives
// as few rows as the most keygroups that share one key.
std::size_t assignRows(std::vector<KeyMapBand>& bands) {
    std::vector<std::size_t> order(bands.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&bands](std::size_t a, std::size_t b) { return bands[a].firstKey < bands[b].firstKey; });
    std::vector<int> rowEnds;  // the last key taken in each row
    for (std::size_t i : order) {
        auto free = std::find_if(rowEnds.begin(), rowEnds.end(), [&](int end) { return end < bands[i].firstKey; });
        if (free == rowEnds.end()) free = rowEnds.insert(rowEnds.end(), 0);
        *free = bands[i].lastKey;
        bands[i].row = static_cast<std::size_t>(free - rowEnds.begin());
    }
    return rowEnds.size();
}

double textWidth(const std::string& text, double size, double advance) { return static_cast<double>(text.size()) * size * advance; }

double longestLine(const std::vector<std::string>& lines) {
    double longest = 0;
    for (const std::string& line : lines) longest = std::max(longest, textWidth(line, kLabelSize, kMonoAdvance));
    return longest;
}

// A label reads across when its longest line fits the band's width; otherwise it reads upwards,
// one line beside the other, the lines that do not fit side by side joined into the last one.
struct LabelPlan {
    bool up;
    std::vector<std::string> lines;
    double height;  // what the band needs
};

LabelPlan planLabel(const KeyMapBand& band, double width) {
    if (longestLine(band.lines) + 2 * kLabelPad <= width) {
        return {false, band.lines, static_cast<double>(band.lines.size()) * kLineHeight + 2 * kLabelPad};
    }
    const auto across = static_cast<std::size_t>(std::max(1.0, std::floor((width + kLineHeight - kLabelSize) / kLineHeight)));
    std::vector<std::string> lines(band.lines.begin(), band.lines.begin() + static_cast<std::ptrdiff_t>(std::min(across, band.lines.size())));
    for (std::size_t i = across; i < band.lines.size(); ++i) lines.back() += "  " + band.lines[i];
    return {true, lines, longestLine(lines) + 2 * kLabelPad};
}

void placeLabel(const LabelPlan& plan, const KeyMapRect& rect, std::vector<KeyMapText>& texts) {
    const double ascent = kAscent * kLabelSize;
    for (std::size_t i = 0; i < plan.lines.size(); ++i) {
        const double offset = static_cast<double>(i) * kLineHeight;
        if (plan.up) {
            const double block = static_cast<double>(plan.lines.size() - 1) * kLineHeight + kLabelSize;
            const double left = rect.x + std::max(0.0, (rect.width - block) / 2);
            texts.push_back({plan.lines[i], left + offset + ascent, rect.bottom() - kLabelPad, kLabelSize, TextFont::mono, true, false});
        } else {
            texts.push_back({plan.lines[i], rect.x + kLabelPad, rect.y + kLabelPad + ascent + offset, kLabelSize, TextFont::mono, false, false});
        }
    }
}

}  // namespace

KeyMap layOutKeyMap(const ProgramFileContents& program) {
    KeyMap map;
    map.title = shownOrBlank(shownSamplerName(program.program, program_byte::programName)) + " - " + keygroupsText(program.keygroups.size());
    for (std::size_t k = 0; k < program.keygroups.size(); ++k) map.bands.push_back(bandOf(program.keygroups[k], k));
    const std::size_t rowCount = assignRows(map.bands);

    // Whole octaves over the keys used, the last one cut at the keyboard's end.
    int lowest = kDefaultOctave, highest = kDefaultOctave;
    if (!map.bands.empty()) {
        lowest = std::min_element(map.bands.begin(), map.bands.end(), [](auto& a, auto& b) { return a.firstKey < b.firstKey; })->firstKey;
        highest = std::max_element(map.bands.begin(), map.bands.end(), [](auto& a, auto& b) { return a.lastKey < b.lastKey; })->lastKey;
    }
    map.firstKey = octaveStart(lowest);
    map.lastKey = std::min(octaveStart(highest) + kKeysPerOctave - 1, kHighestKey);
    const auto column = [&map](int key) { return kMargin + (key - map.firstKey) * kColumn; };
    const double keyboardRight = column(map.lastKey + 1);

    // Each row as tall as its tallest label needs.
    std::vector<LabelPlan> plans;
    std::vector<double> rowHeights(rowCount, kLineHeight + 2 * kLabelPad);
    for (KeyMapBand& band : map.bands) {
        band.rect.x = column(band.firstKey) + kBandGap;
        band.rect.width = column(band.lastKey + 1) - kBandGap - band.rect.x;
        plans.push_back(planLabel(band, band.rect.width));
        rowHeights[band.row] = std::max(rowHeights[band.row], plans.back().height);
    }
    const double rowsTop = kMargin + kTitleSize + kTitleGap;
    double rowBottom = rowsTop + std::accumulate(rowHeights.begin(), rowHeights.end(), 0.0) + kRowGap * static_cast<double>(rowCount);
    const double keyboardTop = rowBottom;
    std::vector<double> rowTops(rowCount);
    for (std::size_t row = 0; row < rowCount; ++row) {
        rowBottom -= kRowGap;
        rowTops[row] = rowBottom - rowHeights[row];
        rowBottom = rowTops[row];
    }

    map.texts.push_back({map.title, kMargin, kMargin + kTitleSize * kAscent, kTitleSize, TextFont::sansBold, false, false});
    for (std::size_t i = 0; i < map.bands.size(); ++i) {
        KeyMapBand& band = map.bands[i];
        band.rect.y = rowTops[band.row];
        band.rect.height = rowHeights[band.row];
        placeLabel(plans[i], band.rect, map.texts);
    }

    // The white keys, then the black keys over them, then the names of the Cs.
    for (bool black : {false, true}) {
        for (int key = map.firstKey; key <= map.lastKey; ++key) {
            const KeyShape& shape = kOctave[static_cast<std::size_t>(key % kKeysPerOctave)];
            if (shape.black != black) continue;
            const double left = column(octaveStart(key)) + shape.left * kColumn;
            const double right = std::min(column(octaveStart(key)) + shape.right * kColumn, keyboardRight);
            const double height = black ? kBlackKeyHeight : kWhiteKeyHeight;
            map.keys.push_back({key, black, {left, keyboardTop, right - left, height}, {black ? kBlackKey : kWhiteKey, kKeyOutline, false}});
        }
    }
    const double keyboardBottom = keyboardTop + kWhiteKeyHeight;
    for (int key = map.firstKey; key <= map.lastKey; key += kKeysPerOctave) {
        const double middle = column(key) + kOctave[0].right * kColumn / 2;
        map.texts.push_back({keyText(key), middle, keyboardBottom - kKeyNameRise, kKeyNameSize, TextFont::sans, false, true});
    }

    // Whole pixels, so that a picture drawn at its natural size has no half-covered edge.
    map.width = std::ceil(std::max(keyboardRight + kMargin, 2 * kMargin + textWidth(map.title, kTitleSize, kSansAdvance)));
    map.height = std::ceil(keyboardBottom + kMargin);
    return map;
}

std::optional<int> keyAt(const KeyMap& map, double x, double y) {
    // The black keys come last, drawn over the white ones: the last key under the point is the one seen.
    for (auto key = map.keys.rbegin(); key != map.keys.rend(); ++key) {
        const KeyMapRect& r = key->rect;
        if (x >= r.x && x < r.right() && y >= r.y && y < r.bottom()) return key->key;
    }
    return std::nullopt;
}

}  // namespace tembrola
