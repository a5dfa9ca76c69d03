#pragma once
// Paths are handled as UTF-8 text, the way users type and see them. These helpers know the
// platform's separators and convert to std::filesystem::path only at the edge.

#include <filesystem>
#include <string>
#include <string_view>

namespace tembrola {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
constexpr bool isPathSeparator(char c) { return c == '\\' || c == '/'; }
#else
inline constexpr char kPathSeparator = '/';
constexpr bool isPathSeparator(char c) { return c == '/'; }
#endif

// Position of the last separator in text, or npos.
inline std::size_t lastSeparator(std::string_view text) {
    for (std::size_t i = text.size(); i > 0; --i) {
        if (isPathSeparator(text[i - 1])) return i - 1;
    }
    return std::string_view::npos;
}

// The front of UTF-8 text, at most limit bytes, never cut inside a character.
inline std::string_view utf8Front(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return text;
    constexpr auto isContinuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
    std::size_t cut = limit;
    while (cut > 0 && isContinuation(text[cut])) --cut;
    return text.substr(0, cut);
}

#ifdef _WIN32
// A drive-relative path ("C:Drums", or "C:" alone), which Windows resolves against that drive's
// current folder, as the whole path it stands for ("C:\Users\me\Drums"); any other text as it is.
std::string resolvedDriveRelative(std::string_view text);
#endif

// A path as the system writes it: on Windows "/" becomes "\", so that a path the program makes
// from a user's "Z:/music/Kit" reads "Z:\music\Kit\Kit.s3p", one separator throughout, and a
// drive-relative path is resolved, so that no name the program derives begins with "C:".
inline std::string withPreferredSeparators(std::string_view text) {
#ifdef _WIN32
    std::string result = resolvedDriveRelative(text);
    for (char& c : result) {
        if (c == '/') c = kPathSeparator;
    }
    return result;
#else
    return std::string(text);
#endif
}

// Upper-cases a-z only; every other byte stays as it is.
inline std::string asciiUpper(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return result;
}

#ifdef _WIN32
// UTF-8 and the UTF-16 of Windows' wide calls, each way: the one conversion of the program's text
// for the system. Bytes that are not UTF-8, and UTF-16 units that pair with nothing, become U+FFFD.
std::wstring utf16FromUtf8(std::string_view text);
std::string utf8FromUtf16(std::wstring_view text);

// The path as Windows' own calls take one of any length: a path that reaches the old limit of 260
// characters (248 for a folder made) goes whole, absolute, behind \\?\ (\\?\UNC\ for a share);
// a shorter one stays as it is, device names (CON, NUL ...) included.
std::wstring longPath(const std::filesystem::path& path);

// UTF-8; text that is not UTF-8 comes from ANSI programs (Awave writes its listings so) and is
// read in the ANSI code page, as Windows' own narrow calls read it (path_text_win32.cpp).
std::filesystem::path toFsPath(std::string_view text);
#else
inline std::filesystem::path toFsPath(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
#endif

inline std::string fromFsPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace tembrola
