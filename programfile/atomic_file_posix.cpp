// The atomic writer on POSIX systems: the temporary file opened exclusively, synced when it
// replaces a file, then renamed over the target, which rename(2) replaces in one step.
#include "programfile/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string>

#include "programfile/path_text.h"

namespace tembrola {
namespace {

std::string systemReason(int error) { return std::strerror(error); }

std::filesystem::path temporaryNameFor(const std::filesystem::path& target, unsigned attempt) {
    static std::random_device random;
    // Hidden, beside the target: same folder, so the rename never crosses a file system.
    // Only the front of a long name, so the temporary name stays within the folder's name limit.
    constexpr std::size_t kNameKept = 200;
    std::filesystem::path name = target.parent_path();
    name /= "." + fromFsPath(target.filename()).substr(0, kNameKept) + ".tmp-" + std::to_string(random()) + "-" + std::to_string(attempt);
    return name;
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(std::filesystem::path target) : target_(std::move(target)) {
    struct stat existing {};
    const bool targetExists = ::stat(target_.c_str(), &existing) == 0;
    if (targetExists && S_ISDIR(existing.st_mode)) throw FileError(target_, systemReason(EISDIR));
    replacesExisting_ = targetExists;

    // A new file gets 0666 less the umask, as a plain open would give it.
    constexpr unsigned kAttempts = 100;
    for (unsigned attempt = 0; fd_ < 0; ++attempt) {
        temporary_ = temporaryNameFor(target_, attempt);
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            const int error = errno;
            temporary_.clear();  // not ours: never unlink a name we did not create
            if (error != EEXIST || attempt + 1 == kAttempts) throw FileError(target_, systemReason(error));
        }
    }
    if (targetExists && ::fchmod(fd_, existing.st_mode & 07777) != 0) {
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
    // An existing file is only replaced once the new one is on the disk, so a crash cannot leave an
    // empty file where the user's file was. A new file needs no sync: it replaces nothing, and a
    // sync per file would make a batch of thousands many times slower.
    if (replacesExisting_ && ::fsync(fd_) != 0) {
        const int error = errno;
        discard();
        throw FileError(target_, systemReason(error));
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        const int error = errno;
        discard();
        throw FileError(target_, systemReason(error));
    }
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        const int error = errno;
        discard();
        throw FileError(target_, systemReason(error));
    }
    temporary_.clear();
}

void AtomicFileWriter::discard() noexcept {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

}  // namespace tembrola
