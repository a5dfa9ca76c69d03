#pragma once
// The pieces of a program's listing that inspect and the dry runs share: the lines naming the
// file and its program, the table of keygroups, and the same facts as JSON.

#include <iosfwd>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>

#include "programfile/program_file.h"
#include "programfile/program_file_reader.h"

namespace tembrola {

// A name printed to out, one to a line: as it is, unless out is marked a terminal, where a line
// break in it shows as \x0a, as the terminal shows every other control character, so that each
// name stays on its line there. Pipes and files get the names exactly, for scripts.
void markAsTerminal(std::ostream& out);
std::string nameOn(std::ostream& out, std::string_view name);

// The file, then its program's name and keygroup count, each on a line of its own.
void printProgramHead(std::ostream& out, const std::string& file, const ProgramFileContents& contents);

// A column of the keygroup table. Cells are padded to the width (the last column is not), and
// two blanks separate the columns.
struct ListingColumn {
    const char* title;
    int width;
    bool alignRight;  // numbers align right, texts left
};
void printListingRow(std::ostream& out, std::span<const ListingColumn> columns, std::span<const std::string> cells);

// The cells every keygroup table starts with: "#", "keys" and "notes".
inline constexpr ListingColumn kIndexColumn{"#", 4, true};
inline constexpr ListingColumn kKeysColumn{"keys", 7, false};
inline constexpr ListingColumn kNotesColumn{"notes", 9, false};
inline constexpr ListingColumn kSampleColumn{"sample", 0, false};
std::string keysCell(const KeygroupBlock& keygroup);   // "36-38"
std::string notesCell(const KeygroupBlock& keygroup);  // "C1-D1"
std::string sampleNameOf(const KeygroupBlock& keygroup);  // zone 1's, without its padding blanks

nlohmann::json noteJson(int key);  // the note name, or null where there is none
// "file", "programName" and "keygroupCount".
// document[key] = path; a path that is not UTF-8, which JSON cannot carry, also gets its bytes in
// hex under key + "Bytes", so that scripts can still reach the file.
void setPathJson(nlohmann::json& document, const std::string& key, const std::string& path);
nlohmann::json programHeadJson(const std::string& file, const ProgramFileContents& contents);
// "index", "keyLow", "keyHigh", "keyLowNote", "keyHighNote" and "sampleName".
nlohmann::json keygroupJson(std::size_t index, const KeygroupBlock& keygroup);
// One document on one line. Names may hold '?' but never invalid UTF-8; file names are the
// user's own text, and bytes that are not UTF-8 are replaced.
std::string jsonLine(const nlohmann::json& document);

}  // namespace tembrola
