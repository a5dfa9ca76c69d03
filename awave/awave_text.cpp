#include "awave/awave_text.h"
#include "awave/awave_words.h"

#include <array>
#include <istream>

namespace tembrola {
namespace {

constexpr int kLineBreak = '\n';
constexpr int kCarriageReturn = '\r';
constexpr int kQuote = '\'';

constexpr std::string_view kInstrumentKeyword = "instrument";
constexpr std::string_view kLayerKeyword = "Layer:";
constexpr std::string_view kTotalKeyword = "Total";
constexpr std::string_view kEndKeyword = "size:";
// The headings after a layer number, in the order the entries give their parts.
constexpr std::array<std::string_view, 3> kLayerHeadings{"keyrange", "root", "waveform"};

// White space as formatted input in the C locale knows it.
constexpr bool isWhiteSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
constexpr bool isDigit(int c) { return c >= '0' && c <= '9'; }

// Passes over white space; false when the input ends first.
bool skipWhiteSpace(ListingStream& text) {
    while (isWhiteSpace(text.peek())) text.get();
    return text.peek() != ListingStream::kEnd;
}

// The next white-space-delimited token, nullopt at the end of input. A longer token is cut to
// kAwaveMaxTokenLength and the rest of it passed over, so its tail never reads as a keyword.
std::optional<std::string> readToken(ListingStream& text) {
    if (!skipWhiteSpace(text)) return std::nullopt;
    std::string token;
    for (int c = text.peek(); c != ListingStream::kEnd && !isWhiteSpace(c); c = text.peek()) {
        text.get();
        if (token.size() < kAwaveMaxTokenLength) token.push_back(static_cast<char>(c));
    }
    return token;
}

enum class NumberRead { number, notANumber, endOfInput };

// A decimal number as " %d" reads it: white space, one optional sign, digits. Saturates instead of
// overflowing; the layer numbers it is compared with are small.
NumberRead readNumber(ListingStream& text, long long& value) {
    constexpr long long kCeiling = 1'000'000'000;
    if (!skipWhiteSpace(text)) return NumberRead::endOfInput;
    bool negative = false;
    if (text.peek() == '+' || text.peek() == '-') negative = text.get() == '-';
    if (!isDigit(text.peek())) return NumberRead::notANumber;
    value = 0;
    while (isDigit(text.peek())) {
        const int digit = text.get() - '0';
        if (value < kCeiling) value = value * 10 + digit;
    }
    if (negative) value = -value;
    return NumberRead::number;
}

struct ExpectedName {
    bool endOfInput = false;
    std::optional<std::string> name;  // nullopt: a bad name
};

// The name expected after "instrument" or an entry's root note; white space and line breaks before
// it are passed over. A bad name costs only its own entry: when the token found in its place begins
// a later line, reading goes on at that token (a "Layer:" or the next entry); otherwise the rest of
// the line on which the name was expected is passed over.
ExpectedName readExpectedName(ListingStream& text) {
    bool laterLine = false;
    for (int c = text.peek(); isWhiteSpace(c); c = text.peek()) {
        if (text.get() == kLineBreak) laterLine = true;
    }
    if (text.peek() == ListingStream::kEnd) return {true, std::nullopt};
    if (laterLine && text.peek() != kQuote) return {false, std::nullopt};
    return {false, readQuotedName(text)};
}

void passOverLine(ListingStream& text) {
    for (int c = text.get(); c != ListingStream::kEnd && c != kLineBreak; c = text.get()) {
    }
}

// What one reading holds; it starts afresh for every listing.
class Reader {
public:
    Reader(ListingStream& text, JobUi& ui) : text_(text), ui_(ui) {}

    std::optional<AwaveInstrument> read() {
        bool haveName = false;
        std::optional<std::string> token = readToken(text_);
        if (!token) return fail(kAwaveEndsEarly);
        for (;;) {
            if (*token == kInstrumentKeyword && !haveName) {
                const ExpectedName expected = readExpectedName(text_);
                if (expected.endOfInput) return fail(kAwaveEndsEarly);
                if (!expected.name) ui_.showMessage(kAwaveBadProgramName);
                instrument_.instrumentName = expected.name.value_or("");
                haveName = true;
            } else if (*token == kLayerKeyword) {
                if (!readLayers()) return std::nullopt;
            }
            token = readToken(text_);
            if (!token) return fail(kAwaveEndsEarly);
            if (*token == kEndKeyword) break;
        }
        if (!haveName) return fail(kAwaveBadFile);
        return std::move(instrument_);
    }

private:
    std::nullopt_t fail(std::string_view message) {
        ui_.showMessage(message);
        return std::nullopt;
    }

    // Entered on a "Layer:" token; reads layers until one is closed by "Total" or its last entry.
    bool readLayers() {
        for (;;) {
            if (instrument_.layers.size() == kAwaveMaxLayers) return failed(kAwaveTooManyLayers);
            long long number = 0;
            switch (readNumber(text_, number)) {
                case NumberRead::endOfInput: return failed(kAwaveEndsEarly);
                case NumberRead::notANumber: return failed(kAwaveBadFormat);
                case NumberRead::number: break;
            }
            if (number != static_cast<long long>(instrument_.layers.size())) return failed(kAwaveBadFormat);
            for (std::string_view heading : kLayerHeadings) {
                const std::optional<std::string> token = readToken(text_);
                if (!token) return failed(kAwaveEndsEarly);
                if (*token != heading) return failed(kAwaveBadFormat);
            }
            switch (readEntries(instrument_.layers.emplace_back())) {
                case LayerEnd::nextLayer: continue;
                case LayerEnd::closed: return true;
                case LayerEnd::failed: return false;
            }
        }
    }

    enum class LayerEnd { nextLayer, closed, failed };

    LayerEnd readEntries(AwaveLayer& layer) {
        bool rangeExpected = true;
        AwaveWaveform entry;
        for (;;) {
            const std::optional<std::string> token = readToken(text_);
            if (!token) return failedEntry(kAwaveEndsEarly);
            // An entry whose key range has been read when the layer closes is dropped.
            if (*token == kLayerKeyword) return LayerEnd::nextLayer;
            if (*token == kTotalKeyword) return LayerEnd::closed;
            if (rangeExpected) {
                const std::optional<KeyRange> range = parseKeyRange(*token);
                if (!range) return failedEntry(kAwaveBadFormat);
                entry.rangeLow = range->rangeLow;
                entry.rangeHigh = range->rangeHigh;
                rangeExpected = false;
                continue;
            }
            entry.rootKey = parseNoteName(*token);
            if (entry.rootKey == 0) return failedEntry(kAwaveBadFormat);
            rangeExpected = true;
            ExpectedName expected = readExpectedName(text_);
            if (expected.endOfInput) return failedEntry(kAwaveEndsEarly);
            if (!expected.name) {
                ui_.showMessage(kAwaveBadWaveformName);  // the entry is dropped
                continue;
            }
            entry.waveName = std::move(*expected.name);
            layer.waveforms.push_back(std::move(entry));
            entry = {};
            if (layer.waveformCount() == kAwaveMaxWaveforms) return LayerEnd::closed;
        }
    }

    bool failed(std::string_view message) {
        ui_.showMessage(message);
        return false;
    }
    LayerEnd failedEntry(std::string_view message) {
        ui_.showMessage(message);
        return LayerEnd::failed;
    }

    ListingStream& text_;
    JobUi& ui_;
    AwaveInstrument instrument_;
};

// Base values of the note letters C D E F G A B (C0 is 24).
struct NoteLetter {
    char letter;
    std::uint8_t base;
    bool hasSharp;
};
constexpr std::array<NoteLetter, 7> kNoteLetters{{
    {'C', 24, true}, {'D', 26, true}, {'E', 28, false}, {'F', 29, true},
    {'G', 31, true}, {'A', 33, true}, {'B', 35, false},
}};
constexpr int kSemitonesPerOctave = 12;

}  // namespace

ListingStream::ListingStream(std::istream& in) : buffer_(in.rdbuf()) {}

int ListingStream::fetch() {
    if (buffer_ == nullptr) return kEnd;
    const int c = buffer_->sbumpc();
    if (c == std::streambuf::traits_type::eof()) return kEnd;
    if (c == kCarriageReturn && buffer_->sgetc() == kLineBreak) {
        buffer_->sbumpc();
        return kLineBreak;
    }
    return static_cast<unsigned char>(c);
}

int ListingStream::get() {
    if (!havePending_) return fetch();
    havePending_ = false;
    return pending_;
}

int ListingStream::peek() {
    if (!havePending_) {
        pending_ = fetch();
        havePending_ = true;
    }
    return pending_;
}

std::optional<AwaveInstrument> readAwaveText(std::istream& text, JobUi& ui) {
    ListingStream stream(text);
    return Reader(stream, ui).read();
}

std::optional<std::string> readQuotedName(ListingStream& text) {
    const int opening = text.get();
    if (opening != kQuote) {
        if (opening != kLineBreak) passOverLine(text);
        return std::nullopt;
    }
    std::string name;
    // The first character after the opening quote is taken whatever it is.
    int c = text.get();
    if (c == ListingStream::kEnd) return name;
    name.push_back(static_cast<char>(c));
    while (name.size() < kAwaveMaxNameLength) {
        c = text.get();
        if (c == ListingStream::kEnd) break;
        if (c != kQuote) {
            name.push_back(static_cast<char>(c));
            continue;
        }
        // A quote closes the name only when a line break (or the end of input) follows at once;
        // otherwise it stays, with the character after it, which is never a closing quote itself.
        const int next = text.peek();
        if (next == kLineBreak) {
            text.get();
            break;
        }
        if (next == ListingStream::kEnd) break;
        name.push_back(static_cast<char>(kQuote));
        if (name.size() == kAwaveMaxNameLength) break;  // the character after the quote stays unread
        name.push_back(static_cast<char>(text.get()));
    }
    return name;
}

std::uint8_t parseNoteName(std::string_view text) {
    if (text.empty()) return 0;
    const NoteLetter* letter = nullptr;
    for (const NoteLetter& candidate : kNoteLetters) {
        if (candidate.letter == text[0]) letter = &candidate;
    }
    if (letter == nullptr) return 0;
    int value = letter->base;
    std::size_t octaveAt = 1;
    if (text.size() == 1) return static_cast<std::uint8_t>(value);
    if (text[1] == '#') {
        if (!letter->hasSharp) return 0;
        ++value;
        if (text.size() == 2) return static_cast<std::uint8_t>(value);
        octaveAt = 2;
    }
    if (!isDigit(text[octaveAt])) return 0;
    int octave = text[octaveAt] - '0';
    if (octaveAt + 1 < text.size() && isDigit(text[octaveAt + 1])) octave = 10 * octave + (text[octaveAt + 1] - '0');
    return static_cast<std::uint8_t>((value + kSemitonesPerOctave * octave) % 256);
}

std::optional<KeyRange> parseKeyRange(std::string_view text) {
    constexpr std::size_t kShortest = 6, kLongest = 8;
    constexpr std::size_t kFirstDotEarliest = 2, kFirstDotLatest = 3;
    if (text.size() < kShortest || text.size() > kLongest) return std::nullopt;
    const std::size_t dot = text.find('.');
    if (dot < kFirstDotEarliest || dot > kFirstDotLatest || text[dot + 1] != '.') return std::nullopt;
    const KeyRange range{parseNoteName(text.substr(0, dot)), parseNoteName(text.substr(dot + 2))};
    if (range.rangeLow == 0 || range.rangeHigh == 0) return std::nullopt;
    return range;
}

std::string sanitizeName(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) c = ' ';
    }
    return result;
}

}  // namespace tembrola
