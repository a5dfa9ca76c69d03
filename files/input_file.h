#pragma once
// Reading the files a user names. Only a regular file is ever opened: opening a FIFO waits for a
// writer, and opening a device can do things of its own, so anything else is refused at once.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "files/messages.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace tembrola {

#ifndef _WIN32
// A regular file open for reading. fd is -1 when it could not be opened; failure then says why
// ("No such file or directory", "Is a directory", kNotARegularFile). The caller closes fd.
struct RegularFile {
    int fd = -1;
    std::uint64_t length = 0;
    std::string failure;
    struct stat status {};  // of the open file, as fstat gave it
};
RegularFile openRegularFile(const std::filesystem::path& path);
#endif

// The first limit bytes of a regular file, or why it cannot be read (failure, the system's words).
struct InputBytes {
    std::vector<std::uint8_t> bytes;
    std::string failure;
};
InputBytes readRegularFile(const std::filesystem::path& path, std::size_t limit = std::numeric_limits<std::size_t>::max());

// Which file a name stands for: two names with the same identity are one file (links, or letter
// case on a file system that ignores it).
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t index = 0;
    auto operator<=>(const FileIdentity&) const = default;
};
// nullopt when nothing is there.
std::optional<FileIdentity> fileIdentity(const std::filesystem::path& path);

// The permission bits of the file at path (through links: what they point to), which a file made
// from it takes, so that nothing made from it is more readable than it. nullopt where the system
// has no Unix modes (Windows: a new file takes its folder's permissions) or nothing is there.
std::optional<std::filesystem::perms> permissionsOf(const std::filesystem::path& path);

}  // namespace tembrola
