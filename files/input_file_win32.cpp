// Reading named files on Windows: a folder or a device (CON, NUL, a pipe) is refused before
// anything is read from it.
#include "files/input_file.h"

#include "files/refusal.h"
#include "files/path_text.h"
#include "files/windows_error.h"

#include <algorithm>
#include <cerrno>

namespace tembrola {
namespace {

class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

InputBytes readRegularFile(const std::filesystem::path& path, std::size_t limit) {
    const DWORD attributes = GetFileAttributesW(longPath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // A missing file in the same words as on every other system.
        const DWORD error = GetLastError();
        const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        return {{}, missing ? systemReason(ENOENT) : windowsErrorText(error)};
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return {{}, systemReason(EISDIR)};  // Windows has no code of its own for this
    const Handle file(CreateFileW(longPath(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) return {{}, windowsErrorText(GetLastError())};
    if (GetFileType(file.get()) != FILE_TYPE_DISK) return {{}, std::string(kNotARegularFile)};

    InputBytes input;
    constexpr std::size_t kBlock = std::size_t{1} << 16;
    std::size_t got = 0;
    while (got < limit) {
        input.bytes.resize(std::min(limit, got + kBlock));
        DWORD read = 0;
        const auto count = static_cast<DWORD>(input.bytes.size() - got);
        if (!ReadFile(file.get(), input.bytes.data() + got, count, &read, nullptr)) return {{}, windowsErrorText(GetLastError())};
        if (read == 0) break;
        got += read;
    }
    input.bytes.resize(got);
    return input;
}

std::optional<FileIdentity> fileIdentity(const std::filesystem::path& path) {
    // No access asked for: only the file's information is read. Folders open with backup semantics.
    const Handle file(CreateFileW(longPath(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(file.get(), &information)) return std::nullopt;
    return FileIdentity{information.dwVolumeSerialNumber,
                        (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

std::optional<std::filesystem::perms> permissionsOf(const std::filesystem::path&) { return std::nullopt; }

}  // namespace tembrola
