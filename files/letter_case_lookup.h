#pragma once
// Paths looked up the way Windows looks them up, on a system where letter case counts: a part of a
// path that has no exact match may match the one entry of its folder that differs from it only in
// the letter case of A-Z (with several such entries the path is not found).

#ifndef _WIN32
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tembrola {

// A path to look for: the folder it starts at and the names of its parts, in order.
struct SoughtPath {
    std::filesystem::path start;
    std::vector<std::string> parts;
};

// Where each path lies, in the order sought; nullopt: not found. The paths are looked up together:
// each is tried exactly first, and each folder is listed once for all the paths still wanted in
// it, so that the time goes with the folders and the paths, and the memory with the paths alone.
// With unread, a path not found because a folder on its way could not be listed for the search
// gets there "Cannot read FOLDER: REASON" (unread holds one entry per path, empty for the others).
std::vector<std::optional<std::filesystem::path>> findIgnoringLetterCase(std::vector<SoughtPath> sought,
                                                                         std::vector<std::string>* unread = nullptr);

}  // namespace tembrola
#endif
