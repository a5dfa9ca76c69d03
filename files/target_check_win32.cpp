// The target check on Windows: what the file attributes show, and whether a file can be made in
// the folder, in the words the Windows writer and copy give.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <map>
#include <string>

#include "files/messages.h"
#include "files/path_text.h"
#include "files/target_check.h"
#include "files/windows_error.h"

namespace tembrola {
namespace fs = std::filesystem;

namespace {

// Whether the user may make a file in folder. Windows tells it only by trying (its access lists, a
// write-protected volume, and under Wine the Unix permissions): a probe is made, hidden and deleted
// as it is closed, so nothing of it stays. Its words are the system's, as the write's would be.
std::optional<Refusal> probeRefusal(const fs::path& folder) {
    static std::atomic<unsigned> probes{0};
    const fs::path probe = folder / (L"~tembrola-look-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(probes++) + L".tmp");
    const HANDLE handle = CreateFileW(longPath(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
        return std::nullopt;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT) return Refusal{RefusalKind::permission, windowsErrorText(error)};
    return std::nullopt;  // anything else is for the write itself to tell
}

// The look at each folder, taken once for all the targets of one call.
using FolderLooks = std::map<fs::path, std::optional<Refusal>>;

std::optional<Refusal> entryRefusalIn(const fs::path& folder, FolderLooks* looks) {
    if (looks != nullptr) {
        if (const auto known = looks->find(folder); known != looks->end()) return known->second;
    }
    std::optional<Refusal> refusal;
    const DWORD attributes = GetFileAttributesW(longPath(folder).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        refusal = Refusal{RefusalKind::system, windowsErrorText(ERROR_PATH_NOT_FOUND)};
    } else {
        refusal = probeRefusal(folder);
    }
    if (looks != nullptr) looks->emplace(folder, refusal);
    return refusal;
}

fs::path folderOf(const fs::path& entry) { return entry.parent_path().empty() ? fs::path(".") : entry.parent_path(); }

std::optional<Refusal> targetRefusalOf(const fs::path& target, TargetFolder folder, FolderLooks& looks) {
    const DWORD attributes = GetFileAttributesW(longPath(target).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return systemRefusal(EISDIR);  // Windows has no code of its own for this
        if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return Refusal{RefusalKind::permission, windowsErrorText(ERROR_ACCESS_DENIED)};
    }
    if (folder == TargetFolder::madeByTheJob && GetFileAttributesW(longPath(target.parent_path()).c_str()) == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    return entryRefusalIn(folderOf(target), &looks);
}

}  // namespace

std::optional<Refusal> newEntryRefusal(const fs::path& entry) { return entryRefusalIn(folderOf(entry), nullptr); }

std::optional<TargetRefusal> firstTargetRefusal(std::span<const fs::path> targets, TargetNaming, TargetFolder folder) {
    FolderLooks looks;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (std::optional<Refusal> refusal = targetRefusalOf(targets[i], folder, looks)) return TargetRefusal{i, std::move(*refusal)};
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
