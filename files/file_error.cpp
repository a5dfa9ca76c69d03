/*
 * Both constructors end in one, which builds the what() text and keeps path and refusal.
 */
#include "files/file_error.h"

#include <utility>

#include "files/path_text.h"

namespace tembrola {

FileError::FileError(std::filesystem::path path, std::string reason, std::string_view action)
    : FileError(std::move(path), Refusal{RefusalKind::system, std::move(reason)}, action) {}

// The base is initialised first, so failedOn reads path and refusal before they are moved from.
FileError::FileError(std::filesystem::path path, Refusal refusal, std::string_view action)
    : std::runtime_error(failedOn(action, fromFsPath(path), refusal.text)), path_(std::move(path)), refusal_(std::move(refusal)) {}

}  // namespace tembrola
