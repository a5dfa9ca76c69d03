/*
 * Turns an SFZ text into the regions that a plain key press sounds, with reports on what was left
 * out. Each line loses its comments, then is either run as a directive or has its $ names replaced
 * and is split into headers and opcodes, whose values are checked at once and stored at the level
 * of the header above them. A region is built when the next header or the end arrives, because its
 * opcodes follow its header. Included files pass through the same Reader and share its levels,
 * defines and byte budget. An error is thrown as a Refusal, which readSfzText turns into the
 * failure text.
 */
#include "sfz/sfz.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "files/input_file.h"
#include "files/messages.h"
#include "files/path_text.h"
#include "files/refusal.h"
#include "files/text_encoding.h"
#include "sfz/sfz_opcodes.h"

namespace tembrola {
namespace {

using namespace sfz;

// What the listener loses where an opcode stands for more than itself.
constexpr std::string_view kSfzChokeGroups =
    "choke groups (group, off_by) are not carried: a note no longer stops the others of its group, as a closed hi-hat stops the open one";
std::string sfzKeytrackSkipped(std::string_view cents) {
    return "pitch follows the key " + escapedText(cents) + " cents a key (pitch_keytrack), which is not carried: the keys play a semitone apart";
}

// Dropped at the start of the main text and of each included one; left in, its bytes would be read
// as the start of an opcode's name and stop the instrument.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kDefineDirective = "#define";
constexpr std::string_view kIncludeDirective = "#include";

// A carriage return counts as blank, so lines that end in CR LF lose it when trimmed. The newline
// is absent because readFile has already split at it.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }
bool isNameCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Messages never quote a line: an include may name any file the user may read. A name is shown
// only when it is shaped as an opcode's or a header's is.
constexpr std::size_t kMaxShownName = 64;
// The characters allowed here are those of opcode names, so a name with a slash, a dot or a blank
// in it is reported without being shown.
bool nameShaped(std::string_view name) {
    return !name.empty() && name.size() <= kMaxShownName && std::all_of(name.begin(), name.end(), isNameCharacter);
}

// The result is a view into the caller's text and lives no longer than that text does.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::string withForwardSlashes(std::string_view text) {
    std::string result(text);
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

// The whole text must be a number: "12a", an empty text and a value too large for 64 bits all give
// nullopt. from_chars takes a minus sign but no plus, so a plus is removed first, and only before
// a digit, which keeps "+-5" from passing.
std::optional<std::int64_t> wholeNumber(std::string_view text) {
    if (text.starts_with('+') && text.size() > 1 && isDigit(text[1])) text.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<double> realNumber(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    // from_chars also takes "inf", "nan" and hexadecimal-free exponents; only plain decimals count.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return isDigit(c) || c == '.' || c == '-'; })) return std::nullopt;
    double value = 0;
    // The character test lets a second dot or a minus inside the text through; from_chars then
    // stops early, as at the "-" of "1-2", and the comparison with the end refuses it.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Semitones of the note letters above C.
constexpr std::pair<char, int> kNoteLetters[] = {{'c', 0}, {'d', 2}, {'e', 4}, {'f', 5}, {'g', 7}, {'a', 9}, {'b', 11}};
constexpr std::pair<char, int> kAccidentals[] = {{'#', 1}, {'b', -1}};
constexpr int kLowestOctave = -1;  // c-1 is key 0

// Reads a letter, an optional accidental and an octave. "c4" gives (4 + 1) * 12 + 0 = 60, and
// "bb3" gives (3 + 1) * 12 + 11 - 1 = 58. The result can lie just outside the keys ("cb-1" is -1,
// "g#9" is 128), so the caller must check it, as sfzKey does.
std::optional<std::int32_t> noteName(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const char letter = static_cast<char>(text.front() | 0x20);  // either case
    const auto found = std::find_if(std::begin(kNoteLetters), std::end(kNoteLetters), [&](const auto& entry) { return entry.first == letter; });
    if (found == std::end(kNoteLetters)) return std::nullopt;
    int semitone = found->second;
    text.remove_prefix(1);
    // "bb3" is B flat 3: an accidental is followed by the octave's digit or sign.
    if (text.size() > 1 && (isDigit(text[1]) || text[1] == '-')) {
        for (const auto& [mark, change] : kAccidentals) {
            if (text.front() == mark) {
                semitone += change;
                text.remove_prefix(1);
                break;
            }
        }
    }
    // What is left must be the octave alone, so anything between the letter and the octave that is
    // not an accidental makes the name invalid here.
    const std::optional<std::int64_t> octave = wholeNumber(text);
    if (!octave || *octave < kLowestOctave || *octave > 9) return std::nullopt;
    return static_cast<std::int32_t>((*octave - kLowestOctave) * kSemitonesPerOctave + semitone);
}

// What a value gave when it was checked: a number (keys and choices as their numbers), or for
// text and "sample" nothing.
struct Setting {
    // The text after $ names are replaced and blanks trimmed. closeRegion reads it for sample and
    // default_path, which have no number.
    std::string value;
    std::optional<double> number;
    SfzPlace place;
};
using Settings = std::map<std::string, Setting, std::less<>>;

std::optional<double> choiceNumber(std::string_view value, std::span<const std::string_view> choices) {
    const auto found = std::find(choices.begin(), choices.end(), value);
    if (found == choices.end()) return std::nullopt;
    return static_cast<double>(found - choices.begin());
}

// The rule of an opcode (its name already made the v2 spelling), or nullptr for one not carried.
const OpcodeRule* ruleOf(std::string_view name) {
    for (const OpcodeRule& rule : kOpcodes) {
        if (rule.name == name) return &rule;
    }
    for (const OpcodeRule& rule : kControllerOpcodes) {
        // The number must follow the prefix directly: "locc64" leaves "64" and matches, "locc"
        // leaves nothing and "locc128" is above the highest controller. "on_locc64" does not begin
        // with "locc", so it reaches its own rule.
        if (!name.starts_with(rule.name)) continue;
        const std::string_view digits = name.substr(rule.name.size());
        // Testing for one to three digits first means wholeNumber cannot fail below, which is why
        // its result is used without a check.
        if (digits.empty() || digits.size() > 3 || !std::all_of(digits.begin(), digits.end(), isDigit)) continue;
        if (*wholeNumber(digits) <= kHighestController) return &rule;
    }
    return nullptr;
}

// What one report per kind counts on: the opcode with its numbers taken out (amp_velcurve_64 and
// amp_velcurve_127 are one kind).
std::string opcodeKind(std::string_view name) {
    // A run of digits becomes a single '#', so numbers of different length still give one kind:
    // amp_velcurve_64 and amp_velcurve_127 both become amp_velcurve_#.
    std::string kind;
    for (char c : name) {
        if (!isDigit(c)) kind += c;
        else if (kind.empty() || kind.back() != '#') kind += '#';
    }
    return kind;
}

// The opcodes a region plays with: its own, else those of the nearest level above that sets them.
class Inherited {
public:
    // Keeps a view of the levels, ordered from the top header down to the region. It copies
    // nothing, so it must be used before those levels are cleared.
    explicit Inherited(std::span<const Settings> levels) : levels_(levels) {}

    const Setting* find(std::string_view name) const {
        // Searches from the region upwards, so the nearest level that sets the opcode wins, even
        // when its setting holds no number.
        for (auto level = levels_.rbegin(); level != levels_.rend(); ++level) {
            if (const auto found = level->find(name); found != level->end()) return &found->second;
        }
        return nullptr;
    }
    bool has(std::string_view name) const { return find(name) != nullptr; }
    // nullopt has two meanings: no level sets the opcode, or the nearest one set it to something
    // without a number. With pitch_keycenter=sample in the region and 60 in the group, this gives
    // nullopt and not 60; has() tells the two cases apart.
    std::optional<double> given(std::string_view name) const {
        const Setting* setting = find(name);
        return setting ? setting->number : std::nullopt;
    }
    // The value set, else the opcode's unset value (an opcode that has one).
    double number(std::string_view name) const { return given(name).value_or(ruleOf(name)->unset.value()); }
    // For whole numbers and keys, whose table ranges fit 32 bits. An opcode that is not set and
    // has no unset value, such as loop_end, would make number() throw, so those are read through
    // given().
    std::int32_t whole(std::string_view name) const { return static_cast<std::int32_t>(number(name)); }
    // Whether any level sets an opcode whose name begins with prefix for which holds(name).
    template <typename Test>
    bool anyStartingWith(std::string_view prefix, Test holds) const {
        // The map is sorted by name, so the names that share a prefix stand together, starting at
        // lower_bound. The same name may be tested once for each level that sets it.
        for (const Settings& level : levels_) {
            for (auto entry = level.lower_bound(prefix); entry != level.end() && entry->first.starts_with(prefix); ++entry) {
                if (holds(std::string_view(entry->first))) return true;
            }
        }
        return false;
    }

private:
    std::span<const Settings> levels_;
};

// Serves one instrument: levels, defines, reports and the byte count build up during read, which
// finally moves the instrument out. Use a new Reader for each text, as readSfzText does.
class Reader {
public:
    Reader(const std::filesystem::path& folder, const SfzIncludes& includes) : folder_(folder), includes_(includes) {}

    SfzInstrument read(std::string_view mainName, std::string_view text) {
        // The main text opens the byte budget. readSfzText has already checked that it fits, and
        // count relies on that.
        used_ = text.size();
        // Includes are named from the main file's folder, the main file among them by its own name.
        readFile(std::string(mainName), sameFileKey(fromFsPath(toFsPath(mainName).filename())), text);
        // No header follows the last region, so it has to be closed here or it would be lost.
        closeRegion();
        return std::move(instrument_);
    }

private:
    // none holds before the first header and once a region is closed; level means opcodes go to
    // levels_[level_]; skipped follows an unknown header, whose opcodes are dropped without a
    // report of their own.
    enum class Section : std::uint8_t { none, level, skipped };

    // UTF-8 with "/" on every system, so that the key is the name a resolver is given.
    static std::string sameFileKey(std::string_view name) {
        // Normalizing makes different spellings of a path equal, "a/../b.sfz" and "b.sfz" for
        // example, so that an include loop is recognized however it is written.
        const std::u8string text = toFsPath(name).lexically_normal().generic_u8string();
        return std::string(text.begin(), text.end());
    }

    // Calls itself through include. The current header, its opcodes and the defines carry over
    // into the included file and back, while line numbers and an open comment belong to one file.
    void readFile(const std::string& name, const std::string& key, std::string_view text) {
        openFiles_.push_back(key);
        if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
        bool inComment = false;
        SfzPlace commentStart;
        std::size_t lineNumber = 0;
        while (!text.empty() || lineNumber == 0) {
            const std::size_t lineEnd = std::min(text.find('\n'), text.size());
            const std::string_view line = text.substr(0, lineEnd);
            // The last line may have no newline, and removing more than is left of a view is
            // undefined, hence the min.
            text.remove_prefix(std::min(lineEnd + 1, text.size()));
            const SfzPlace place{name, ++lineNumber};
            const std::string code = withoutComments(line, inComment, place, commentStart);
            readLine(code, place);
        }
        // A comment must end in the file that opens it. The place given is where it began, since
        // the end of the file would not help to find it.
        if (inComment) fail(commentStart, kSfzUnterminatedComment);
        // Only files still open count as a loop, so the same file may be included again once it
        // has been read.
        openFiles_.pop_back();
    }

    // The line without its comments: // runs to the line's end, /* ... */ across lines.
    static std::string withoutComments(std::string_view line, bool& inComment, const SfzPlace& place, SfzPlace& commentStart) {
        std::string code;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (inComment) {
                if (line.substr(i).starts_with("*/")) {
                    inComment = false;
                    ++i;
                }
                continue;
            }
            // This holds inside values too: "sample=a//b.wav" is read as "sample=a".
            if (line.substr(i).starts_with("//")) break;
            if (line.substr(i).starts_with("/*")) {
                inComment = true;
                commentStart = place;
                code += ' ';
                ++i;
                continue;
            }
            code += line[i];
        }
        return code;
    }

    void readLine(std::string_view line, const SfzPlace& place) {
        const std::string_view code = trimmed(line);
        // Directives are recognized before $ names are replaced, so a replacement cannot produce
        // one. A '#' further along the line is ordinary text, as in key=c#4.
        if (code.starts_with('#')) {
            readDirective(code, place);
            return;
        }
        // Replacement comes before the split into opcodes, so a defined value may hold several
        // opcodes, headers included.
        const std::string expanded = substituted(code, place);
        readCode(expanded, place);
    }

    void readDirective(std::string_view code, const SfzPlace& place) {
        std::size_t wordEnd = 0;
        while (wordEnd < code.size() && !isBlank(code[wordEnd])) ++wordEnd;
        const std::string_view word = code.substr(0, wordEnd);
        const std::string_view rest = trimmed(code.substr(wordEnd));
        // define gets its text as written, because replacing first would also replace the name
        // being defined, and a second #define of it would fail. An include's path is replaced
        // first and may be built from $ names.
        if (word == kDefineDirective) define(rest, place);
        else if (word == kIncludeDirective) include(substituted(rest, place), place);
        else fail(place, kSfzUnknownDirective);
    }

    void define(std::string_view rest, const SfzPlace& place) {
        if (!rest.starts_with('$')) fail(place, kSfzBadDefine);
        std::size_t nameEnd = 1;
        while (nameEnd < rest.size() && isNameCharacter(rest[nameEnd])) ++nameEnd;
        const std::string_view name = rest.substr(0, nameEnd);
        const std::string_view value = trimmed(rest.substr(nameEnd));
        const bool nameEndsWell = nameEnd == rest.size() || isBlank(rest[nameEnd]);
        // The name still carries its '$', so a size below 2 means a '$' alone, and the length
        // limit is one higher.
        if (name.size() < 2 || name.size() > kMaxDefineName + 1 || !nameEndsWell || value.empty()) {
            fail(place, kSfzBadDefine);
        }
        // The value is expanded now, with the defines known at this point; a later change of an
        // inner name does not reach it. After $A is 3, "#define $B $A$A" stores "33". As stored
        // values are not scanned again, defines cannot loop.
        defines_[std::string(name)] = substituted(value, place);
    }

    void include(std::string_view quoted, const SfzPlace& place) {
        // Needs an opening and a closing quote with at least one character, and no further quote,
        // between them.
        if (quoted.size() < 3 || !quoted.starts_with('"') || !quoted.ends_with('"') || quoted.substr(1, quoted.size() - 2).find('"') != std::string_view::npos) {
            fail(place, kSfzBadInclude);
        }
        const std::string name = withForwardSlashes(quoted.substr(1, quoted.size() - 2));
        // The name as written appears in messages and places; the normalized key serves the loop
        // check and is what the resolver is asked for.
        const std::string key = sameFileKey(name);
        if (std::find(openFiles_.begin(), openFiles_.end(), key) != openFiles_.end()) fail(place, sfzIncludesItself(name));
        // The main file is in the list as well, so this allows kMaxIncludeDepth includes inside
        // one another below it.
        if (openFiles_.size() > kMaxIncludeDepth) fail(place, sfzIncludesTooDeep(kMaxIncludeDepth));
        const SfzText included = includes_(key);
        if (!included.text) fail(place, sfzIncludeUnread(name, included.failure));
        // Counted before it is read, and again each time the file is included, so repeated
        // includes use up the budget too.
        count(included.text->size(), place);
        readFile(name, key, *included.text);
    }

    // The line with every $NAME that #define gave replaced by its value; the longest name defined wins.
    std::string substituted(std::string_view code, const SfzPlace& place) {
        std::string result;
        std::size_t i = 0;
        while (i < code.size()) {
            if (code[i] != '$' || defines_.empty()) {
                result += code[i++];
                continue;
            }
            // Measures the longest possible name after the '$'. The loop below then shortens it
            // until a define matches: with $KEY as 36 and no $KEY2, the text "$KEY2" becomes
            // "362".
            std::size_t length = 0;
            while (length < kMaxDefineName && i + 1 + length < code.size() && isNameCharacter(code[i + 1 + length])) ++length;
            bool replaced = false;
            for (; length > 0; --length) {
                const auto found = defines_.find(code.substr(i, length + 1));
                if (found == defines_.end()) continue;
                // Each replacement is charged before it is appended. Otherwise a few defines that
                // each double the one before could grow a short text without bound.
                count(found->second.size(), place);
                result += found->second;
                i += length + 1;
                replaced = true;
                break;
            }
            // A '$' that begins no defined name stays in the text, since file names may contain
            // it.
            if (!replaced) result += code[i++];
        }
        return result;
    }

    void readCode(std::string_view code, const SfzPlace& place) {
        std::size_t i = 0;
        while (i < code.size()) {
            if (isBlank(code[i])) {
                ++i;
                continue;
            }
            if (code[i] == '<') {
                const std::size_t close = code.find('>', i);
                // A header must close on its own line, because readCode sees one line at a time.
                if (close == std::string_view::npos) fail(place, kSfzUnterminatedHeader);
                header(code.substr(i + 1, close - i - 1), place);
                i = close + 1;
                continue;
            }
            const std::size_t nameStart = i;
            while (i < code.size() && !isBlank(code[i]) && code[i] != '=' && code[i] != '<') ++i;
            // a name without "=", or "=" without a name
            if (i == nameStart || i == code.size() || code[i] != '=') fail(place, kSfzNotAnOpcode);
            // The name must touch its "=", so "key =60" is an error, while blanks after the "="
            // are skipped.
            const std::string_view name = code.substr(nameStart, i - nameStart);
            ++i;
            while (i < code.size() && isBlank(code[i])) ++i;
            const std::size_t valueEnd = endOfValue(code, i);
            opcode(name, trimmed(code.substr(i, valueEnd - i)), place);
            i = valueEnd;
        }
    }

    // A value runs to the next header, the next opcode (a blank, then a name and "=") or the line's
    // end, so that a sample's file name may hold blanks.
    static std::size_t endOfValue(std::string_view code, std::size_t from) {
        // In "Kick 01.wav lokey=36" the first blank is followed by "01.wav", which no "=" ends, so
        // the value goes on; the second is followed by "lokey=", so the value is "Kick 01.wav".
        for (std::size_t i = from; i < code.size(); ++i) {
            if (code[i] == '<') return i;
            if (!isBlank(code[i])) continue;
            std::size_t word = i;
            while (word < code.size() && isBlank(code[word])) ++word;
            const std::size_t wordStart = word;
            while (word < code.size() && !isBlank(code[word]) && code[word] != '=' && code[word] != '<') ++word;
            if (word > wordStart && word < code.size() && code[word] == '=') return i;
            // Resumes at the character that ended the word, which may be a '<' or the next blank
            // and has to be looked at itself.
            i = word - 1;
        }
        return code.size();
    }

    void header(std::string_view name, const SfzPlace& place) {
        // Must come before the levels are cleared, because the region that ends here is built from
        // them.
        closeRegion();
        const auto level = std::find(kLevels.begin(), kLevels.end(), name);
        if (level == kLevels.end()) {
            // The levels stay as they are, so a region after an unknown header still inherits from
            // the group above it.
            section_ = Section::skipped;
            if (nameShaped(name)) report(SfzIssue::headerSkipped, std::string(name), place, sfzHeaderSkipped(name));
            else report(SfzIssue::headerSkipped, {}, place, kSfzOddHeaderSkipped);
            return;
        }
        section_ = Section::level;
        level_ = static_cast<std::size_t>(level - kLevels.begin());
        // A new header drops what its own level and those below it held: a new group forgets the
        // last group and region but keeps control, global and master.
        for (std::size_t below = level_; below < kLevels.size(); ++below) levels_[below].clear();
        if (level_ == kRegionLevel) regionPlace_ = place;
    }

    void opcode(std::string_view written, std::string_view value, const SfzPlace& place) {
        if (section_ == Section::skipped) return;
        if (section_ == Section::none) {
            report(SfzIssue::opcodeOutsideHeader, {}, place, std::string(kSfzOpcodesOutsideHeader));
            return;
        }
        // The v2 spelling is used for lookup and storage, the written one for messages, so that
        // users find the word in their file.
        std::string_view name = written;
        for (const auto& [alias, canonical] : kAliases) {
            if (name == alias) name = canonical;
        }
        const OpcodeRule* rule = ruleOf(name);
        if (!rule) {
            skipped(name, written, value, place);
            return;
        }
        // Checked here even if a later opcode overrides it or the region is left out, so a bad
        // value stops the instrument either way.
        Setting setting{std::string(value), checked(*rule, written, value, place), place};
        Settings& settings = levels_[level_];
        // Order matters: "key=60 lokey=48" plays 48 to 60, while "lokey=48 key=60" plays 60 alone.
        // The name "key" itself is not stored, so later lookups need only the three parts.
        if (name == "key") {
            // key is lokey, hikey and pitch_keycenter at once, each of which a later opcode may change.
            for (std::string_view part : {"lokey", "hikey", "pitch_keycenter"}) settings.insert_or_assign(std::string(part), setting);
        } else {
            settings.insert_or_assign(std::string(name), std::move(setting));
        }
    }

    // An opcode the program does not carry: reported by what the listener loses, unless its value
    // changes nothing.
    void skipped(std::string_view name, std::string_view written, std::string_view value, const SfzPlace& place) {
        const std::optional<double> number = realNumber(value);
        for (const NeutralOpcode& neutral : kNeutralOpcodes) {
            // The value must be a plain number to count as neutral. The cutoff is neutral from its
            // listed value upwards, the others at exactly theirs.
            if (name == neutral.name && number && (*number == neutral.value || (neutral.orAbove && *number > neutral.value))) return;
        }
        if (std::find(std::begin(kChokeGroupOpcodes), std::end(kChokeGroupOpcodes), name) != std::end(kChokeGroupOpcodes)) {
            report(SfzIssue::chokeGroups, {}, place, kSfzChokeGroups);
        } else if (name == kKeytrackOpcode && number) {
            report(SfzIssue::keytrack, {}, place, sfzKeytrackSkipped(std::string(value)));
        } else if (nameShaped(written)) {
            // Grouped by kind but worded with the name as written, so the report shows the first
            // opcode of its kind.
            report(SfzIssue::opcodeSkipped, opcodeKind(name), place, sfzOpcodeSkipped(written));
        } else {
            report(SfzIssue::opcodeSkipped, {}, place, kSfzOddOpcodeSkipped);
        }
    }

    // The value's number, or an error naming the opcode as written.
    static std::optional<double> checked(const OpcodeRule& rule, std::string_view written, std::string_view value, const SfzPlace& place) {
        // A text may be empty: "sample=" in a region hides an inherited sample, and closeRegion
        // then leaves the region out for having none.
        if (rule.kind == ValueKind::text) return std::nullopt;
        if (value.empty()) fail(place, sfzNoValue(written));
        std::optional<double> number;
        std::string what;
        switch (rule.kind) {
            case ValueKind::text:
                return std::nullopt;
            case ValueKind::loopMode:
                number = choiceNumber(value, kLoopModes);
                if (!number) fail(place, sfzBadValue(written, sfzNotOneOf(kLoopModeChoices)));
                return number;
            case ValueKind::trigger:
                number = choiceNumber(value, kTriggers);
                if (!number) fail(place, sfzBadValue(written, sfzNotOneOf(kTriggerChoices)));
                return number;
            case ValueKind::whole:
                if (const auto whole = wholeNumber(value)) number = static_cast<double>(*whole);
                what = kSfzNotAWholeNumber;
                break;
            case ValueKind::real:
                number = realNumber(value);
                what = kSfzNotANumber;
                break;
            case ValueKind::keyCenter:
                // The setting exists but has no number, which is how closeRegion recognizes the
                // sound's own root.
                if (value == kKeyCenterFromSound) return std::nullopt;
                [[fallthrough]];
            case ValueKind::key:
                // sfzKey accepts -1 for every key opcode; the range check below refuses it where
                // the rule starts at 0.
                if (const auto key = sfzKey(value)) number = *key;
                what = rule.kind == ValueKind::key ? kSfzNotAKey : kSfzNotAKeyCenter;
                break;
        }
        if (!number) fail(place, sfzBadValue(written, what));
        // Both ends of the range are allowed. The later casts to 32-bit keys and unsigned frames
        // depend on this check.
        if (*number < rule.low || *number > rule.high) fail(place, sfzBadValue(written, sfzOutside(rule.low, rule.high)));
        return number;
    }

    void closeRegion() {
        // Called at each header and at the end of the text, so it does nothing unless a region is
        // open.
        if (section_ != Section::level || level_ != kRegionLevel) return;
        section_ = Section::none;  // the next header clears the region's opcodes
        const Inherited merged(levels_);
        const auto number = [&](std::string_view name) { return merged.number(name); };
        const auto whole = [&](std::string_view name) { return merged.whole(name); };

        const Setting* sample = merged.find("sample");
        std::optional<std::pair<SfzIssue, std::string>> leftOut;
        // The first reason found is kept, so the order of the checks below decides which one a
        // region with several is reported for.
        const auto leaveOut = [&](SfzIssue issue, std::string name = {}) {
            if (!leftOut) leftOut.emplace(issue, std::move(name));
        };
        const Setting* defaultPath = merged.find("default_path");
        // default_path is put in front as plain text, not as a folder: "drums/" gives
        // drums/kick.wav, and "drum_" gives drum_kick.wav.
        const std::string samplePath = sample ? withForwardSlashes((defaultPath ? defaultPath->value : std::string()) + sample->value) : std::string();
        const std::filesystem::path sound = (folder_ / toFsPath(samplePath)).lexically_normal();
        // The sound is recorded before the other checks, so the sound of a region left out below
        // is still among those named.
        if (!sample || sample->value.empty()) leaveOut(SfzIssue::noSample);
        else if (sample->value.front() == kGeneratorMark) leaveOut(SfzIssue::generator, sample->value);
        else instrument_.soundsNamed.insert(sound);
        // Key -1 lies below the keyboard, so lokey=-1 starts at 0. hikey=-1 stays as it is, falls
        // below the low key and makes the region silent.
        const std::int32_t lowKey = std::max(whole("lokey"), 0);
        const std::optional<double> end = merged.given("end");
        if (whole("hikey") < lowKey || whole("hivel") < whole("lovel") || (end && *end < 0)) leaveOut(SfzIssue::silent);
        const auto trigger = static_cast<Trigger>(whole("trigger"));
        if (trigger == Trigger::release || trigger == Trigger::releaseKey) leaveOut(SfzIssue::releaseTrigger);
        if (trigger == Trigger::legato) leaveOut(SfzIssue::legatoTrigger);
        if (whole("seq_position") != 1) leaveOut(SfzIssue::roundRobin);
        // Keeps the region whose random range begins at 0, one of those that share the key: 0 to
        // 0.5 stays and 0.5 to 1 is left out.
        if (!(number("lorand") <= 0 && number("hirand") > 0)) leaveOut(SfzIssue::randomRange);
        if (!keySwitchOpen(merged)) leaveOut(SfzIssue::keySwitch);
        if (!controllersOpen(merged)) leaveOut(SfzIssue::controllerGate);
        const auto any = [](std::string_view) { return true; };
        if (merged.anyStartingWith("on_locc", any) || merged.anyStartingWith("on_hicc", any)) leaveOut(SfzIssue::controllerTrigger);
        if (leftOut) {
            report(leftOut->first, leftOut->second, regionPlace_, leftOutText(leftOut->first, leftOut->second));
            return;
        }
        // A program plays on whatever channel the sampler gives it, and has no phrase to begin.
        if (whole("lochan") != kFirstChannel || whole("hichan") != kLastChannel) {
            report(SfzIssue::channelGateIgnored, {}, regionPlace_, kSfzChannelGateIgnored);
        }
        if (trigger == Trigger::first) report(SfzIssue::firstTrigger, {}, regionPlace_, kSfzFirstTrigger);
        // Counts the regions kept so far, not those left out, and stops the whole instrument
        // rather than cutting it short.
        if (instrument_.regions.size() == kMaxRegions) fail(regionPlace_, sfzTooManyRegions(kMaxRegions));

        SfzRegion region;
        region.place = regionPlace_;
        region.sample = samplePath;
        region.sound = sound;
        // note_offset=2 with octave_offset=-1 gives -10, so a region on key 60 moves to 50. The
        // root key moves along, which leaves the pitch of the sound unchanged. Shifted keys may
        // fall outside 0..127.
        region.keyShift = whole("note_offset") + kSemitonesPerOctave * whole("octave_offset");
        region.lowKey = lowKey + region.keyShift;
        region.highKey = whole("hikey") + region.keyShift;
        // An unset pitch_keycenter takes the other branch and gets the default of 60; no root
        // means that the sound's own is wanted.
        if (merged.has("pitch_keycenter") && !merged.given("pitch_keycenter")) region.rootKey = std::nullopt;
        else region.rootKey = whole("pitch_keycenter") + region.keyShift;
        region.lowVelocity = whole("lovel");
        region.highVelocity = whole("hivel");
        region.tune = number("tune");
        region.transpose = whole("transpose");
        region.keyTracking = number("pitch_keytrack");
        region.offset = static_cast<std::uint64_t>(number("offset"));
        if (end) region.end = static_cast<std::uint64_t>(*end);
        // SfzLoopMode has fromSound in front of the listed modes, hence the added one. With no
        // loop_mode set, the region keeps its initial mode.
        if (const std::optional<double> mode = merged.given("loop_mode")) region.loopMode = static_cast<SfzLoopMode>(*mode + 1);
        if (const std::optional<double> start = merged.given("loop_start")) region.loopStart = static_cast<std::uint64_t>(*start);
        if (const std::optional<double> last = merged.given("loop_end")) region.loopEnd = static_cast<std::uint64_t>(*last);
        instrument_.regions.push_back(std::move(region));
    }

    // Without a switch pressed, the default one counts as the last; sw_down and sw_previous ask for
    // a key held or played before.
    static bool keySwitchOpen(const Inherited& merged) {
        const auto given = [&](std::string_view name) { return merged.given(name); };
        if (given("sw_down") || given("sw_previous")) return false;
        const std::optional<double> current = given("sw_default");
        // Compares two optionals: without sw_default there is no current switch, which never
        // equals the one asked for, so the region stays closed.
        if (const auto last = given("sw_last")) return current == last;
        if (!given("sw_lolast") && !given("sw_hilast")) return true;
        // One bound is enough; the other takes its unset value, 0 or 127.
        return current && *current >= merged.number("sw_lolast") && *current <= merged.number("sw_hilast");
    }

    // Every controller starts at its set_ccN (0 without it), pitch bend and aftertouch at 0.
    static bool controllersOpen(const Inherited& merged) {
        const auto number = [&](const std::string& name) { return merged.number(name); };
        const auto closed = [&](std::string_view name) {
            const std::string controller(name.substr(std::string_view("locc").size()));  // as long as "hicc"
            // With locc64=1 and no set_cc64 the controller starts at 0, below 1, so the region is
            // closed; set_cc64=127 opens it.
            const double value = number("set_cc" + controller);
            return value < number("locc" + controller) || value > number("hicc" + controller);
        };
        // Both prefixes are searched because a region may set one bound alone; closed then tests
        // the pair, whichever name led to it.
        if (merged.anyStartingWith("locc", closed) || merged.anyStartingWith("hicc", closed)) return false;
        for (const std::string_view what : {"bend", "chanaft", "polyaft"}) {
            const std::string name(what);
            if (0 < number("lo" + name) || 0 > number("hi" + name)) return false;
        }
        return true;
    }

    static std::string leftOutText(SfzIssue issue, std::string_view name) {
        switch (issue) {
            // The mark at the front is cut off for the test, as it is no name character;
            // closeRegion has made sure that it is there.
            case SfzIssue::generator: return nameShaped(name.substr(1)) ? sfzGeneratorSkipped(name) : std::string(kSfzOddGeneratorSkipped);
            case SfzIssue::noSample: return std::string(kSfzNoSample);
            case SfzIssue::silent: return std::string(kSfzSilent);
            case SfzIssue::releaseTrigger: return std::string(kSfzReleaseTrigger);
            case SfzIssue::legatoTrigger: return std::string(kSfzLegatoTrigger);
            case SfzIssue::roundRobin: return std::string(kSfzRoundRobin);
            case SfzIssue::randomRange: return std::string(kSfzRandomRange);
            case SfzIssue::keySwitch: return std::string(kSfzKeySwitch);
            case SfzIssue::controllerGate: return std::string(kSfzControllerGate);
            case SfzIssue::controllerTrigger: return std::string(kSfzControllerTrigger);
            default: return {};
        }
    }

    // One report per kind: the kind's first place, and its text there.
    void report(SfzIssue issue, std::string name, const SfzPlace& place, std::string_view what) {
        // Skipped opcodes and headers get a report for each name; the other issues get one for the
        // instrument, so two different generators give a single report with the first one's text.
        const bool oneOfEach = issue == SfzIssue::opcodeSkipped || issue == SfzIssue::headerSkipped;
        if (!reported_.emplace(issue, oneOfEach ? name : std::string()).second) return;
        instrument_.reports.push_back({issue, std::move(name), place, sfzAt(place.file, place.line, what)});
    }

    void count(std::size_t bytes, const SfzPlace& place) {
        // Subtracting from the limit avoids an overflow in the sum. It relies on used_ never
        // exceeding the limit, which this check keeps true.
        if (bytes > kMaxTextBytes - used_) fail(place, sfzTooLarge(kMaxTextBytes));
        used_ += bytes;
    }

    // An error stops the whole instrument; it is thrown to the entry point, which gives it as the failure.
    [[noreturn]] static void fail(const SfzPlace& place, std::string_view what) {
        throw Refusal{RefusalKind::unreadable, sfzAt(place.file, place.line, what)};
    }

    // This and the includes are references, so the caller's objects must outlive the Reader.
    const std::filesystem::path& folder_;
    const SfzIncludes& includes_;
    std::vector<std::string> openFiles_;
    // Keys include the '$'. The transparent comparison lets substituted look up a view without
    // building a string for each try.
    std::map<std::string, std::string, std::less<>> defines_;
    std::array<Settings, kLevels.size()> levels_;
    Section section_ = Section::none;
    std::size_t level_ = 0;
    SfzPlace regionPlace_;
    std::size_t used_ = 0;
    std::set<std::pair<SfzIssue, std::string>> reported_;
    SfzInstrument instrument_;
};

}  // namespace

std::optional<std::int32_t> sfzKey(std::string_view text) {
    // Numbers are tried first, and no note name is one because it starts with a letter. Key -1 can
    // be given as a number but not as a note: "cb-1" is refused below.
    if (const std::optional<std::int64_t> number = wholeNumber(text)) {
        if (*number < -1 || *number > 127) return std::nullopt;
        return static_cast<std::int32_t>(*number);
    }
    const std::optional<std::int32_t> note = noteName(text);
    if (!note || *note < 0 || *note > 127) return std::nullopt;
    return note;
}

SfzRead readSfzText(std::string_view mainName, std::string_view text, const std::filesystem::path& folder, const SfzIncludes& includes) {
    // Has to precede the Reader, whose count would wrap around if it started above the limit.
    if (text.size() > kMaxTextBytes) return {std::nullopt, sfzAt(mainName, 1, sfzTooLarge(kMaxTextBytes))};
    try {
        Reader reader(folder, includes);
        return {reader.read(mainName, text), {}};
    } catch (const Refusal& refusal) {
        // Only a Refusal becomes a failure text; other exceptions, such as running out of memory,
        // pass on to the caller. No partly read instrument is returned.
        return {std::nullopt, refusal.text};
    }
}

SfzRead readSfzFile(const std::filesystem::path& path) {
    const std::string mainName = fromFsPath(path);
    // The limit is one byte more than the size checks accept, so a text that fills it is refused
    // as too large instead of being taken for a complete one.
    const InputBytes main = readRegularFile(path, kMaxTextBytes + 1);
    if (!main.failure.empty()) return {std::nullopt, failedOn(kCannotRead, mainName, main.failure)};
    const std::filesystem::path folder = path.parent_path();
    const SfzIncludes includes = [&](std::string_view name) -> SfzText {
        // Paths start from the main file's folder at every depth, not from the folder of the file
        // that holds the include.
        InputBytes included = readRegularFile(folder / toFsPath(name), kMaxTextBytes + 1);
        if (!included.failure.empty()) return {std::nullopt, included.failure};
        return {std::string(included.bytes.begin(), included.bytes.end()), {}};
    };
    // The reader works on views of this text, so the copy has to live until readSfzText returns.
    const std::string text(main.bytes.begin(), main.bytes.end());
    return readSfzText(mainName, text, folder, includes);
}

}  // namespace tembrola
