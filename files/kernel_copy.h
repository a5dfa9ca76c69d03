#pragma once
// Bytes moved from one open file into another inside the kernel (Linux's copy_file_range), which
// also shares the extents where the file system can, and leaves the source's holes as holes.

#ifndef _WIN32
#include <sys/stat.h>

#include <cstdint>

namespace tembrola {

// Whether a file may hold holes: it has fewer blocks than its length needs. A file without holes
// is copied without asking where its data lies.
inline bool mayHaveHoles(const struct stat& status) {
    constexpr std::uint64_t kBlockUnit = 512;  // st_blocks counts these
    return static_cast<std::uint64_t>(status.st_blocks) * kBlockUnit < static_cast<std::uint64_t>(status.st_size);
}

}  // namespace tembrola
#endif

#ifdef __linux__
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tembrola {

// Writes at the target's own position, so plain writes can go on after it. A hole of the source
// (where the file system keeps no blocks, and which reads as zeros) becomes one in the target: its
// position moves past it and nothing is written, as cp does (the kernel's copy itself writes the
// zeros on most file systems). After a failure it moves nothing more and the caller copies the
// rest itself: the error does not say which file failed, and the plain copy that follows reports
// it where it belongs.
class KernelCopy {
public:
    KernelCopy(int from, int to, bool sparse = false) : from_(from), to_(to), sparse_(sparse) {}

    // Moves up to length bytes from offset; returns how many it moved.
    std::uint64_t operator()(std::uint64_t offset, std::uint64_t length) {
        const std::uint64_t end = offset + length;
        std::uint64_t position = offset;
        std::uint64_t holeAtEnd = 0;  // stepped over in the target, not yet part of its length
        while (works_ && position < end) {
            if (sparse_ && (position < dataStart_ || position >= dataEnd_) && !lookForData(position, end, holeAtEnd)) continue;
            const std::uint64_t pieceEnd = sparse_ ? std::min(end, dataEnd_) : end;
            holeAtEnd = 0;  // what follows a hole makes it part of the target
            auto in = static_cast<loff_t>(position);
            const ssize_t got = ::copy_file_range(from_, &in, to_, nullptr, static_cast<std::size_t>(pieceEnd - position), 0);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                works_ = false;  // unsupported here, a failure, or the source ended early
                break;
            }
            position += static_cast<std::uint64_t>(got);
        }
        if (holeAtEnd > 0 && !lengthenOverHole()) {
            // The target keeps its length, and the caller writes the hole's zeros itself.
            ::lseek(to_, -static_cast<off_t>(holeAtEnd), SEEK_CUR);
            position -= holeAtEnd;
            works_ = false;
        }
        return position - offset;
    }

private:
    // Looks at the source from position: where data starts there, it learns where that data ends
    // (true); where a hole starts, it steps the target's position over the hole, as far as end, and
    // moves position to the hole's end (false: look again from there). With no holes known to the
    // file system, all is data (true, and no more looks).
    bool lookForData(std::uint64_t& position, std::uint64_t end, std::uint64_t& holeAtEnd) {
        const off_t hole = ::lseek(from_, static_cast<off_t>(position), SEEK_HOLE);
        if (hole < 0) {  // also past the source's end, which the copy then meets
            sparse_ = false;
            return true;
        }
        if (static_cast<std::uint64_t>(hole) > position) {
            dataStart_ = position;
            dataEnd_ = static_cast<std::uint64_t>(hole);
            return true;
        }
        off_t data = ::lseek(from_, static_cast<off_t>(position), SEEK_DATA);
        if (data < 0 && errno == ENXIO) data = ::lseek(from_, 0, SEEK_END);  // a hole up to the end
        if (data < 0) {
            sparse_ = false;
            return true;
        }
        const std::uint64_t holeEnd = std::min(end, static_cast<std::uint64_t>(data));
        if (holeEnd <= position || ::lseek(to_, static_cast<off_t>(holeEnd - position), SEEK_CUR) < 0) {
            works_ = false;  // the source ended, or the target cannot move
            return false;
        }
        holeAtEnd += holeEnd - position;
        position = holeEnd;
        return false;
    }

    // A hole at the end of what was moved counts in the target's length only once it is set.
    bool lengthenOverHole() {
        const off_t at = ::lseek(to_, 0, SEEK_CUR);
        struct stat status {};
        if (at < 0 || ::fstat(to_, &status) != 0) return false;
        return status.st_size >= at || ::ftruncate(to_, at) == 0;
    }

    int from_;
    int to_;
    bool sparse_;
    bool works_ = true;
    // The source holds data here, as the last look found.
    std::uint64_t dataStart_ = 0;
    std::uint64_t dataEnd_ = 0;
};

}  // namespace tembrola
#endif
