#include "instrument/fitted_names.h"

#include <map>
#include <optional>
#include <set>

#include "programfile/program_file.h"

namespace tembrola {
namespace {

constexpr std::string_view kBlankNameStem = "SOUND";
constexpr std::size_t kOneDigitSets = 9;  // a set of names past 9 has its numbers zero-padded
constexpr std::string_view kNoteLetters = "ABCDEFG";
constexpr std::string_view kAccidentals = "#b";
constexpr std::string_view kSeparators = " -_";

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A character as the sampler shows it: upper case, strokes as dashes, what it has no symbol for a blank.
char shownCharacter(char c) {
    if (c == '/' || c == '\\') return '-';
    const char upper = isLower(c) ? static_cast<char>(c - 'a' + 'A') : c;
    return samplerShownName(std::string_view(&upper, 1)).front();
}

std::string shownText(std::string_view text) {
    std::string shown;
    for (char c : text) shown += shownCharacter(c);
    return shown;
}

std::string_view trimmedBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// Where a note at the end of name begins: a letter A-G (or a-g after no letter), an accidental, an
// octave of one digit with its sign; it stands apart from the stem by a character that is no
// letter, or by a change from lower case to an upper-case note letter ("GrandC4").
std::optional<std::size_t> noteAtEnd(std::string_view name) {
    std::size_t at = name.size();
    if (at == 0 || !isDigit(name[at - 1])) return std::nullopt;
    --at;
    if (at > 0 && name[at - 1] == '-') --at;
    if (at > 1 && kAccidentals.find(name[at - 1]) != std::string_view::npos && kNoteLetters.find(static_cast<char>(name[at - 2] & ~0x20)) != std::string_view::npos) --at;
    if (at == 0) return std::nullopt;
    const char letter = name[at - 1];
    if (kNoteLetters.find(static_cast<char>(letter & ~0x20)) == std::string_view::npos) return std::nullopt;
    --at;
    if (at == 0 || !isLetter(name[at - 1])) return at;
    if (!isLower(letter) && isLower(name[at - 1])) return at;
    return std::nullopt;
}

// Where a number at the end of name begins, after a separator.
std::optional<std::size_t> numberAtEnd(std::string_view name) {
    std::size_t at = name.size();
    while (at > 0 && isDigit(name[at - 1])) --at;
    if (at == name.size() || at == 0 || kSeparators.find(name[at - 1]) == std::string_view::npos) return std::nullopt;
    return at;
}

// The name without the blanks around it and, for a file's name, the dots before it.
std::string_view trimmedName(std::string_view name, LeadingDots dots) {
    name = trimmedBlanks(name);
    if (dots == LeadingDots::drop) {
        while (!name.empty() && (name.front() == '.' || name.front() == ' ')) name.remove_prefix(1);
    }
    return name;
}

std::string padded(std::string name) {
    name.resize(kSamplerNameLength, ' ');
    return name;
}

// The stem cut so that the parts after it fit, each after a blank.
std::string joinedName(std::string_view stem, std::string_view number, std::string_view end) {
    std::size_t after = 0;
    for (std::string_view part : {number, end}) after += part.empty() ? 0 : part.size() + 1;
    std::string name(trimmedBlanks(stem.substr(0, kSamplerNameLength > after ? kSamplerNameLength - after : 0)));
    while (!name.empty() && kSeparators.find(name.back()) != std::string_view::npos) name.pop_back();
    for (std::string_view part : {number, end}) {
        if (part.empty()) continue;
        if (!name.empty()) name += ' ';
        name += part;
    }
    return padded(name.substr(0, kSamplerNameLength));
}

// A name that fits as it is, or its stem cut before its kept end.
std::string fittedName(std::string_view name, LeadingDots dots) {
    const std::string whole = shownText(trimmedName(name, dots));
    if (whole.size() <= kSamplerNameLength) return padded(whole);
    const NameParts parts = nameParts(name, dots);
    return joinedName(parts.stem, {}, parts.end);
}

}  // namespace

NameParts nameParts(std::string_view name, LeadingDots dots) {
    name = trimmedName(name, dots);
    const std::optional<std::size_t> end = noteAtEnd(name) ? noteAtEnd(name) : numberAtEnd(name);
    if (!end) return {std::string(trimmedBlanks(shownText(name))), {}};
    std::string_view stem = name.substr(0, *end);
    while (!stem.empty() && kSeparators.find(stem.back()) != std::string_view::npos) stem.remove_suffix(1);
    return {std::string(trimmedBlanks(shownText(stem))), shownText(name.substr(*end))};
}

std::vector<std::string> fittedNames(std::span<const std::string> names, LeadingDots dots) {
    std::vector<std::string> fitted;
    std::set<std::string> taken;
    std::map<std::string, std::size_t> setSize;  // by the name its set shares
    for (const std::string& name : names) {
        fitted.push_back(fittedName(name, dots));
        ++setSize[fitted.back()];
    }
    std::vector<bool> kept(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) kept[i] = trimmedBlanks(fitted[i]).size() > 0 && taken.insert(fitted[i]).second;
    // Numbered names come after every kept name is known, so that none of them is taken again;
    // each set goes on from the number after its last one.
    std::map<std::string, std::size_t> nextNumber;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (kept[i]) continue;
        const bool blank = trimmedBlanks(fitted[i]).empty();
        const NameParts parts = blank ? NameParts{std::string(kBlankNameStem), {}} : nameParts(names[i], dots);
        const std::size_t count = setSize[fitted[i]];
        const std::size_t width = count > kOneDigitSets ? std::to_string(count).size() : 1;
        std::size_t& number = nextNumber.try_emplace(fitted[i], blank ? 1 : 2).first->second;
        do {
            std::string digits = std::to_string(number++);
            if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
            fitted[i] = joinedName(parts.stem, digits, parts.end);
        } while (!taken.insert(fitted[i]).second);
    }
    return fitted;
}

}  // namespace tembrola
