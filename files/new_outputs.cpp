/*
 * Notes which output paths are absent, and on undo deletes what has since appeared at them. The
 * constructor's two lists are all that undo() consults, so an object built after a write misses
 * that output.
 */
#include "files/new_outputs.h"

#include <algorithm>
#include <system_error>

#include "files/path_text.h"

namespace tembrola {
namespace {

namespace fs = std::filesystem;

// Asks about the link itself, so a dangling link counts as there.
bool isThere(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

}  // namespace

NewOutputs::NewOutputs(std::span<const std::string> folders, std::span<const std::string> paths) {
    for (const std::string& path : paths) {
        if (!isThere(toFsPath(path))) files_.push_back(toFsPath(path));
    }
    for (const std::string& folder : folders) {
        if (folder.empty()) continue;
        // Climbs to the nearest existing folder: for a/b/c with only a there, it lists a/b/c and
        // a/b.
        for (fs::path at = toFsPath(folder).lexically_normal(); !at.empty() && !isThere(at); at = at.parent_path()) {
            if (std::find(folders_.begin(), folders_.end(), at) == folders_.end()) folders_.push_back(at);
            // A root is its own parent; without this, a missing root would loop forever.
            if (at == at.parent_path()) break;
        }
    }
    // A folder inside another comes before it.
    std::stable_sort(folders_.begin(), folders_.end(), [](const fs::path& a, const fs::path& b) {
        // A path has more components than its ancestors, so a/b/c (3) precedes a/b (2), which is
        // empty only once a/b/c is gone.
        return std::distance(a.begin(), a.end()) > std::distance(b.begin(), b.end());
    });
}

void NewOutputs::undo() const noexcept {
    for (const fs::path& file : files_) {
        std::error_code error;
        if (fs::is_regular_file(fs::symlink_status(file, error))) fs::remove(file, error);
    }
    for (const fs::path& folder : folders_) {
        std::error_code error;
        if (fs::is_directory(fs::symlink_status(folder, error)) && fs::is_empty(folder, error)) fs::remove(folder, error);
    }
}

}  // namespace tembrola
