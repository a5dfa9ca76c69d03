// The atomic writer on POSIX systems. On Linux the new file has no name at all while it is written
// (O_TMPFILE in the target's folder): a process killed at any moment before it is complete leaves
// nothing. Only then does it get a hidden name beside the target, through /proc/self/fd (which,
// unlike AT_EMPTY_PATH, needs no privilege), and rename(2) puts it over the target in one step.
// Where the file system or the system has no unnamed files, the file is written under its hidden
// name from the start, and an interrupting SIGINT, SIGTERM or SIGHUP removes it before the
// program ends as that signal ends it.
#include "files/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <csignal>
#include <cstring>
#include <random>
#include <string>

#include "files/path_text.h"

namespace tembrola {
namespace {

std::string systemReason(int error) { return std::strerror(error); }

std::filesystem::path temporaryNameFor(const std::filesystem::path& target, unsigned attempt) {
    static std::random_device random;
    // The process's own id and a 64-bit random number: no other process makes the same name, so
    // the signal handler may remove it whenever it is remembered (see rememberPending).
    static const std::string process = std::to_string(::getpid());
    const std::uint64_t number = (std::uint64_t{random()} << 32) | random();
    // Hidden, beside the target: same folder, so the rename never crosses a file system.
    // Only the front of a long name, so the temporary name stays within the folder's name limit.
    constexpr std::size_t kNameKept = 200;
    std::filesystem::path name = target.parent_path();
    name /= "." + fromFsPath(target.filename()).substr(0, kNameKept) + ".tmp-" + process + "-" + std::to_string(number) + "-" + std::to_string(attempt);
    return name;
}

constexpr unsigned kAttempts = 100;  // hidden names tried before giving up

// The hidden names that may exist while a file is being completed, for the signal handler to
// remove. Plain pointers into the writers' own path texts: reading them is all a handler may do.
// A name is remembered before it is made and forgotten after it is renamed away or removed, so no
// name exists that the handler would not know of, and no signal needs to wait. A handler that
// comes before the name is made, or after it is renamed, removes a name that is not there: the
// process id in every name keeps it from being another process's file.
std::array<std::atomic<const char*>, 16> pendingNames{};

void rememberPending(const char* name) noexcept {
    for (std::atomic<const char*>& slot : pendingNames) {
        const char* empty = nullptr;
        if (slot.compare_exchange_strong(empty, name)) return;
    }
    // Every slot is taken (16 writers at once): this name is only removed by the writer itself.
}

void forgetPending(const char* name) noexcept {
    for (std::atomic<const char*>& slot : pendingNames) {
        const char* expected = name;
        if (slot.compare_exchange_strong(expected, nullptr)) return;
    }
}

extern "C" void removePendingAndEnd(int signal) {
    for (std::atomic<const char*>& slot : pendingNames) {
        if (const char* name = slot.load()) ::unlink(name);
    }
    // Ends the program as the signal would have: it is delivered again, by default, on return.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// Once per process, before the first file: interrupting signals remove hidden names first, and a
// write past the file-size limit fails with EFBIG (reported like any other failed write) instead of
// ending the program without a word. A disposition the program has set itself is left alone.
void prepareSignals() {
    static const bool prepared = [] {
        const auto isDefault = [](int signal) {
            struct sigaction current {};
            return ::sigaction(signal, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL;
        };
        if (isDefault(SIGXFSZ)) ::signal(SIGXFSZ, SIG_IGN);
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
            if (!isDefault(signal)) continue;
            struct sigaction cleanup {};
            cleanup.sa_handler = removePendingAndEnd;
            sigemptyset(&cleanup.sa_mask);
            ::sigaction(signal, &cleanup, nullptr);
        }
        return true;
    }();
    (void)prepared;
}

std::filesystem::path folderOf(const std::filesystem::path& target) {
    const std::filesystem::path folder = target.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

#ifdef O_TMPFILE
// Whether /proc/self/fd can name an open file: without /proc the unnamed file could not be linked.
bool procNamesOpenFiles() {
    static const bool available = ::access("/proc/self/fd", X_OK) == 0;
    return available;
}
#endif

}  // namespace

AtomicFileWriter::AtomicFileWriter(std::filesystem::path target) : target_(std::move(target)) {
    prepareSignals();
    // What stands at the target itself, never what a link there points to: rename replaces the
    // link, so nothing may be taken from the file behind it.
    struct stat existing {};
    const bool targetExists = ::lstat(target_.c_str(), &existing) == 0;
    const bool keepsFile = targetExists && S_ISREG(existing.st_mode);
    if (targetExists && S_ISDIR(existing.st_mode)) throw FileError(target_, systemReason(EISDIR));
    // A file the user may not write is not replaced either, though the folder would allow it.
    if (keepsFile && ::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) throw FileError(target_, systemReason(errno));
    replacesExisting_ = targetExists;

    // A new file gets 0666 less the umask, as a plain open would give it.
    constexpr mode_t kNewFileMode = 0666;
#ifdef O_TMPFILE
    if (procNamesOpenFiles()) {
        fd_ = ::open(folderOf(target_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, kNewFileMode);
        // Refused by the file system (EOPNOTSUPP) or unknown to the kernel (EISDIR): a named file.
        if (fd_ < 0 && errno != EOPNOTSUPP && errno != EISDIR) throw FileError(target_, systemReason(errno));
    }
#endif
    for (unsigned attempt = 0; fd_ < 0; ++attempt) {
        temporary_ = temporaryNameFor(target_, attempt);
        rememberPending(temporary_.c_str());
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
        if (fd_ < 0) {
            const int error = errno;
            forgetPending(temporary_.c_str());
            temporary_.clear();  // not ours: never unlink a name we did not create
            if (error != EEXIST || attempt + 1 == kAttempts) throw FileError(target_, systemReason(error));
        }
    }

    if (!keepsFile) return;
    // Root replacing another user's file keeps its owner and group. Where the file system has no
    // owners of its own (FAT), the change is refused and the file is the writer's, as any new one.
    if (::geteuid() == 0 && (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid())) {
        (void)::fchown(fd_, existing.st_uid, existing.st_gid);
    }
    // Only the permission bits: never set-user-id, set-group-id or sticky.
    if (::fchmod(fd_, existing.st_mode & 0777) != 0) {
        const int error = errno;
        discard();
        throw FileError(target_, systemReason(error));
    }
}

AtomicFileWriter::~AtomicFileWriter() { discard(); }

void AtomicFileWriter::write(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0) throw FileError(target_, systemReason(EBADF));  // a failed write already discarded it
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            const int error = written < 0 ? errno : EIO;
            discard();
            throw FileError(target_, systemReason(error));
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
}

void AtomicFileWriter::commit() {
    if (fd_ < 0) throw FileError(target_, systemReason(EBADF));  // a failed write already discarded it
    const auto fail = [this](int error) {
        discard();
        throw FileError(target_, systemReason(error));
    };
    // An existing file is only replaced once the new one is on the disk, so a crash cannot leave an
    // empty file where the user's file was. A new file needs no sync: it replaces nothing, and a
    // sync per file would make a batch of thousands many times slower.
    if (replacesExisting_ && ::fsync(fd_) != 0) fail(errno);
    if (temporary_.empty()) {
        // The unnamed file gets its hidden name now that it is complete.
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        for (unsigned attempt = 0; temporary_.empty(); ++attempt) {
            temporary_ = temporaryNameFor(target_, attempt);
            rememberPending(temporary_.c_str());
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary_.c_str(), AT_SYMLINK_FOLLOW) != 0) {
                const int error = errno;
                forgetPending(temporary_.c_str());
                temporary_.clear();  // not ours: never unlink a name we did not create
                if (error != EEXIST || attempt + 1 == kAttempts) fail(error);
            }
        }
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) fail(errno);
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) fail(errno);
    forgetPending(temporary_.c_str());
    temporary_.clear();
}

void AtomicFileWriter::discard() noexcept {
    if (fd_ >= 0) {
        ::close(fd_);  // an unnamed file is gone with its last descriptor
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        forgetPending(temporary_.c_str());
        temporary_.clear();
    }
}

}  // namespace tembrola
