#pragma once
// What a run is about to make where nothing stands yet: its files and the folders that hold them.
// When the run fails part way (a sound that stops decoding, a full disk), undo() removes what it
// made, so that a failed run leaves nothing of its own behind and a rerun finds the places as they
// were. What stood there before the run is never touched.

#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace tembrola {

class NewOutputs {
public:
    NewOutputs() = default;
    // Looked at before anything is made: the files of paths and the folders of folders (with the
    // folders above them) that are not there yet.
    NewOutputs(std::span<const std::string> folders, std::span<const std::string> paths);

    // Removes each of those files that is now there as a regular file, then each of those folders
    // that is empty, innermost first. Never throws.
    void undo() const noexcept;

private:
    std::vector<std::filesystem::path> files_;
    std::vector<std::filesystem::path> folders_;  // innermost first
};

}  // namespace tembrola
