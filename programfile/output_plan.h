#pragma once
// What a job is about to write, made before anything is written: the job writes its plan, and a
// dry run shows it instead.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "programfile/program_file.h"

namespace tembrola {

// A program file and its whole image.
struct PlannedProgram {
    std::string path;
    ProgramFile image;
    // The root key of each keygroup's sample, where the job sets one (in the sample's copy); empty
    // when it sets none.
    std::vector<std::uint8_t> rootKeys;
};

// A copy of a sound file, byte for byte but for the root key, where one is set.
struct PlannedCopy {
    std::string source;
    std::string path;
    std::optional<std::uint8_t> rootKey;
};

// Told the path of every file written, in the order written.
using FileWrittenHandler = std::function<void(const std::string& path)>;

}  // namespace tembrola
