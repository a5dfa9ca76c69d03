// The target check on Windows: what the file attributes show, in the words the Windows writer and
// copy give.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cerrno>
#include <fstream>

#include "files/messages.h"
#include "files/path_text.h"
#include "files/target_check.h"
#include "files/windows_error.h"

namespace tembrola {
namespace fs = std::filesystem;

std::optional<Refusal> newEntryRefusal(const fs::path& entry) {
    const fs::path folder = entry.parent_path().empty() ? fs::path(".") : entry.parent_path();
    const DWORD attributes = GetFileAttributesW(longPath(folder).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return Refusal{RefusalKind::system, windowsErrorText(ERROR_PATH_NOT_FOUND)};
    return std::nullopt;
}

namespace {

std::optional<Refusal> targetRefusalOf(const fs::path& target, TargetFolder folder) {
    const DWORD attributes = GetFileAttributesW(longPath(target).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return systemRefusal(EISDIR);  // Windows has no code of its own for this
        if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return Refusal{RefusalKind::permission, windowsErrorText(ERROR_ACCESS_DENIED)};
    }
    if (folder == TargetFolder::madeByTheJob && GetFileAttributesW(longPath(target.parent_path()).c_str()) == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    return newEntryRefusal(target);
}

}  // namespace

std::optional<TargetRefusal> firstTargetRefusal(std::span<const fs::path> targets, TargetNaming, TargetFolder folder) {
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (std::optional<Refusal> refusal = targetRefusalOf(targets[i], folder)) return TargetRefusal{i, std::move(*refusal)};
    }
    return std::nullopt;
}

std::optional<Refusal> copySourceRefusal(const fs::path& source) {
    std::error_code error;
    if (!fs::is_regular_file(source, error)) return Refusal{RefusalKind::unreadable, unreadableSource(fromFsPath(source), "not a file")};
    if (!std::ifstream(source, std::ios::binary)) return Refusal{RefusalKind::unreadable, unreadableSource(fromFsPath(source))};
    return std::nullopt;
}

}  // namespace tembrola
