/*
 * Turns the fields of a program file into table cells, text lines and JSON values. Text and JSON
 * read keys and names through the same small accessors, so the two forms of a listing agree.
 * Whether a stream is a terminal is kept in the stream itself: markAsTerminal sets it, nameOn
 * looks it up, and so the mark must be set before the first name is printed.
 */
#include "cli/program_listing.h"

#include <iomanip>
#include <ostream>

#include "files/text_encoding.h"
#include "programfile/note_name.h"

namespace tembrola {
namespace {

// xalloc hands out a new index on every call, so the static keeps one for the whole process. A
// stream's iword starts at 0, which reads as not a terminal.
int terminalFlag() {
    static const int index = std::ios_base::xalloc();
    return index;
}

int keyLowOf(const KeygroupBlock& keygroup) { return parameterAt(keygroup, keygroup_byte::keyLow); }
int keyHighOf(const KeygroupBlock& keygroup) { return parameterAt(keygroup, keygroup_byte::keyHigh); }

std::string programNameOf(const ProgramFileContents& contents) {
    return shownSamplerName(contents.program, program_byte::programName);
}

}  // namespace

void markAsTerminal(std::ostream& out) { out.iword(terminalFlag()) = 1; }

std::string nameOn(std::ostream& out, std::string_view name) { return out.iword(terminalFlag()) != 0 ? escapedText(name) : std::string(name); }

void printProgramHead(std::ostream& out, const std::string& file, const ProgramFileContents& contents) {
    out << nameOn(out, file) << '\n' << "  program     " << programNameOf(contents) << '\n' << "  keygroups   " << contents.keygroups.size() << '\n';
}

void printListingRow(std::ostream& out, std::span<const ListingColumn> columns, std::span<const std::string> cells) {
    for (std::size_t i = 0; i < columns.size() && i < cells.size(); ++i) {
        if (i != 0) out << "  ";
        // setw lasts for one cell only and is a minimum: a longer cell is printed whole and pushes
        // the rest of its row to the right.
        out << (columns[i].alignRight ? std::right : std::left) << std::setw(i + 1 == columns.size() ? 0 : columns[i].width) << cells[i];
    }
    out << std::right << '\n';
}

std::string keysCell(const KeygroupBlock& keygroup) { return std::to_string(keyLowOf(keygroup)) + '-' + std::to_string(keyHighOf(keygroup)); }

std::string notesCell(const KeygroupBlock& keygroup) { return keyText(keyLowOf(keygroup)) + '-' + keyText(keyHighOf(keygroup)); }

std::string sampleNameOf(const KeygroupBlock& keygroup) { return shownSamplerName(keygroup, keygroup_byte::zone1SampleName); }

nlohmann::json noteJson(int key) {
    const auto name = noteName(key);
    return name ? nlohmann::json(*name) : nlohmann::json(nullptr);
}

void setPathJson(nlohmann::json& document, const std::string& key, const std::string& path) {
    // The path is stored unchanged even when it is not UTF-8. Such a document must be printed
    // through jsonLine, because dump with its default error handler throws on invalid UTF-8.
    document[key] = path;
    if (!isUtf8(path)) document[key + "Bytes"] = hexBytes(path);
}

nlohmann::json programHeadJson(const std::string& file, const ProgramFileContents& contents) {
    nlohmann::json head = nlohmann::json::object();
    setPathJson(head, "file", file);
    head["programName"] = programNameOf(contents);
    head["keygroupCount"] = contents.keygroups.size();
    return head;
}

nlohmann::json keygroupJson(std::size_t index, const KeygroupBlock& keygroup) {
    return {
        {"index", index},
        {"keyLow", keyLowOf(keygroup)},
        {"keyHigh", keyHighOf(keygroup)},
        {"keyLowNote", noteJson(keyLowOf(keygroup))},
        {"keyHighNote", noteJson(keyHighOf(keygroup))},
        {"sampleName", sampleNameOf(keygroup)},
    };
}

// An indent of -1 gives the compact form, and line breaks inside strings are escaped, so the
// result is one line.
std::string jsonLine(const nlohmann::json& document) { return document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

}  // namespace tembrola
