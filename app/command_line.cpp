#include "app/command_line.h"

namespace tembrola {

std::string commandLineText(std::span<const char* const> arguments) {
    std::string text;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i != 0) text += ' ';
        text += arguments[i];
    }
    std::size_t start = 0;
    while (start < text.size() && static_cast<unsigned char>(text[start]) >= 1 && static_cast<unsigned char>(text[start]) <= ' ') {
        ++start;
    }
    return text.substr(start);
}

std::string commandLineFolder(std::string_view text) {
    if (text.empty() || text.front() != '"') return std::string(text);
    if (text.size() <= 2) return {};
    return std::string(text.substr(1, text.size() - 2));
}

}  // namespace tembrola
