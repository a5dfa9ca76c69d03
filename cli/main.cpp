#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli.h"
#include "cli/program_listing.h"
#include "files/path_text.h"
#include "files/process_signals.h"
#include "files/text_encoding.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <io.h>
#include <shellapi.h>

namespace {

// Windows hands main() its arguments in the ANSI code page, which cannot spell every file name:
// they are taken from the wide command line instead, as UTF-8.
std::vector<std::string> arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> utf8;
    for (int i = 0; i < count; ++i) utf8.push_back(tembrola::utf8FromUtf16(wide[i]));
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

#ifdef _WIN32
// A console shows bytes in its own code page, so UTF-8 written to one as bytes comes out garbled
// ("ClapÃ¨.wav"): text for a console goes through the wide console call. Pipes and files get the
// UTF-8 bytes as they are.
HANDLE consoleOf(int descriptor) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) ? handle : nullptr;
}

// Writes text to the console; false with errno set when the console takes none of it.
bool writeToConsole(HANDLE console, std::string_view text) {
    const std::wstring wide = tembrola::utf16FromUtf8(text);
    for (std::size_t from = 0; from < wide.size();) {
        DWORD written = 0;
        if (!WriteConsoleW(console, wide.data() + from, static_cast<DWORD>(wide.size() - from), &written, nullptr) || written == 0) {
            errno = EIO;
            return false;
        }
        from += written;
    }
    return true;
}
#endif

// A standard stream, written with write(2) (or, on Windows, to the console as wide text). Bytes
// that could not be written stay, so the next flush tries them again and leaves the system's
// reason in errno for the message.
class StandardStream : public std::streambuf {
public:
    explicit StandardStream(int descriptor) : descriptor_(descriptor) {
#ifdef _WIN32
        console_ = consoleOf(descriptor);
#endif
        setp(buffer_.data(), buffer_.data() + buffer_.size());
    }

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
#ifdef _WIN32
        if (console_ != nullptr) {
            const std::size_t whole = tembrola::wholeUtf8Prefix(std::string_view(from, static_cast<std::size_t>(pptr() - from)));
            const bool written = writeToConsole(console_, std::string_view(from, whole));
            keep(written ? from + whole : from);  // a character cut off waits for its other bytes
            return written ? 0 : -1;
        }
#endif
        while (from < pptr()) {
            const auto written = ::write(descriptor_, from, static_cast<unsigned>(pptr() - from));
            if (written < 0 && errno == EINTR) continue;
#ifdef _WIN32
            // A pipe whose reader has gone is ERROR_NO_DATA on Windows: "Broken pipe", as elsewhere.
            if (written < 0 && GetLastError() == ERROR_NO_DATA) errno = EPIPE;
#endif
            if (written <= 0) {
                keep(from);
                return -1;
            }
            from += written;
        }
        setp(buffer_.data(), buffer_.data() + buffer_.size());
        return 0;
    }

private:
    // Keeps the bytes from `from` on at the front of the buffer.
    void keep(char* from) {
        const std::size_t kept = static_cast<std::size_t>(pptr() - from);
        std::memmove(buffer_.data(), from, kept);
        setp(buffer_.data(), buffer_.data() + buffer_.size());
        pbump(static_cast<int>(kept));
    }

    int descriptor_;
#ifdef _WIN32
    HANDLE console_ = nullptr;
#endif
    std::array<char, 4096> buffer_{};
};

// The standard output on a terminal: paths are shown as text there, a control character or a byte
// that is not UTF-8 as \xNN (escapedText), so that no name can drive the terminal. A pipe or a file
// gets the paths exactly as they are, for scripts.
class TerminalText : public std::streambuf {
public:
    explicit TerminalText(std::streambuf& terminal) : terminal_(terminal) {}

protected:
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) pending_ += traits_type::to_char_type(c);
        if (c == '\n' || pending_.size() >= kPassOnAt) return sync() == 0 ? traits_type::not_eof(c) : traits_type::eof();
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        pending_.append(text, static_cast<std::size_t>(count));
        if (pending_.size() >= kPassOnAt && sync() != 0) return 0;
        return count;
    }
    int sync() override {
        const std::size_t whole = tembrola::wholeUtf8Prefix(pending_);
        const std::string shown = tembrola::escapedText(std::string_view(pending_).substr(0, whole), tembrola::LineBreaks::keep);
        pending_.erase(0, whole);
        if (terminal_.sputn(shown.data(), static_cast<std::streamsize>(shown.size())) != static_cast<std::streamsize>(shown.size())) return -1;
        return terminal_.pubsync();
    }

private:
    static constexpr std::size_t kPassOnAt = 4096;
    std::streambuf& terminal_;
    std::string pending_;
};

}  // namespace

int main(int argc, char** argv) {
    tembrola::reportFailedWritesAsErrors();
    const std::vector<std::string> args = arguments(argc, argv);
    StandardStream standardOutput(STDOUT_FILENO);
    TerminalText terminalText(standardOutput);
    std::ostream out(isatty(STDOUT_FILENO) != 0 ? static_cast<std::streambuf*>(&terminalText) : &standardOutput);
    if (isatty(STDOUT_FILENO) != 0) tembrola::markAsTerminal(out);
    StandardStream standardError(STDERR_FILENO);
    std::ostream err(&standardError);
    err << std::unitbuf;  // messages show as they are given, like std::cerr's
    return tembrola::runCli(args, out, err, isatty(STDERR_FILENO) != 0);
}
