#pragma once
// Files with holes for the tests of the copies: a length, and a few pieces of data where the
// file system keeps blocks; the rest reads as zeros and takes no room.

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace tembrola::testing {

struct SparsePiece {
    std::uint64_t offset;
    std::vector<std::uint8_t> bytes;
};

// false when it could not be written.
inline bool writeSparseFile(const std::filesystem::path& path, std::uint64_t length, std::span<const SparsePiece> pieces) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool written = ::ftruncate(fd, static_cast<off_t>(length)) == 0;
    for (const SparsePiece& piece : pieces) {
        written = written && ::pwrite(fd, piece.bytes.data(), piece.bytes.size(), static_cast<off_t>(piece.offset)) ==
                                 static_cast<ssize_t>(piece.bytes.size());
    }
    return ::close(fd) == 0 && written;
}

// The room the file takes on the disk.
inline std::uint64_t allocatedBytes(const std::filesystem::path& path) {
    constexpr std::uint64_t kBlockUnit = 512;  // st_blocks counts these
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return 0;
    return static_cast<std::uint64_t>(status.st_blocks) * kBlockUnit;
}

// count bytes from offset; fewer where the file ends.
inline std::vector<std::uint8_t> readFileBytes(const std::filesystem::path& path, std::uint64_t offset, std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const ssize_t got = fd < 0 ? 0 : ::pread(fd, bytes.data(), count, static_cast<off_t>(offset));
    if (fd >= 0) ::close(fd);
    bytes.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
    return bytes;
}

// Whether count bytes of a from offsetA equal those of b from offsetB (both must hold them).
inline bool sameFileBytes(const std::filesystem::path& a, std::uint64_t offsetA, const std::filesystem::path& b, std::uint64_t offsetB,
                          std::uint64_t count) {
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    const int fa = ::open(a.c_str(), O_RDONLY | O_CLOEXEC);
    const int fb = ::open(b.c_str(), O_RDONLY | O_CLOEXEC);
    bool same = fa >= 0 && fb >= 0;
    std::vector<std::uint8_t> bytesA(kPiece), bytesB(kPiece);
    for (std::uint64_t done = 0; same && done < count;) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, count - done));
        same = ::pread(fa, bytesA.data(), want, static_cast<off_t>(offsetA + done)) == static_cast<ssize_t>(want) &&
               ::pread(fb, bytesB.data(), want, static_cast<off_t>(offsetB + done)) == static_cast<ssize_t>(want) &&
               std::equal(bytesA.begin(), bytesA.begin() + static_cast<std::ptrdiff_t>(want), bytesB.begin());
        done += want;
    }
    if (fa >= 0) ::close(fa);
    if (fb >= 0) ::close(fb);
    return same;
}

}  // namespace tembrola::testing
#endif
