#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <shellapi.h>

namespace {

// Windows hands main() its arguments in the ANSI code page, which cannot spell every file name:
// they are taken from the wide command line instead, as UTF-8.
std::vector<std::string> arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> utf8;
    for (int i = 0; i < count; ++i) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string text(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
        WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, text.data(), size, nullptr, nullptr);
        text.pop_back();  // the terminating zero
        utf8.push_back(std::move(text));
    }
    LocalFree(wide);
    return utf8;
}

}  // namespace
#else
namespace {
std::vector<std::string> arguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }
}  // namespace
#endif

int main(int argc, char** argv) {
    const std::vector<std::string> args = arguments(argc, argv);
    return tembrola::runCli(args, std::cout, std::cerr, isatty(STDERR_FILENO) != 0);
}
