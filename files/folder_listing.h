#pragma once
// The names a folder holds, as the system lists them. On Windows a folder of any path length is
// listed (behind \\?\), where the C runtime's listing stops at 260 characters.

#include <filesystem>
#include <string>
#include <vector>

namespace tembrola {

struct FolderListing {
    std::vector<std::string> names;  // UTF-8, in the system's order, without "." and ".."
    std::string failure;             // why the folder could not be opened or listed to its end; empty when it was
};

FolderListing folderEntryNames(const std::filesystem::path& folder);

}  // namespace tembrola
