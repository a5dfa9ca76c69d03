#pragma once
// The bytes of a "Tembrola.ini", written out in the test from the file's layout.

#include <cstdint>
#include <string_view>
#include <vector>

namespace tembrola::testing {

// L1 (32-bit little-endian), string 1, L2, string 2.
inline std::vector<std::uint8_t> settingsBytes(std::string_view kitFolder, std::string_view reservedText) {
    std::vector<std::uint8_t> bytes;
    for (std::string_view text : {kitFolder, reservedText}) {
        const auto length = static_cast<std::uint32_t>(text.size());
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(length >> shift));
        bytes.insert(bytes.end(), text.begin(), text.end());
    }
    return bytes;
}

}  // namespace tembrola::testing
