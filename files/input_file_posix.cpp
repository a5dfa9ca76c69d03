// Reading named files on POSIX systems: stat first, so that only a regular file is opened; the
// open does not wait (O_NONBLOCK), and fstat makes sure that what was opened is still one.
#include "files/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "files/refusal.h"

namespace tembrola {
namespace {

// Empty for a regular file.
std::string refusalOf(const struct stat& status) {
    if (S_ISREG(status.st_mode)) return {};
    if (S_ISDIR(status.st_mode)) return systemReason(EISDIR);
    return std::string(kNotARegularFile);
}

}  // namespace

RegularFile openRegularFile(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return {-1, 0, systemReason(errno)};
    if (std::string refusal = refusalOf(status); !refusal.empty()) return {-1, 0, std::move(refusal)};
    // Whatever stands at the name now, the open neither blocks nor makes it a controlling terminal.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return {-1, 0, systemReason(errno)};
    if (::fstat(fd, &status) != 0) {
        const int error = errno;
        ::close(fd);
        return {-1, 0, systemReason(error)};
    }
    if (std::string refusal = refusalOf(status); !refusal.empty()) {
        ::close(fd);
        return {-1, 0, std::move(refusal)};
    }
    return {fd, static_cast<std::uint64_t>(status.st_size), {}, status};
}

InputBytes readRegularFile(const std::filesystem::path& path, std::size_t limit) {
    const RegularFile file = openRegularFile(path);
    if (file.fd < 0) return {{}, file.failure};
    InputBytes input;
    // The length is only a first guess: the file may grow or shrink while it is read.
    input.bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(file.length, limit)));
    std::size_t got = 0;
    for (;;) {
        if (got == input.bytes.size()) {
            if (got == limit) break;
            input.bytes.resize(std::min(limit, std::max<std::size_t>(2 * got, 4096)));
        }
        const ssize_t n = ::read(file.fd, input.bytes.data() + got, input.bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            input = {{}, systemReason(errno)};
            ::close(file.fd);
            return input;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(file.fd);
    input.bytes.resize(got);
    return input;
}

std::optional<FileIdentity> fileIdentity(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

std::optional<std::filesystem::perms> permissionsOf(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return static_cast<std::filesystem::perms>(status.st_mode & 07777);
}

}  // namespace tembrola
