/*
 * Creates or replaces a file by writing its bytes to a temporary neighbour and renaming that over
 * the target, so the target's name leads to the old contents or the new, not to a half-written
 * mix. The constructor opens the temporary file, write may then be called repeatedly, and commit
 * comes last. fd_ and temporary_ record what is left to clean up: a negative fd_ means nothing is
 * open, an empty temporary_ means nothing to remove.
 */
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

// The mode a new file gets from open(2) with 0666 under the process's umask.
mode_t defaultFileMode() {
    // umask can only be read by setting it, so it is set to 0 and put straight back.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

std::filesystem::path temporaryNameFor(const std::filesystem::path& target, unsigned attempt) {
    static std::random_device random;
    // Hidden, beside the target: same folder, so the rename never crosses a file system.
    std::filesystem::path name = target.parent_path();
    name /= "." + fromFsPath(target.filename()) + ".tmp-" + std::to_string(random()) + "-" + std::to_string(attempt);
    return name;
}

}  // namespace

FileError::FileError(std::filesystem::path path, std::string reason)
    : std::runtime_error("Cannot write " + fromFsPath(path) + ": " + reason), path_(std::move(path)), reason_(std::move(reason)) {}

AtomicFileWriter::AtomicFileWriter(std::filesystem::path target) : target_(std::move(target)) {
    struct stat existing {};
    const bool targetExists = ::stat(target_.c_str(), &existing) == 0;
    if (targetExists && S_ISDIR(existing.st_mode)) throw FileError(target_, systemReason(EISDIR));
    const mode_t mode = targetExists ? (existing.st_mode & 07777) : defaultFileMode();

    for (unsigned attempt = 0; fd_ < 0; ++attempt) {
        temporary_ = temporaryNameFor(target_, attempt);
        // O_EXCL makes an existing name fail with EEXIST instead of being reused. Only that error
        // leads to another name, and attempt 99, the hundredth, is the last.
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd_ < 0 && (errno != EEXIST || attempt == 99)) throw FileError(target_, systemReason(errno));
    }
    // fchmod ignores the umask, so the mode chosen above is applied exactly.
    if (::fchmod(fd_, mode) != 0) {
        const int error = errno;
        discard();
        throw FileError(target_, systemReason(error));
    }
}

AtomicFileWriter::~AtomicFileWriter() { discard(); }

void AtomicFileWriter::write(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            // errno is saved first because the close and unlink in discard may change it.
            const int error = written < 0 ? errno : EIO;
            discard();
            throw FileError(target_, systemReason(error));
        }
        // A write may take only part of the bytes; the rest go round again.
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
}

void AtomicFileWriter::commit() {
    const int fd = fd_;
    // Cleared before the close, so that discard after a failed close does not close the same
    // descriptor number twice.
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

void writeFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes) {
    AtomicFileWriter writer(target);
    writer.write(bytes);
    writer.commit();
}

}  // namespace tembrola
