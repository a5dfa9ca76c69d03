#pragma once
// Random access to the bytes of one wave, from a file or from memory.

#include <cstdint>
#include <span>

namespace tembrola {

// The bytes of one wave; its length is fixed when it is opened.
class WaveSource {
public:
    virtual ~WaveSource() = default;
    virtual std::uint64_t length() const = 0;
    // Fills all of into from offset; false when they cannot all be read.
    virtual bool readAt(std::uint64_t offset, std::span<std::uint8_t> into) = 0;
};

// A wave held in memory (the caller keeps the bytes alive). A length beyond the bytes stands for
// a file that shrank after it was opened: it keeps the length it had, and reads past its bytes fail.
class MemoryWaveSource : public WaveSource {
public:
    explicit MemoryWaveSource(std::span<const std::uint8_t> bytes) : MemoryWaveSource(bytes, bytes.size()) {}
    MemoryWaveSource(std::span<const std::uint8_t> bytes, std::uint64_t length) : bytes_(bytes), length_(length) {}
    std::uint64_t length() const override { return length_; }
    bool readAt(std::uint64_t offset, std::span<std::uint8_t> into) override;

private:
    std::span<const std::uint8_t> bytes_;
    std::uint64_t length_;
};

}  // namespace tembrola
