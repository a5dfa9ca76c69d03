#pragma once
// How the program reads its command line: all of it is one folder, or nothing.

#include <span>
#include <string>
#include <string_view>

namespace tembrola {

// The text after the program's path: the arguments joined by single blanks (a folder name with
// blanks may come split into several), without the blanks and control characters (bytes 1 to 32)
// in front of it. Empty means the main window runs.
std::string commandLineText(std::span<const char* const> arguments);

// The folder that a non-empty command-line text names. A text that begins with a double quote
// loses its first and its last character, whatever that last one is; any other text is the
// folder as it stands.
std::string commandLineFolder(std::string_view text);

}  // namespace tembrola
