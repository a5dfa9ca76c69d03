// The parts of the atomic writer that are the same on every platform; the writer itself is in
// atomic_file_posix.cpp and atomic_file_win32.cpp.
#include "files/atomic_file.h"

#include <utility>

#include "files/path_text.h"

namespace tembrola {

FileError::FileError(std::filesystem::path path, std::string reason, std::string_view action)
    : std::runtime_error(std::string(action) + " " + fromFsPath(path) + ": " + reason), path_(std::move(path)), reason_(std::move(reason)) {}

void writeFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes) {
    AtomicFileWriter writer(target);
    writer.write(bytes);
    writer.commit();
}

}  // namespace tembrola
