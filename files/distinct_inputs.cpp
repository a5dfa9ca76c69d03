/*
 * Walks the names once, in order, and looks each up by the identity of what stands there and by
 * its normalized path. A match on either drops the name with a note; otherwise both keys are kept
 * for the names that follow.
 */
#include "files/distinct_inputs.h"

#include <filesystem>
#include <map>
#include <optional>
#include <system_error>
#include <utility>

#include "files/input_file.h"
#include "files/messages.h"
#include "files/path_text.h"

namespace tembrola {
namespace {

// The path without its trailing separators ("Drums/" is "Drums"), absolute and without "." and
// "..": what two names of one thing that is not there have in common.
std::string normalName(const std::string& input) {
    std::filesystem::path path = toFsPath(input);
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // Without an absolute form the path is normalized as it was given.
    if (error) absolute = path;
    std::filesystem::path normal = absolute.lexically_normal();
    // A trailing separator leaves an empty file name, so "/a/Drums/" becomes its parent
    // "/a/Drums". A bare root has no relative part and stays whole.
    if (normal.has_relative_path() && normal.filename().empty()) normal = normal.parent_path();
    return fromFsPath(normal);
}

}  // namespace

DistinctInputs distinctInputs(std::span<const std::string> inputs) {
    DistinctInputs distinct;
    std::map<FileIdentity, std::string> byIdentity;
    std::map<std::string, std::string> byName;
    for (const std::string& input : inputs) {
        const std::optional<FileIdentity> identity = fileIdentity(toFsPath(input));
        const std::string name = normalName(input);
        // end() also stands for "no identity": such a name can match by path only.
        const auto earlierIdentity = identity ? byIdentity.find(*identity) : byIdentity.end();
        const auto earlierName = byName.find(name);
        if (earlierIdentity != byIdentity.end() || earlierName != byName.end()) {
            distinct.notes.push_back(namedBefore(input, earlierIdentity != byIdentity.end() ? earlierIdentity->second : earlierName->second));
            continue;
        }
        if (identity) byIdentity.emplace(*identity, input);
        byName.emplace(name, input);
        distinct.inputs.push_back(input);
    }
    return distinct;
}

}  // namespace tembrola
