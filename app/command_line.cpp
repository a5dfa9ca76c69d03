/*
 * Turns the program's arguments into a folder name or a request for printed text. Two functions
 * produce the same kind of text, one from separate arguments and one from a whole line;
 * commandLineFolder then takes off the quotes. commandLineRequest compares the folder as it
 * stands, so quotes must be gone before it is called.
 */
#include "app/command_line.h"

#include <filesystem>
#include <system_error>

#include "app/desktop_words.h"
#include "files/messages.h"
#include "files/path_text.h"

namespace tembrola {
namespace {

bool isBlankOrControl(char c) { return static_cast<unsigned char>(c) >= 1 && static_cast<unsigned char>(c) <= ' '; }

std::string_view withoutLeadingBlanks(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && isBlankOrControl(text[start])) ++start;
    return text.substr(start);
}

}  // namespace

std::optional<std::string> commandLineText(std::span<const char* const> arguments) {
    if (arguments.empty()) return std::nullopt;
    std::string text;
    // An empty argument still adds its blank: "a", "", "b" become "a", two blanks and "b".
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i != 0) text += ' ';
        text += arguments[i];
    }
    return std::string(withoutLeadingBlanks(text));
}

std::optional<std::string> commandLineTextOfLine(std::string_view line) {
    std::size_t end = 0;
    if (!line.empty() && line.front() == '"') {
        // The search starts after the opening quote. For "a b" Kit the closing quote is at 4, so
        // end is 5 and the text is Kit; with no closing quote the path takes the whole line and
        // the result is nullopt.
        const std::size_t closing = line.find('"', 1);
        end = closing == std::string_view::npos ? line.size() : closing + 1;
    } else {
        while (end < line.size() && static_cast<unsigned char>(line[end]) > ' ') ++end;
    }
    const std::string_view text = withoutLeadingBlanks(line.substr(end));
    if (text.empty()) return std::nullopt;
    return std::string(text);
}

CommandLineRequest commandLineRequest(std::string_view folder) {
    const CommandLineRequest request = folder == kHelpOption ? CommandLineRequest::help
                                       : folder == kVersionOption ? CommandLineRequest::version
                                                                  : CommandLineRequest::kit;
    std::error_code error;
    // With the error code a failed lookup counts as no folder instead of throwing, so the option
    // still holds.
    if (request != CommandLineRequest::kit && std::filesystem::is_directory(toFsPath(folder), error)) return CommandLineRequest::kit;
    return request;
}

std::string commandLineAnswer(CommandLineRequest request) {
    switch (request) {
    case CommandLineRequest::help:
        return std::string(kDesktopHelp);
    case CommandLineRequest::version:
        return "tembrola " TEMBROLA_VERSION "\n";
    case CommandLineRequest::kit:
        break;
    }
    return {};
}

std::string commandLineFolder(std::string_view text) {
    if (text.empty() || text.front() != '"') return std::string(text);
    // A lone quote or an empty pair names no folder.
    if (text.size() <= 2) return {};
    return std::string(text.substr(1, text.size() - 2));
}

}  // namespace tembrola
