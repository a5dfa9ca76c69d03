/*
 * Writes a laid-out key map as one SVG document in a string. Shapes and texts go out in the order
 * the map holds them, and since SVG paints later elements over earlier ones, that order keeps
 * black keys above white ones and labels above their bands. Numbers, colours and the user's texts
 * each pass through their own helper on the way into the markup.
 */
#include "keymap/key_map_svg.h"

#include <cstdio>
#include <sstream>

namespace tembrola {
namespace {

// Texts are the user's own (file and sample names): every character with a meaning in XML is
// written as its entity.
std::string escaped(const std::string& text) {
    std::string result;
    // One pass over the input, so the ampersand of an entity just written is not escaped again.
    for (char c : text) {
        switch (c) {
            case '&': result += "&amp;"; break;
            case '<': result += "&lt;"; break;
            case '>': result += "&gt;"; break;
            case '"': result += "&quot;"; break;
            default: result += c;
        }
    }
    return result;
}

std::string colour(Colour c) {
    // Room for the hash, two digits per 8-bit channel and the terminator.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.red, c.green, c.blue);
    return text;
}

// Two decimals are finer than any screen or printer shows; trailing zeros are dropped.
std::string number(double value) {
    std::ostringstream text;
    text.precision(2);
    text << std::fixed << value;
    std::string result = text.str();
    // Fixed notation always leaves a point, which stops the erasing before a whole number's own
    // zeros: 100.00 becomes "100." and then 100, while 14.50 becomes 14.5.
    result.erase(result.find_last_not_of('0') + 1);
    if (result.back() == '.') result.pop_back();
    return result;
}

constexpr const char* fontFamily(TextFont font) {
    return font == TextFont::mono ? "DejaVu Sans Mono, Liberation Mono, monospace" : "DejaVu Sans, Liberation Sans, Arial, sans-serif";
}

void writeRect(std::ostream& out, const char* kind, const KeyMapRect& rect, const KeyMapPaint& paint, const std::string& title) {
    out << "<rect class=\"" << kind << "\" x=\"" << number(rect.x) << "\" y=\"" << number(rect.y) << "\" width=\"" << number(rect.width)
        << "\" height=\"" << number(rect.height) << "\" fill=\"" << colour(paint.fill) << "\" stroke=\"" << colour(paint.stroke) << '"';
    if (paint.dashed) out << " stroke-width=\"2\" stroke-dasharray=\"4 2\"";
    if (title.empty()) {
        out << "/>\n";
    } else {
        out << "><title>" << escaped(title) << "</title></rect>\n";
    }
}

// Gives the keys as the file holds them, so a flagged band can read 90-40 over a rectangle that
// covers 40 to 90. The text is still raw; writeRect escapes it.
std::string bandTitle(const KeyMapBand& band) {
    std::string title = "keygroup " + std::to_string(band.keygroup) + ": keys " + std::to_string(band.keyLow) + "-" + std::to_string(band.keyHigh);
    for (const std::string& line : band.lines) title += "\n" + line;
    return title;
}

}  // namespace

std::string keyMapSvg(const KeyMap& map) {
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << number(map.width) << "\" height=\""
        << number(map.height) << "\" viewBox=\"0 0 " << number(map.width) << ' ' << number(map.height) << "\">\n"
        << "<title>" << escaped(map.title) << "</title>\n"
        << "<rect class=\"background\" width=\"100%\" height=\"100%\" fill=\"" << colour(map.background) << "\"/>\n";
    for (const KeyMapKey& key : map.keys) writeRect(out, key.black ? "black-key" : "white-key", key.rect, key.paint, "");
    for (const KeyMapBand& band : map.bands) writeRect(out, band.flagged ? "band flagged" : "band", band.rect, band.paint, bandTitle(band));
    for (const KeyMapText& text : map.texts) {
        out << "<text x=\"" << number(text.x) << "\" y=\"" << number(text.y) << "\" font-family=\"" << fontFamily(text.font)
            << "\" font-size=\"" << number(text.size) << "\" fill=\"" << colour(map.ink) << '"';
        if (text.font == TextFont::sansBold) out << " font-weight=\"bold\"";
        if (text.centred) out << " text-anchor=\"middle\"";
        // Turns about the text's own start, so the baseline still begins at x, y and runs upwards
        // from there.
        if (text.up) out << " transform=\"rotate(-90 " << number(text.x) << ' ' << number(text.y) << ")\"";
        // Without preserve, the double blanks planLabel puts between joined lines would collapse
        // into one.
        out << " xml:space=\"preserve\">" << escaped(text.text) << "</text>\n";
    }
    out << "</svg>\n";
    return out.str();
}

}  // namespace tembrola
