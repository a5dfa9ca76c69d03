/*
 * Copies a file block by block through the atomic writer, and commits only after the source has
 * been read to its end. Each failure to read is thrown as an error for target.
 */
#include <fstream>
#include <string>
#include <vector>

#include "files/atomic_file.h"
#include "files/file_copy.h"
#include "files/path_text.h"

namespace tembrola {
namespace {
constexpr std::size_t kCopyBlockSize = std::size_t{1} << 20;
}  // namespace

// Windows has no kernel copy into an open file: the bytes go through the writer.
void copyFileAtomically(const std::filesystem::path& source, const std::filesystem::path& target) {
    std::error_code error;
    // With an error code a missing source yields false instead of throwing.
    if (!std::filesystem::is_regular_file(source, error)) throw FileError(target, unreadableSource(fromFsPath(source), "not a file"));
    std::ifstream from(source, std::ios::binary);
    if (!from) throw FileError(target, unreadableSource(fromFsPath(source)));
    AtomicFileWriter copy(target);
    std::vector<std::uint8_t> buffer(kCopyBlockSize);
    while (from) {
        from.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
        // The last, short read sets eof and fail but not bad; its gcount bytes must still be
        // written.
        if (from.bad()) throw FileError(target, unreadableSource(fromFsPath(source)));
        copy.write(std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(from.gcount())));
    }
    copy.commit();
}

}  // namespace tembrola
