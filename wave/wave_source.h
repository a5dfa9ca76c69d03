#pragma once
// Random access to the bytes of one wave, from a file or from memory, and the ways its bytes go
// on into a new file.

#include <cstdint>
#include <functional>
#include <span>

namespace tembrola {

using ByteSink = std::function<void(std::span<const std::uint8_t>)>;

// Appends what it can of the source's bytes [offset, offset + length) to the copy without passing
// them through the program (the kernel's file-to-file copy), and returns how many it appended:
// from 0 (it cannot, or the source ended) to length.
using DirectCopy = std::function<std::uint64_t(std::uint64_t offset, std::uint64_t length)>;

// The bytes of one wave; its length is fixed when it is opened.
class WaveSource {
public:
    virtual ~WaveSource() = default;
    virtual std::uint64_t length() const = 0;
    // Fills all of into from offset; false when they cannot all be read.
    virtual bool readAt(std::uint64_t offset, std::span<std::uint8_t> into) = 0;
    // The direct copy of these bytes to the end of the file open as descriptor (written at its
    // position, so plain writes can go on after it); empty where there is none.
    virtual DirectCopy directCopyTo(int /*descriptor*/) { return {}; }
    // Where bytes other than zeros may begin, at or after offset: a hole in a file reads as zeros
    // and holds nothing, and the walk over its chunks passes it in one step. length() when only
    // holes follow; offset itself where the source cannot tell.
    virtual std::uint64_t dataFrom(std::uint64_t offset) { return offset; }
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
