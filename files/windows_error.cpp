#include "files/windows_error.h"

#include <cerrno>

#include "files/path_text.h"
#include "files/refusal.h"

namespace tembrola {

std::string windowsErrorText(DWORD error) {
    // A pipe whose reader has gone, in the words every other system uses for it.
    if (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE) return systemReason(EPIPE);
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                       reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring wide(text != nullptr ? text : L"", length);
    LocalFree(text);
    while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L' ')) wide.pop_back();
    if (wide.empty()) return "Windows error " + std::to_string(error);
    return utf8FromUtf16(wide);
}

}  // namespace tembrola
