// Text to Windows' wide paths. The program's own text is UTF-8; bytes that are not come from
// programs that write the ANSI code page, and an exception for them would end the whole job.
#include "files/path_text.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <limits>
#include <stdexcept>

namespace tembrola {
namespace {

// text in codePage as UTF-16; empty when flags make it refuse the bytes.
std::wstring widen(UINT codePage, DWORD flags, std::string_view text) {
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) throw std::length_error("path text too long");
    const int length = static_cast<int>(text.size());
    const int size = MultiByteToWideChar(codePage, flags, text.data(), length, nullptr, 0);
    if (size <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(codePage, flags, text.data(), length, wide.data(), size);
    return wide;
}

}  // namespace

std::filesystem::path toFsPath(std::string_view text) {
    if (text.empty()) return {};
    std::wstring wide = widen(CP_UTF8, MB_ERR_INVALID_CHARS, text);
    if (wide.empty()) wide = widen(CP_ACP, 0, text);
    return std::filesystem::path(std::move(wide));
}

}  // namespace tembrola
