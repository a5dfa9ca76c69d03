/*
 * Composes the full message of a file error.
 */
#include "files/file_error.h"

#include <utility>

#include "files/path_text.h"

namespace tembrola {

// The base is built first, before path and reason are moved from.
FileError::FileError(std::filesystem::path path, std::string reason, std::string_view action)
    : std::runtime_error(failedOn(action, fromFsPath(path), reason)), path_(std::move(path)), reason_(std::move(reason)) {}

}  // namespace tembrola
