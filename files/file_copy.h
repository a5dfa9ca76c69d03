#pragma once
// Byte-identical copies of whole files, made through the atomic writer.

#include <filesystem>

namespace tembrola {

// Copies the regular file source to target. The kernel copies where it can (sharing blocks where
// the file system can); the source is only read. Throws FileError for target, whose reason says
// when it is the source that could not be read.
void copyFileAtomically(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace tembrola
