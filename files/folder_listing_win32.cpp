/*
 * Lists a folder with the Win32 find functions: the attributes are checked first, then a wildcard
 * search is walked to its end. The result holds either names or a failure, and an empty folder
 * gives neither.
 */
#include "files/folder_listing.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "files/path_text.h"
#include "files/windows_error.h"

namespace tembrola {
namespace {

// A missing folder, or a file in its place, in the same words as on every other system.
std::string listingFailure(DWORD error) {
    if (error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND) return std::strerror(ENOENT);
    if (error == ERROR_DIRECTORY) return std::strerror(ENOTDIR);
    return windowsErrorText(error);
}

}  // namespace

FolderListing folderEntryNames(const std::filesystem::path& folder) {
    const DWORD attributes = GetFileAttributesW(longPath(folder).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return {{}, listingFailure(GetLastError())};
    // Checked before the search, so a file in the folder's place is reported as such.
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return {{}, std::strerror(ENOTDIR)};

    std::wstring pattern = longPath(folder.empty() ? std::filesystem::path(L".") : folder);
    // The search takes a pattern, not a folder: a path ending in "Drums" gets "Drums\*", one
    // ending in a separator only the "*".
    if (!pattern.ends_with(L'\\') && !pattern.ends_with(L'/')) pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW entry{};
    const HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND ? FolderListing{} : FolderListing{{}, listingFailure(error)};  // a drive's root may hold nothing
    }
    FolderListing listing;
    // FindFirstFileExW has already filled entry, so the first name is taken before FindNextFileW
    // is called.
    do {
        const std::wstring_view name = entry.cFileName;
        if (name != L"." && name != L"..") listing.names.push_back(fromFsPath(std::filesystem::path(name)));
    } while (FindNextFileW(search, &entry));
    // Read before FindClose, which may change the last error.
    const DWORD error = GetLastError();
    FindClose(search);
    // FindNextFileW returns false at the end and on failure alike; only this code tells them
    // apart, and after a failure the names gathered so far are dropped.
    if (error != ERROR_NO_MORE_FILES) return {{}, listingFailure(error)};
    return listing;
}

}  // namespace tembrola
