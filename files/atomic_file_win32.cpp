// The atomic writer on Windows: wide paths throughout, so names outside ASCII work, and
// MoveFileExW for the replacement, since C rename refuses an existing target there.
#include "files/atomic_file.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <string>

#include "files/path_text.h"
#include "files/windows_error.h"

namespace tembrola {
namespace {

// The C runtime's calls (_open_osfhandle, _close) report through errno.
std::string runtimeReason(int error) { return std::strerror(error); }

HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// The front of a UTF-8 name, at most limit bytes, never cut inside a character.
std::string frontOf(std::string name, std::size_t limit) {
    constexpr auto isContinuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
    if (name.size() <= limit) return name;
    std::size_t cut = limit;
    while (cut > 0 && isContinuation(name[cut])) --cut;
    name.resize(cut);
    return name;
}

std::filesystem::path temporaryNameFor(const std::filesystem::path& target, unsigned attempt) {
    static std::random_device random;
    // Beside the target: same volume, so MoveFileExW renames instead of copying.
    // Only the front of a long name, so the temporary name stays within the name limit: 255 UTF-16
    // units on Windows, 255 UTF-8 bytes where Wine keeps the files; bytes count for both.
    constexpr std::size_t kNameKept = 200;
    std::filesystem::path name = target.parent_path();
    name /= toFsPath("." + frontOf(fromFsPath(target.filename()), kNameKept) + ".tmp-" + std::to_string(random()) + "-" + std::to_string(attempt));
    return name;
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(std::filesystem::path target) : target_(std::move(target)) {
    const DWORD attributes = GetFileAttributesW(target_.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        throw FileError(target_, runtimeReason(EISDIR));  // Windows has no code of its own for this
    }
    // Windows refuses to replace a read-only file (Wine does not): refuse it here,
    // before any bytes are written, the same on both.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        throw FileError(target_, windowsErrorText(ERROR_ACCESS_DENIED));
    }
    replacesExisting_ = attributes != INVALID_FILE_ATTRIBUTES;

    constexpr unsigned kAttempts = 100;
    HANDLE handle = INVALID_HANDLE_VALUE;
    for (unsigned attempt = 0; handle == INVALID_HANDLE_VALUE; ++attempt) {
        temporary_ = temporaryNameFor(target_, attempt);
        // Not inheritable, not shared: nobody else sees the file before it is complete.
        handle = CreateFileW(temporary_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            temporary_.clear();  // not ours: never delete a name we did not create
            const bool taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
            if (!taken || attempt + 1 == kAttempts) throw FileError(target_, windowsErrorText(error));
        }
    }
    // descriptor() hands out a C runtime descriptor; closing it closes the handle.
    fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (fd_ < 0) {
        const int error = errno;
        CloseHandle(handle);
        discard();
        throw FileError(target_, runtimeReason(error));
    }
}

AtomicFileWriter::~AtomicFileWriter() { discard(); }

void AtomicFileWriter::write(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0) throw FileError(target_, runtimeReason(EBADF));  // a failed write already discarded it
    constexpr std::size_t kLargestWrite = 1u << 30;  // WriteFile takes a 32-bit count
    while (!bytes.empty()) {
        const auto count = static_cast<DWORD>(std::min(bytes.size(), kLargestWrite));
        DWORD written = 0;
        const bool succeeded = WriteFile(handleOf(fd_), bytes.data(), count, &written, nullptr);
        if (!succeeded || written == 0) {
            const DWORD error = succeeded ? ERROR_WRITE_FAULT : GetLastError();
            discard();
            throw FileError(target_, windowsErrorText(error));
        }
        bytes = bytes.subspan(written);
    }
}

void AtomicFileWriter::commit() {
    if (fd_ < 0) throw FileError(target_, runtimeReason(EBADF));  // a failed write already discarded it
    // An existing file is only replaced once the new one is on the disk (see the POSIX writer).
    if (replacesExisting_ && !FlushFileBuffers(handleOf(fd_))) {
        const DWORD error = GetLastError();
        discard();
        throw FileError(target_, windowsErrorText(error));
    }
    const int fd = fd_;
    fd_ = -1;
    if (_close(fd) != 0) {
        const int error = errno;
        discard();
        throw FileError(target_, runtimeReason(error));
    }
    // Replaces an existing target in one step; a target that is read-only or open elsewhere is refused
    // and stays as it was.
    if (!MoveFileExW(temporary_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        discard();
        throw FileError(target_, windowsErrorText(error));
    }
    temporary_.clear();
}

void AtomicFileWriter::discard() noexcept {
    if (fd_ >= 0) {
        _close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        DeleteFileW(temporary_.c_str());
        temporary_.clear();
    }
}

}  // namespace tembrola
