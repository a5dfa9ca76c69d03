#pragma once
// A wave file opened once for reading: the chunk walk and the copy read the same open file, and its
// length is the one it had when it was opened.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "wave/wave_source.h"

namespace tembrola {

// A wave file as it was when its chunks were walked: while the file, its length and its change time
// stay the same, so do its chunks. (The change time cannot be set back by anyone, as the
// modification time can.)
struct WaveStamp {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    std::uint64_t length = 0;
    std::int64_t changeSeconds = 0;
    std::int64_t changeNanoseconds = 0;
    bool operator==(const WaveStamp&) const = default;
};

class WaveFile final : public WaveSource {
public:
    // nullopt: it cannot be opened, or it is no regular file (a FIFO or a device is refused at once);
    // whyNot, when given, then says why, in the system's words or as kNotARegularFile.
    static std::optional<WaveFile> open(const std::filesystem::path& path, std::string* whyNot = nullptr);

    WaveFile(WaveFile&& other) noexcept;
    WaveFile(const WaveFile&) = delete;
    WaveFile& operator=(const WaveFile&) = delete;
    WaveFile& operator=(WaveFile&&) = delete;
    ~WaveFile() override;

    std::uint64_t length() const override { return length_; }
    bool readAt(std::uint64_t offset, std::span<std::uint8_t> into) override;
    // nullopt where the system gives no stamp (Windows): every copy then walks its wave again.
    std::optional<WaveStamp> stamp() const { return stamp_; }
#ifndef _WIN32
    int descriptor() const { return handle_; }
    DirectCopy directCopyTo(int descriptor) override;
    std::uint64_t dataFrom(std::uint64_t offset) override;
#endif

private:
#ifdef _WIN32
    using Handle = void*;
#else
    using Handle = int;
#endif
    WaveFile(Handle handle, std::uint64_t length, std::optional<WaveStamp> stamp, bool mayHaveHoles = false)
        : handle_(handle), length_(length), stamp_(stamp), mayHaveHoles_(mayHaveHoles) {}

    Handle handle_;
    std::uint64_t length_;
    std::optional<WaveStamp> stamp_;
    bool mayHaveHoles_;  // the direct copy then leaves the wave's holes as holes
};

}  // namespace tembrola
