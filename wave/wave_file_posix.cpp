/*
 * Keeps one descriptor, the length and a stamp, all taken from the same status when the file is
 * opened, so they describe the same file. The object that holds the descriptor closes it. A file
 * that shrinks later makes reads fail, and one that grows is still treated as ending at the old
 * length.
 */
#include "wave/wave_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "files/input_file.h"
#include "files/kernel_copy.h"

namespace tembrola {

std::optional<WaveFile> WaveFile::open(const std::filesystem::path& path, std::string* whyNot) {
    RegularFile file = openRegularFile(path);
    if (file.fd < 0) {
        if (whyNot) *whyNot = std::move(file.failure);
        return std::nullopt;
    }
    const struct stat& status = file.status;
    const auto length = static_cast<std::uint64_t>(status.st_size);
    return WaveFile(file.fd, length,
                    WaveStamp{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino), length,
                              status.st_ctim.tv_sec, status.st_ctim.tv_nsec},
                    mayHaveHoles(status));
}

// The moved-from object is left with -1, which its destructor skips, so the descriptor is closed
// once.
WaveFile::WaveFile(WaveFile&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), length_(other.length_), stamp_(other.stamp_), mayHaveHoles_(other.mayHaveHoles_) {}

WaveFile::~WaveFile() {
    if (handle_ >= 0) ::close(handle_);
}

// pread may return fewer bytes than asked for, so the loop goes on with the rest. On false, into
// may already be partly filled.
bool WaveFile::readAt(std::uint64_t offset, std::span<std::uint8_t> into) {
    while (!into.empty()) {
        const ssize_t got = ::pread(handle_, into.data(), into.size(), static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;  // a read error, or the file is shorter than it was
        into = into.subspan(static_cast<std::size_t>(got));
        offset += static_cast<std::uint64_t>(got);
    }
    return true;
}

std::uint64_t WaveFile::dataFrom(std::uint64_t offset) {
    if (!mayHaveHoles_ || offset >= length_) return offset;
    // The descriptor's own position serves nothing else: every read and copy names its offset.
    const off_t data = ::lseek(handle_, static_cast<off_t>(offset), SEEK_DATA);
    // Data may begin past the remembered length when the file has grown: with a length of 1000 and
    // data found at 4096, the answer is 1000.
    if (data >= 0) return std::clamp(static_cast<std::uint64_t>(data), offset, length_);
    return errno == ENXIO ? length_ : offset;  // ENXIO: only holes up to the end
}

DirectCopy WaveFile::directCopyTo([[maybe_unused]] int descriptor) {
#ifdef __linux__
    return KernelCopy(handle_, descriptor, mayHaveHoles_);
#else
    return {};
#endif
}

}  // namespace tembrola
