#pragma once
// Bytes moved from one open file into another inside the kernel (Linux's copy_file_range), which
// also shares the extents where the file system can.

#ifdef __linux__
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace tembrola {

// Writes at the target's own position, so plain writes can go on after it. After a failure it
// moves nothing more and the caller copies the rest itself: the error does not say which file
// failed, and the plain copy that follows reports it where it belongs.
class KernelCopy {
public:
    KernelCopy(int from, int to) : from_(from), to_(to) {}

    // Moves up to length bytes from offset; returns how many it moved.
    std::uint64_t operator()(std::uint64_t offset, std::uint64_t length) {
        std::uint64_t moved = 0;
        auto in = static_cast<loff_t>(offset);
        while (works_ && moved < length) {
            const ssize_t got = ::copy_file_range(from_, &in, to_, nullptr, static_cast<std::size_t>(length - moved), 0);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                works_ = false;  // unsupported here, a failure, or the source ended early
                break;
            }
            moved += static_cast<std::uint64_t>(got);
        }
        return moved;
    }

private:
    int from_;
    int to_;
    bool works_ = true;
};

}  // namespace tembrola
#endif
