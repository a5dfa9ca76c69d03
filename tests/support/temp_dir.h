/*
 * Gives a test a scratch folder that lives as long as one object, with helpers to write, read and
 * list files in it. The writers replace a whole file and the readers load a whole one, both in
 * binary mode, so line ends and byte counts stay as given. A reader whose file can't be opened
 * doesn't throw but returns an empty result.
 */
#pragma once
// A fresh folder for one test, removed with everything in it afterwards.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "files/path_text.h"

namespace tembrola::testing {

class TempDir {
public:
    TempDir() {
        std::random_device random;
        // Two random numbers make it unlikely that tests running at once share a folder.
        path_ = std::filesystem::temp_directory_path() / ("tembrola-test-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(path_);
    }
    // Two copies would name one folder, and the first one destroyed would delete it under the
    // other.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        // With an error code a failed removal is reported here instead of thrown; an exception
        // leaving a destructor would end the test program.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline std::vector<std::uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string readFileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void writeText(const std::filesystem::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Names of the entries in a folder as UTF-8, the way the program sees them, sorted.
inline std::vector<std::string> listFolder(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(fromFsPath(entry.path().filename()));
    // A directory iterator promises no order, so tests could not compare the list without sorting.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace tembrola::testing
