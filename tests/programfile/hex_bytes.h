#pragma once
// Expected bytes written the way the file format is usually written down: "F0 47 00 07".

#include <algorithm>
#include <cstdint>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace tembrola::testing {

inline std::vector<std::uint8_t> hexBytes(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    std::istringstream in{std::string(text)};
    unsigned value = 0;
    while (in >> std::hex >> value) bytes.push_back(static_cast<std::uint8_t>(value));
    return bytes;
}

// The image's bytes from offset on, as many as expected holds (fewer when the image ends first).
inline std::vector<std::uint8_t> bytesAt(std::span<const std::uint8_t> image, std::size_t offset, std::size_t count) {
    if (offset >= image.size()) return {};
    const std::size_t available = std::min(count, image.size() - offset);
    return {image.begin() + static_cast<std::ptrdiff_t>(offset), image.begin() + static_cast<std::ptrdiff_t>(offset + available)};
}

// Bytes at a file offset, as the format writes them down.
struct ByteRun {
    std::size_t offset;
    std::string_view hex;
};

}  // namespace tembrola::testing
