#pragma once
// Many files written a few at a time: making a file and the kernel's copy into it take most of a
// conversion's time, and the kernel does them for several files at once. What the user sees stays
// on the calling thread and in the files' order.
//
// write runs on several writer threads at once, one file each: whatever its callers' write shares
// between files must be safe to use side by side. A bank's WaveFile is (it reads with pread at
// offsets of its own, no file position shared), as are files opened each for its own write; the
// job's window, its progress and the list of written files are not, and stay with mayStart and
// written on the calling thread.

#include <cstddef>
#include <functional>

namespace tembrola {

struct ParallelWrite {
    // Asked on the calling thread for each file in turn, before it is started: false starts no more.
    std::function<bool(std::size_t)> mayStart;
    // Writes one file, on a writer thread; what it throws is the file's failure.
    std::function<void(std::size_t)> write;
    // Told on the calling thread of each complete file, in the files' order.
    std::function<void(std::size_t)> written;
};

// Writes files 0 to count - 1, at most writers at once (0: one per core, up to kMostWriters). Once
// a file has failed no other is started; when every file started is complete, the failure of the
// first that failed is thrown. false when mayStart stopped the writing.
inline constexpr std::size_t kMostWriters = 8;
bool writeInParallel(std::size_t count, const ParallelWrite& files, std::size_t writers = 0);

}  // namespace tembrola
