/*
 * Decodes, checks, escapes and writes UTF-8, with one table of sequence forms behind both
 * directions. decodeUtf8 reads a single character from the front of a text, and isUtf8 and
 * escapedText walk a text by calling it and dropping the bytes it used. wholeUtf8Prefix reads the
 * same table from the back of a text, to find a last character whose bytes have not all come.
 * utf8FromCp1252 goes the other way, turning each byte into a code point that appendUtf8 writes
 * out. The functions keep no state between calls.
 */
#include "files/text_encoding.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace tembrola {
namespace {

// The UTF-8 sequences by their lead byte: the bits that mark the lead byte, its length, and the
// smallest code point of that length (a smaller one would be an overlong form).
struct Utf8Form {
    std::uint8_t leadMask;
    std::uint8_t leadBits;
    std::size_t length;
    char32_t smallest;
};
// The rows must stay in rising order of length and smallest: appendUtf8 stops at the first row
// that is too large, and wholeUtf8Prefix takes the last row's length as the longest.
constexpr Utf8Form kUtf8Forms[] = {
    {0x80, 0x00, 1, 0x0},
    {0xE0, 0xC0, 2, 0x80},
    {0xF0, 0xE0, 3, 0x800},
    {0xF8, 0xF0, 4, 0x10000},
};
constexpr std::uint8_t kContinuationMask = 0xC0;
constexpr std::uint8_t kContinuationBits = 0x80;
constexpr unsigned kContinuationPayloadBits = 6;
constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr char32_t kFirstSurrogate = 0xD800;
constexpr char32_t kLastSurrogate = 0xDFFF;

// Code page 1252 from 0x80 to 0x9F; the rest of its upper half is Latin-1, code point = byte.
constexpr std::uint8_t kCp1252TableStart = 0x80;
constexpr std::array<char32_t, 32> kCp1252From0x80 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The shortest form that holds codePoint: the one before the first form whose smallest is above it.
void appendUtf8(std::string& text, char32_t codePoint) {
    std::size_t form = 0;
    while (form + 1 < std::size(kUtf8Forms) && codePoint >= kUtf8Forms[form + 1].smallest) ++form;
    const std::size_t length = kUtf8Forms[form].length;
    // Drops shift groups of six bits from the right and keeps the low byte of what is left. For
    // U+20AC, of length 3, the shifts 2, 1 and 0 give 0x02, 0x82 and 0xAC, which become the bytes
    // E2 82 AC once the marker bits are set.
    const auto payload = [codePoint](std::size_t shift) { return static_cast<std::uint8_t>(codePoint >> (kContinuationPayloadBits * shift)); };
    text += static_cast<char>(kUtf8Forms[form].leadBits | payload(length - 1));
    for (std::size_t i = length - 1; i > 0; --i) text += static_cast<char>(kContinuationBits | (payload(i - 1) & ~kContinuationMask));
}

}  // namespace

std::optional<DecodedCharacter> decodeUtf8(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const auto lead = static_cast<std::uint8_t>(text.front());
    for (const Utf8Form& form : kUtf8Forms) {
        // The lead bytes 0x80 to 0xBF and 0xF8 to 0xFF match no row, so they run through the loop
        // to the nullopt at the end.
        if ((lead & form.leadMask) != form.leadBits) continue;
        if (text.size() < form.length) return std::nullopt;
        // The bits outside the mask are the lead byte's share of the code point. For C3 A9 that is
        // 3, and the loop then makes 3 << 6 | 0x29 = 0xE9.
        char32_t codePoint = lead & static_cast<std::uint8_t>(~form.leadMask);
        for (std::size_t i = 1; i < form.length; ++i) {
            const auto next = static_cast<std::uint8_t>(text[i]);
            if ((next & kContinuationMask) != kContinuationBits) return std::nullopt;
            codePoint = codePoint << kContinuationPayloadBits | (next & static_cast<std::uint8_t>(~kContinuationMask));
        }
        // These forms pass the bit tests above and show only in the value: C0 80 gives 0, below
        // the 0x80 of its length, and ED A0 80 gives the surrogate 0xD800.
        if (codePoint < form.smallest || codePoint > kLastCodePoint || (codePoint >= kFirstSurrogate && codePoint <= kLastSurrogate)) {
            return std::nullopt;
        }
        return DecodedCharacter{codePoint, form.length};
    }
    return std::nullopt;
}

// An empty text counts as UTF-8. The loop ends because a decoded character is at least one byte
// long.
bool isUtf8(std::string_view text) {
    while (!text.empty()) {
        const std::optional<DecodedCharacter> decoded = decodeUtf8(text);
        if (!decoded) return false;
        text.remove_prefix(decoded->length);
    }
    return true;
}

// Steps back from the end over continuation bytes to the nearest other byte, then compares the
// length it announces with the bytes present. For "a" followed by E2 82, the byte E2 is found at
// back = 2 and needs 3, so the result is 1. Only the tail is looked at: malformed bytes elsewhere
// stay inside the prefix.
std::size_t wholeUtf8Prefix(std::string_view text) {
    constexpr std::size_t kLongest = kUtf8Forms[std::size(kUtf8Forms) - 1].length;
    for (std::size_t back = 1; back <= std::min(kLongest, text.size()); ++back) {
        const auto byte = static_cast<std::uint8_t>(text[text.size() - back]);
        if ((byte & kContinuationMask) == kContinuationBits) continue;  // its lead byte is further back
        for (const Utf8Form& form : kUtf8Forms) {
            if ((byte & form.leadMask) == form.leadBits) return form.length > back ? text.size() - back : text.size();
        }
        return text.size();  // no lead byte: nothing to wait for
    }
    // Reached when text is empty or when all the bytes looked at, four at most, are continuation
    // bytes; more input could not complete them.
    return text.size();
}

std::string escapedText(std::string_view text, LineBreaks lineBreaks) {
    constexpr char32_t kLastC0Control = 0x1F;
    constexpr char32_t kDelete = 0x7F;
    constexpr char32_t kFirstC1Control = 0x80;
    constexpr char32_t kLastC1Control = 0x9F;
    std::string escaped;
    // Works on bytes, not code points, so the control U+0085 comes out as \xc2\x85.
    const auto escape = [&escaped](std::string_view bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i) escaped += "\\x" + hexBytes(bytes.substr(i, 1));
    };
    while (!text.empty()) {
        const std::optional<DecodedCharacter> decoded = decodeUtf8(text);
        // A byte that does not decode is taken alone, so reading resumes at the very next byte and
        // a good character after it is kept.
        const std::size_t length = decoded ? decoded->length : 1;
        const char32_t codePoint = decoded ? decoded->codePoint : 0;
        const bool control = codePoint <= kLastC0Control || codePoint == kDelete || (codePoint >= kFirstC1Control && codePoint <= kLastC1Control);
        // Only the line feed is spared; a tab or carriage return is escaped even with
        // LineBreaks::keep.
        const bool keptLineBreak = lineBreaks == LineBreaks::keep && codePoint == U'\n';
        if (!decoded || (control && !keptLineBreak)) {
            escape(text.substr(0, length));
        } else {
            escaped += text.substr(0, length);
        }
        text.remove_prefix(length);
    }
    return escaped;
}

std::string hexBytes(std::string_view bytes) {
    constexpr char kHexDigits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
        // char may be signed; without the cast a byte from 0x80 up could give a negative index.
        const auto byte = static_cast<std::uint8_t>(c);
        hex += kHexDigits[byte >> 4];
        hex += kHexDigits[byte & 0x0F];
    }
    return hex;
}

std::string utf8FromCp1252(std::string_view text) {
    std::string utf8;
    for (const char c : text) {
        const auto byte = static_cast<std::uint8_t>(c);
        // The table covers 0x80 to 0x9F. Bytes below and above it already equal their code points,
        // so 0x80 becomes U+20AC while 0xE9 stays U+00E9.
        const bool inTable = byte >= kCp1252TableStart && byte < kCp1252TableStart + kCp1252From0x80.size();
        appendUtf8(utf8, inTable ? kCp1252From0x80[byte - kCp1252TableStart] : char32_t{byte});
    }
    return utf8;
}

}  // namespace tembrola
