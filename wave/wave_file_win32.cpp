#include "wave/wave_file.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <utility>

#include "files/messages.h"
#include "files/path_text.h"
#include "files/windows_error.h"

namespace tembrola {

std::optional<WaveFile> WaveFile::open(const std::filesystem::path& path, std::string* whyNot) {
    // Shared as a POSIX open is: others may go on reading, writing or renaming the wave. A folder
    // does not open (that needs FILE_FLAG_BACKUP_SEMANTICS).
    const HANDLE handle = CreateFileW(longPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        if (whyNot) *whyNot = windowsErrorText(GetLastError());
        return std::nullopt;
    }
    LARGE_INTEGER size{};
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size)) {  // not a device such as CON
        CloseHandle(handle);
        if (whyNot) *whyNot = std::string(kNotARegularFile);
        return std::nullopt;
    }
    return WaveFile(handle, static_cast<std::uint64_t>(size.QuadPart), std::nullopt);
}

WaveFile::WaveFile(WaveFile&& other) noexcept
    : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)), length_(other.length_), stamp_(other.stamp_), mayHaveHoles_(other.mayHaveHoles_) {}

WaveFile::~WaveFile() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
}

bool WaveFile::readAt(std::uint64_t offset, std::span<std::uint8_t> into) {
    constexpr std::size_t kLargestRead = std::size_t{1} << 30;  // ReadFile takes a 32-bit count
    while (!into.empty()) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD got = 0;
        const auto count = static_cast<DWORD>(std::min(into.size(), kLargestRead));
        if (!ReadFile(handle_, into.data(), count, &got, &at) || got == 0) return false;  // also past the end
        into = into.subspan(got);
        offset += got;
    }
    return true;
}

}  // namespace tembrola
