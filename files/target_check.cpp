// The output folders, the same on every system: std::filesystem gives the system's reasons.
#include "files/target_check.h"

#include <system_error>

#include "files/atomic_file.h"
#include "files/file_error.h"
#include "files/messages.h"

namespace tembrola {
namespace fs = std::filesystem;

// Why entry cannot be made as a new name in its folder (target_check_posix.cpp, _win32.cpp).
std::optional<std::string> newEntryRefusal(const fs::path& entry);

std::optional<std::string> targetRefusal(const fs::path& target, TargetNaming naming, TargetFolder folder) {
    std::optional<TargetRefusal> refusal = firstTargetRefusal(std::span(&target, 1), naming, folder);
    if (!refusal) return std::nullopt;
    return std::move(refusal->reason);
}

std::optional<std::string> folderWriteRefusal(const fs::path& folder) { return newEntryRefusal(folder / "."); }

bool isPermissionRefusal(std::string_view reason) {
    for (const std::errc error : {std::errc::permission_denied, std::errc::read_only_file_system, std::errc::operation_not_permitted}) {
        if (reason == std::make_error_code(error).message()) return true;
    }
    return false;
}

std::optional<JobFolderRefusal> jobFolderRefusal(const fs::path& outer, const fs::path& folder) {
    if (!outer.empty()) {
        if (const std::optional<std::string> refusal = outputFolderRefusal(outer)) throw FileError(outer, *refusal, kCannotMakeFolder);
        // Inside a folder still to be made only the names can be looked at.
        if (!fs::is_directory(outer)) return std::nullopt;
    }
    if (std::optional<std::string> refusal = outputFolderRefusal(folder)) {
        if (isPermissionRefusal(*refusal)) return JobFolderRefusal{std::move(*refusal), false};
        throw FileError(folder, *refusal, kCannotMakeFolder);
    }
    if (fs::is_directory(folder)) {
        if (std::optional<std::string> refusal = folderWriteRefusal(folder); refusal && isPermissionRefusal(*refusal)) {
            return JobFolderRefusal{std::move(*refusal), true};
        }
    }
    return std::nullopt;
}

// A folder is taken where it stands; otherwise the name must be free (a dangling link is not) and
// the folder around it must take new entries.
std::optional<std::string> outputFolderRefusal(const fs::path& folder) {
    if (std::optional<std::string> link = untrustedLinkTo(folder)) return link;
    std::error_code error;
    const fs::file_status status = fs::status(folder, error);
    if (fs::is_directory(status)) return std::nullopt;
    if (error && status.type() != fs::file_type::not_found) return error.message();  // a loop of links, a name too long, a file on the way
    if (fs::exists(fs::symlink_status(folder, error))) return std::make_error_code(std::errc::file_exists).message();
    return newEntryRefusal(folder);
}

}  // namespace tembrola
