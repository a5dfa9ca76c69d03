// Text to Windows' wide text and paths, and back. The program's own text is UTF-8; bytes of a
// path that are not come from programs that write the ANSI code page, and an exception for them
// would end the whole job.
#include "files/path_text.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <limits>
#include <stdexcept>

namespace tembrola {
namespace {

// The length of a text as Windows' conversions take it.
int lengthOf(std::size_t size) {
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max())) throw std::length_error("text too long");
    return static_cast<int>(size);
}

// text in codePage as UTF-16; empty when flags make it refuse the bytes.
std::wstring widen(UINT codePage, DWORD flags, std::string_view text) {
    const int length = lengthOf(text.size());
    const int size = MultiByteToWideChar(codePage, flags, text.data(), length, nullptr, 0);
    if (size <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(codePage, flags, text.data(), length, wide.data(), size);
    return wide;
}

constexpr std::size_t kShortPathLimit = 248;  // characters: the longest folder path that CreateDirectoryW makes as it stands

}  // namespace

std::wstring utf16FromUtf8(std::string_view text) { return widen(CP_UTF8, 0, text); }

std::string utf8FromUtf16(std::wstring_view text) {
    const int length = lengthOf(text.size());
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {};
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, utf8.data(), size, nullptr, nullptr);
    return utf8;
}

std::wstring longPath(const std::filesystem::path& path) {
    std::wstring text = path.native();
    if (text.size() < kShortPathLimit || text.starts_with(L"\\\\?\\") || text.starts_with(L"\\\\.\\")) return text;
    for (wchar_t& c : text) {
        if (c == L'/') c = L'\\';
    }
    // The whole path, its "." and ".." resolved: behind \\?\ the system takes every name as it stands.
    const DWORD size = GetFullPathNameW(text.c_str(), 0, nullptr, nullptr);
    if (size == 0) return text;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(text.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) return text;
    full.resize(length);
    if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::string resolvedDriveRelative(std::string_view text) {
    const bool drive = text.size() >= 2 && text[1] == ':' && ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
    if (!drive || (text.size() > 2 && isPathSeparator(text[2]))) return std::string(text);
    const std::wstring relative = toFsPath(text).native();
    const DWORD size = GetFullPathNameW(relative.c_str(), 0, nullptr, nullptr);
    if (size == 0) return std::string(text);
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(relative.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) return std::string(text);
    full.resize(length);
    return fromFsPath(std::filesystem::path(full));
}

std::filesystem::path toFsPath(std::string_view text) {
    if (text.empty()) return {};
    std::wstring wide = widen(CP_UTF8, MB_ERR_INVALID_CHARS, text);
    if (wide.empty()) wide = widen(CP_ACP, 0, text);
    return std::filesystem::path(std::move(wide));
}

}  // namespace tembrola
