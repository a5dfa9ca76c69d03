#include "programfile/command_files.h"

#include <system_error>

#include "programfile/path_text.h"

namespace tembrola {
namespace {

// One spelling for every path to the same place: absolute, with links and "." and ".." resolved,
// and on Windows, whose names ignore letter case, upper-cased.
std::string pathKey(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path key = std::filesystem::weakly_canonical(path, error);
    if (error) key = std::filesystem::absolute(path, error).lexically_normal();
    if (error) key = path.lexically_normal();
#ifdef _WIN32
    return asciiUpper(fromFsPath(key));
#else
    return fromFsPath(key);
#endif
}

}  // namespace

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
