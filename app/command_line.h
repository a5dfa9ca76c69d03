#pragma once
// How the program reads its command line: all of it is one folder, or nothing; "--help" and
// "--version" ask for the help and the version where no folder has that name.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tembrola {

// The text after the program's path: the arguments joined by single blanks (a folder name with
// blanks may come split into several), without the blanks and control characters (bytes 1 to 32)
// in front of it. nullopt when there are no arguments at all, and only then does the main window
// run: an empty argument, as a script's "$FOLDER" gives when FOLDER is empty, is an empty folder.
std::optional<std::string> commandLineText(std::span<const char* const> arguments);

// The same text from a whole command line as Windows gives it, the program's path first: that
// path ends at its closing double quote when it begins with one, else at the first blank. nullopt
// when nothing but blanks and control characters follows it.
std::optional<std::string> commandLineTextOfLine(std::string_view line);

// The folder that a command-line text names. A text that begins with a double quote loses its
// first and its last character, whatever that last one is; any other text is the folder as it
// stands.
std::string commandLineFolder(std::string_view text);

enum class CommandLineRequest { kit, help, version };

// What a command-line folder asks for: the kit of the folder, or, when the folder is "--help" or
// "--version" and no folder of that name exists, the help or the version.
CommandLineRequest commandLineRequest(std::string_view folder);

// What the program prints for the help and the version.
std::string commandLineAnswer(CommandLineRequest request);

}  // namespace tembrola
