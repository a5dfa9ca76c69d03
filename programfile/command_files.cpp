#include "programfile/command_files.h"

#include <system_error>

#include "programfile/path_text.h"

namespace tembrola {

// One spelling for every path to the same place: its folder absolute, with links and "." and ".."
// resolved (once per folder: a batch names thousands of files in a few folders), then its name;
// on Windows, whose names ignore letter case, upper-cased. A link in the name itself is found
// through the file's identity.
std::string CommandFiles::pathKey(const std::filesystem::path& path) const {
    const std::filesystem::path folder = path.parent_path();
    auto [known, isNew] = canonicalFolders_.try_emplace(fromFsPath(folder));
    if (isNew) {
        std::error_code error;
        const std::filesystem::path from = folder.empty() ? std::filesystem::path(".") : folder;
        known->second = std::filesystem::weakly_canonical(from, error);
        if (error) known->second = std::filesystem::absolute(from, error).lexically_normal();
        if (error) known->second = from.lexically_normal();
    }
    const std::string key = fromFsPath((known->second / path.filename()).lexically_normal());
#ifdef _WIN32
    return asciiUpper(key);
#else
    return key;
#endif
}

void CommandFiles::add(const std::filesystem::path& path, const std::string& reason) {
    // The first use of a file is the one a refusal names.
    reasonByPath_.emplace(pathKey(path), reason);
    if (const std::optional<FileIdentity> identity = fileIdentity(path)) reasonByIdentity_.emplace(*identity, reason);
}

void CommandFiles::addInput(const std::filesystem::path& path) { add(path, "it is one of the files this command reads"); }

void CommandFiles::addOutput(const std::filesystem::path& path, const std::string& source) {
    add(path, "this command has already written it for " + source);
}

std::optional<std::string> CommandFiles::refusal(const std::filesystem::path& target) const {
    if (const auto found = reasonByPath_.find(pathKey(target)); found != reasonByPath_.end()) return found->second;
    if (reasonByIdentity_.empty()) return std::nullopt;
    if (const std::optional<FileIdentity> identity = fileIdentity(target)) {
        if (const auto found = reasonByIdentity_.find(*identity); found != reasonByIdentity_.end()) return found->second;
    }
    return std::nullopt;
}

}  // namespace tembrola
