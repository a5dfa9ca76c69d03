#pragma once
// The one write path for every file the program writes. A file is written to a temporary file
// beside its target (unnamed until complete, where the system allows) and renamed over the target
// only when every write and the close succeeded, so a failure or an interruption never leaves a
// half-written file or damages an existing one.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "files/file_error.h"

namespace tembrola {

// Streams a new file into place. Nothing is visible at the target until commit(); destroying the
// writer without commit() removes the temporary file. Of what it replaces, the new file keeps only
// a regular file's permission bits (never set-user-id, set-group-id or sticky) and, written by
// root, its owner and group; a link is replaced as a new file would be, never written through. A
// file the user may not write is refused ("Permission denied") and stays as it is.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(std::filesystem::path target);  // throws FileError
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
    ~AtomicFileWriter();

    void write(std::span<const std::uint8_t> bytes);  // throws FileError
    void commit();                                    // throws FileError

    const std::filesystem::path& target() const noexcept { return target_; }
    int descriptor() const noexcept { return fd_; }  // for kernel-side copies into the file

private:
    void discard() noexcept;

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    int fd_ = -1;
    bool replacesExisting_ = false;
};

// Writes the whole of bytes to target atomically. Throws FileError.
void writeFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);

}  // namespace tembrola
