#include "files/command_files.h"

#include <system_error>
#include <utility>

#include "files/messages.h"
#include "files/path_text.h"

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

void CommandFiles::record(std::string key, const std::optional<FileIdentity>& identity, const std::string& reason) {
    // The first use of a file is the one a refusal names.
    reasonByPath_.emplace(std::move(key), reason);
    if (identity) reasonByIdentity_.emplace(*identity, reason);
}

bool CommandFiles::add(const std::filesystem::path& path, const std::string& reason) {
    const std::optional<FileIdentity> identity = fileIdentity(path);
    record(pathKey(path), identity, reason);
    return identity.has_value();
}

bool CommandFiles::addInput(const std::filesystem::path& path) { return add(path, std::string(kIsAnInput)); }

void CommandFiles::addOutput(const std::filesystem::path& path, const std::string& source) { add(path, writtenEarlierFor(source)); }

std::optional<Refusal> CommandFiles::refusalOf(const std::string& key, const std::optional<FileIdentity>& identity) const {
    if (const auto found = reasonByPath_.find(key); found != reasonByPath_.end()) return Refusal{RefusalKind::commandFile, found->second};
    if (identity) {
        if (const auto found = reasonByIdentity_.find(*identity); found != reasonByIdentity_.end()) return Refusal{RefusalKind::commandFile, found->second};
    }
    return std::nullopt;
}

std::optional<Refusal> CommandFiles::refusal(const std::filesystem::path& target) const {
    const std::string key = pathKey(target);
    // Nothing to find by identity: the file need not be looked at.
    if (reasonByIdentity_.empty()) return refusalOf(key, std::nullopt);
    return refusalOf(key, fileIdentity(target));
}

std::optional<Refusal> CommandFiles::claimOutput(const std::filesystem::path& target, const std::string& source) {
    std::string key = pathKey(target);
    const std::optional<FileIdentity> identity = fileIdentity(target);
    if (std::optional<Refusal> refused = refusalOf(key, identity)) return refused;
    record(std::move(key), identity, writtenEarlierFor(source));
    return std::nullopt;
}

}  // namespace tembrola
