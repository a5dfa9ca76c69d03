#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "files/process_signals.h"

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

namespace {

// The standard output, written with write(2). Bytes that could not be written stay, so the next
// flush tries them again and leaves the system's reason in errno for the message.
class StandardOutput : public std::streambuf {
public:
    StandardOutput() { setp(buffer_.data(), buffer_.data() + buffer_.size()); }

protected:
    int_type overflow(int_type c) override {
        if (sync() != 0) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }

    int sync() override {
        char* from = pbase();
        while (from < pptr()) {
            const auto written = ::write(STDOUT_FILENO, from, static_cast<unsigned>(pptr() - from));
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) {
                const std::size_t kept = static_cast<std::size_t>(pptr() - from);
                std::memmove(buffer_.data(), from, kept);
                setp(buffer_.data(), buffer_.data() + buffer_.size());
                pbump(static_cast<int>(kept));
                return -1;
            }
            from += written;
        }
        setp(buffer_.data(), buffer_.data() + buffer_.size());
        return 0;
    }

private:
    std::array<char, 4096> buffer_{};
};

}  // namespace

int main(int argc, char** argv) {
    tembrola::reportFailedWritesAsErrors();
    const std::vector<std::string> args = arguments(argc, argv);
    StandardOutput standardOutput;
    std::ostream out(&standardOutput);
    return tembrola::runCli(args, out, std::cerr, isatty(STDERR_FILENO) != 0);
}
