#pragma once
// Helpers shared by the tests of the write path.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "files/atomic_file.h"
#include "files/path_text.h"

#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>
#endif

namespace tembrola::testing {

inline std::vector<std::uint8_t> pattern(std::size_t size, std::uint8_t seed) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    return bytes;
}

// Runs the write and returns its error; fails the test when it succeeds.
using WriteFunction = void (*)(const std::filesystem::path&, std::span<const std::uint8_t>);
inline FileError failingWrite(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                              WriteFunction write = [](const std::filesystem::path& to, std::span<const std::uint8_t> what) {
                                  writeFileAtomically(to, what);
                              }) {
    try {
        write(target, bytes);
    } catch (const FileError& error) {
        return error;
    }
    ADD_FAILURE() << "writing " << target << " succeeded";
    return FileError(target, "");
}

// The message names the target and carries a reason from the system.
inline void expectErrorNames(const FileError& error, const std::filesystem::path& target) {
    const std::string message = error.what();
    EXPECT_EQ(error.path(), target);
    EXPECT_NE(message.find(fromFsPath(target)), std::string::npos) << message;
    EXPECT_FALSE(error.reason().empty());
    EXPECT_NE(message.find(error.reason()), std::string::npos) << message;
}

#ifndef _WIN32
// Limits the size of the files this process writes (a write past it fails with EFBIG once
// SIGXFSZ is ignored) until it goes out of scope.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) : handler_(std::signal(SIGXFSZ, SIG_IGN)) {
        EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &previous_), 0);
        struct rlimit limited = previous_;
        limited.rlim_cur = bytes;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, handler_);
    }

private:
    struct rlimit previous_ {};
    void (*handler_)(int);
};
#endif

}  // namespace tembrola::testing
