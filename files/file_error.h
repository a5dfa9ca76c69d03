#pragma once
// The one exception of the file services.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "files/messages.h"
#include "files/refusal.h"

namespace tembrola {

// What a file service could not do: the path, the system's reason and its kind, and what() for the user, like
// "Cannot write /x/Drums.s3p: No space left on device" (the action is one of messages.h's).
class FileError : public std::runtime_error {
public:
    FileError(std::filesystem::path path, std::string reason, std::string_view action = kCannotWrite);
    FileError(std::filesystem::path path, Refusal refusal, std::string_view action = kCannotWrite);
    const std::filesystem::path& path() const noexcept { return path_; }
    const std::string& reason() const noexcept { return refusal_.text; }
    RefusalKind kind() const noexcept { return refusal_.kind; }  // RefusalKind::system for a reason given as text

private:
    std::filesystem::path path_;
    Refusal refusal_;
};

}  // namespace tembrola
