// The output folders, the same on every system: std::filesystem gives the system's reasons.
#include "files/target_check.h"

#include <system_error>

#include "files/atomic_file.h"
#include "files/file_error.h"
#include "files/messages.h"

namespace tembrola {
namespace fs = std::filesystem;

// Why entry cannot be made as a new name in its folder (target_check_posix.cpp, _win32.cpp).
std::optional<Refusal> newEntryRefusal(const fs::path& entry);

std::optional<Refusal> targetRefusal(const fs::path& target, TargetNaming naming, TargetFolder folder) {
    std::optional<TargetRefusal> refusal = firstTargetRefusal(std::span(&target, 1), naming, folder);
    if (!refusal) return std::nullopt;
    return std::move(refusal->refusal);
}

std::optional<Refusal> folderWriteRefusal(const fs::path& folder) { return newEntryRefusal(folder / "."); }

std::optional<JobFolderRefusal> jobFolderRefusal(const fs::path& outer, const fs::path& folder) {
    if (!outer.empty()) {
        if (std::optional<Refusal> refusal = outputFolderRefusal(outer)) throw FileError(outer, std::move(*refusal), kCannotMakeFolder);
        // Inside a folder still to be made only the names can be looked at.
        if (!fs::is_directory(outer)) return std::nullopt;
    }
    if (std::optional<Refusal> refusal = outputFolderRefusal(folder)) {
        if (refusal->kind == RefusalKind::permission) return JobFolderRefusal{std::move(refusal->text), false};
        throw FileError(folder, std::move(*refusal), kCannotMakeFolder);
    }
    if (fs::is_directory(folder)) {
        if (std::optional<Refusal> refusal = folderWriteRefusal(folder); refusal && refusal->kind == RefusalKind::permission) {
            return JobFolderRefusal{std::move(refusal->text), true};
        }
    }
    return std::nullopt;
}

// A folder is taken where it stands; otherwise the name must be free (a dangling link is not) and
// the folder around it must take new entries.
std::optional<Refusal> outputFolderRefusal(const fs::path& folder) {
    if (std::optional<Refusal> link = untrustedLinkTo(folder)) return link;
    std::error_code error;
    const fs::file_status status = fs::status(folder, error);
    if (fs::is_directory(status)) return std::nullopt;
    if (error && status.type() != fs::file_type::not_found) return systemRefusal(error);  // a loop of links, a name too long, a file on the way
    if (fs::exists(fs::symlink_status(folder, error))) return systemRefusal(std::make_error_code(std::errc::file_exists));
    return newEntryRefusal(folder);
}

}  // namespace tembrola
