#include "files/folder_listing.h"

#include <system_error>

#include "files/path_text.h"

namespace tembrola {

FolderListing folderEntryNames(const std::filesystem::path& folder) {
    FolderListing listing;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    for (const std::filesystem::directory_iterator end; !error && it != end; it.increment(error)) {
        listing.names.push_back(fromFsPath(it->path().filename()));
    }
    if (error) return {{}, error.message()};  // a part of a folder is not its listing
    return listing;
}

}  // namespace tembrola
