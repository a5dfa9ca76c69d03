// The atomic writer on Windows: wide paths throughout, so names outside ASCII work, and
// MoveFileExW for the replacement, since C rename refuses an existing target there. A device the
// user names (CON, NUL, COM1 ...) or a pipe is written to directly; a folder the program derives
// (NAME-unique, an Awave folder) is refused when it is a junction or a link, and held open
// without delete sharing while an OutputFolderScope lives, so that it cannot be swapped.
#include "files/atomic_file.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "files/path_text.h"
#include "files/refusal.h"
#include "files/windows_error.h"

namespace tembrola {
namespace {

HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

std::filesystem::path temporaryNameFor(const std::filesystem::path& target, unsigned attempt) {
    static std::random_device random;
    static std::mutex randomLock;  // files are written on several threads at once
    unsigned number = 0;
    {
        std::lock_guard guard(randomLock);
        number = random();
    }
    // Beside the target: same volume, so MoveFileExW renames instead of copying.
    // Only the front of a long name, so the temporary name stays within the name limit: 255 UTF-16
    // units on Windows, 255 UTF-8 bytes where Wine keeps the files; bytes count for both.
    constexpr std::size_t kNameKept = 200;
    std::filesystem::path name = target.parent_path();
    name /= toFsPath("." + std::string(utf8Front(fromFsPath(target.filename()), kNameKept)) + ".tmp-" + std::to_string(number) + "-" + std::to_string(attempt));
    return name;
}

// Windows' reserved device names, which stand for a device in every folder and with any
// extension ("NUL.txt" is NUL).
bool isDeviceName(const std::filesystem::path& target) {
    std::string name = asciiUpper(fromFsPath(target.filename()));
    name = name.substr(0, name.find('.'));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    for (std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
        if (name == device) return true;
    }
    const bool numbered = name.size() == 4 && (name.starts_with("COM") || name.starts_with("LPT")) && name[3] >= '1' && name[3] <= '9';
    return numbered;
}

bool isPipeName(const std::filesystem::path& target) {
    const std::string text = asciiUpper(fromFsPath(target));
    return text.starts_with("\\\\.\\PIPE\\") || text.starts_with("//./PIPE/") || text.starts_with("\\\\?\\PIPE\\");
}

// The folders held open while an OutputFolderScope lives, and the derived folders that were
// refused, with their reason: a kit goes on to its first copy, which must be refused too.
struct HeldFolders {
    std::mutex lock;
    int scopes = 0;
    std::map<std::string, HANDLE> open;
    std::map<std::string, std::string> refused;
};
HeldFolders& heldFolders() {
    static HeldFolders held;
    return held;
}

std::string folderKey(const std::filesystem::path& folder) { return asciiUpper(fromFsPath(folder.lexically_normal())); }

// A folder open without delete sharing: nobody renames or removes it while the handle lives.
HANDLE openFolderHeld(const std::filesystem::path& folder) {
    return CreateFileW(longPath(folder).c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// While a scope lives, the folder a file goes into is held from its first file on.
void holdFolderOf(const std::filesystem::path& target) {
    const std::filesystem::path folder = target.parent_path().empty() ? std::filesystem::path(L".") : target.parent_path();
    HeldFolders& held = heldFolders();
    std::lock_guard guard(held.lock);
    if (held.scopes == 0 || held.open.contains(folderKey(folder))) return;
    const HANDLE handle = openFolderHeld(folder);
    if (handle != INVALID_HANDLE_VALUE) held.open.emplace(folderKey(folder), handle);  // a failure shows at the file's own open
}

// What the constructor refuses before it makes anything. A stream the user names is opened into
// stream, with nothing refused.
void checkTarget(const std::filesystem::path& target, const WriteOptions& options, HANDLE* stream) {
    {
        HeldFolders& held = heldFolders();
        std::lock_guard guard(held.lock);
        if (const auto found = held.refused.find(folderKey(target.parent_path())); found != held.refused.end()) {
            throw FileError(target, found->second);
        }
    }
    const bool device = isDeviceName(target) || isPipeName(target);
    if (device && options.naming == TargetNaming::derived) throw FileError(target, std::string(kNotARegularFile));
    if (device) {
        *stream = CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (*stream == INVALID_HANDLE_VALUE) throw FileError(target, windowsErrorText(GetLastError()));
        const DWORD type = GetFileType(*stream);
        if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) return;
        CloseHandle(*stream);
        *stream = INVALID_HANDLE_VALUE;
        throw FileError(target, std::string(kNotARegularFile));
    }
    const DWORD attributes = GetFileAttributesW(longPath(target).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        throw FileError(target, systemReason(EISDIR));  // Windows has no code of its own for this
    }
    // Windows refuses to replace a read-only file (Wine does not): refuse it here,
    // before any bytes are written, the same on both.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        throw FileError(target, windowsErrorText(ERROR_ACCESS_DENIED));
    }
}

}  // namespace

// Nothing of these on Windows: folders are held by HeldFolders, and no signal removes names.
struct OutputFolder {};
struct PendingName {};

AtomicFileWriter::AtomicFileWriter(std::filesystem::path target, WriteOptions options) : target_(std::move(target)) {
    HANDLE stream = INVALID_HANDLE_VALUE;
    checkTarget(target_, options, &stream);
    if (stream != INVALID_HANDLE_VALUE) {
        fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(stream), _O_WRONLY | _O_BINARY);
        if (fd_ < 0) {
            const int error = errno;
            CloseHandle(stream);
            throw FileError(target_, systemReason(error));
        }
        stream_ = true;
        return;
    }
    holdFolderOf(target_);
    replacesExisting_ = GetFileAttributesW(longPath(target_).c_str()) != INVALID_FILE_ATTRIBUTES;

    constexpr unsigned kAttempts = 100;
    HANDLE handle = INVALID_HANDLE_VALUE;
    for (unsigned attempt = 0; handle == INVALID_HANDLE_VALUE; ++attempt) {
        const std::filesystem::path temporary = temporaryNameFor(target_, attempt);
        // Not inheritable, not shared: nobody else sees the file before it is complete.
        handle = CreateFileW(longPath(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            const bool taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
            if (!taken || attempt + 1 == kAttempts) throw FileError(target_, windowsErrorText(error));
        } else {
            temporary_ = fromFsPath(temporary);  // ours: only now may it be deleted
        }
    }
    // descriptor() hands out a C runtime descriptor; closing it closes the handle.
    fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (fd_ < 0) {
        const int error = errno;
        CloseHandle(handle);
        discard();
        throw FileError(target_, systemReason(error));
    }
}

AtomicFileWriter::~AtomicFileWriter() { discard(); }

void AtomicFileWriter::write(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0) throw FileError(target_, systemReason(EBADF));  // a failed write already discarded it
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

AtomicFileWriter::AtomicFileWriter(AtomicFileWriter&& other) noexcept  // where PendingName is complete
    : target_(std::move(other.target_)),
      folder_(std::move(other.folder_)),
      name_(std::move(other.name_)),
      temporary_(std::exchange(other.temporary_, {})),
      fd_(std::exchange(other.fd_, -1)),
      replacesExisting_(other.replacesExisting_),
      stream_(other.stream_),
      pending_(std::move(other.pending_)) {}

void AtomicFileWriter::commit() {
    if (fd_ < 0) throw FileError(target_, systemReason(EBADF));  // a failed write already discarded it
    if (stream_) {
        const int fd = fd_;
        fd_ = -1;
        if (_close(fd) != 0) throw FileError(target_, systemReason(errno));
        return;
    }
    if (ReplacementHold::handOver(*this)) return;
    if (replacesExisting_) sync();
    place();
}

void AtomicFileWriter::startSync() noexcept {}  // Windows has no start without the wait

void AtomicFileWriter::sync() {
    // An existing file is only replaced once the new one is on the disk (see the POSIX writer).
    if (!FlushFileBuffers(handleOf(fd_))) {
        const DWORD error = GetLastError();
        discard();
        throw FileError(target_, windowsErrorText(error));
    }
}

void AtomicFileWriter::place() {
    const int fd = fd_;
    fd_ = -1;
    if (_close(fd) != 0) {
        const int error = errno;
        discard();
        throw FileError(target_, systemReason(error));
    }
    // Replaces an existing target in one step; a target that is read-only or open elsewhere is refused
    // and stays as it was.
    if (!MoveFileExW(longPath(toFsPath(temporary_)).c_str(), longPath(target_).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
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
        DeleteFileW(longPath(toFsPath(temporary_)).c_str());
        temporary_.clear();
    }
}

std::optional<Refusal> untrustedLinkTo(const std::filesystem::path&) { return std::nullopt; }

void makeOutputFolder(const std::filesystem::path& folder) {
    const std::string key = folderKey(folder);
    HeldFolders& held = heldFolders();
    std::lock_guard guard(held.lock);
    if (held.open.contains(key)) return;
    const auto refuse = [&](const std::string& reason) {
        if (held.scopes > 0) held.refused.insert_or_assign(key, failedOn(kCannotMakeFolder, fromFsPath(folder), reason));
        throw FileError(folder, reason, kCannotMakeFolder);
    };
    if (!CreateDirectoryW(longPath(folder).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) refuse(windowsErrorText(GetLastError()));
    const DWORD attributes = GetFileAttributesW(longPath(folder).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) refuse(windowsErrorText(GetLastError()));
    // A junction or a link where the program derives a folder would send its files elsewhere.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) refuse(std::string(kJunctionInTheWay));
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) refuse(std::make_error_code(std::errc::file_exists).message());  // as on every system
    const HANDLE handle = openFolderHeld(folder);
    if (handle == INVALID_HANDLE_VALUE) refuse(windowsErrorText(GetLastError()));
    if (held.scopes > 0) {
        held.open.emplace(key, handle);
    } else {
        CloseHandle(handle);
    }
}

OutputFolderScope::OutputFolderScope() {
    HeldFolders& held = heldFolders();
    std::lock_guard guard(held.lock);
    ++held.scopes;
}

OutputFolderScope::~OutputFolderScope() {
    HeldFolders& held = heldFolders();
    std::lock_guard guard(held.lock);
    if (--held.scopes > 0) return;
    for (const auto& [key, handle] : held.open) CloseHandle(handle);
    held.open.clear();
    held.refused.clear();
}

}  // namespace tembrola
