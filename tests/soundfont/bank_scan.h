#pragma once
// A bank as an independent reader sees it, for the tests of Debian's banks: a plain walk of its
// RIFF chunks (every chunk padded, as Debian's banks and sf3convert's copies of them are) finds
// where smpl's body starts and each sample header's start, end and type (shdr: 46-byte records,
// start at 20, end at 24, type at 44; the terminal one left out). Nothing of the program reads it.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace tembrola::testing {

inline std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b.at(at) | b.at(at + 1) << 8 | b.at(at + 2) << 16 | std::uint32_t(b.at(at + 3)) << 24;
}
inline std::int16_t le16s(const std::vector<std::uint8_t>& b, std::size_t at) { return static_cast<std::int16_t>(b.at(at) | b.at(at + 1) << 8); }

struct ScannedBank {
    std::vector<std::uint8_t> bytes;
    std::size_t smpl = 0;  // the offset of smpl's body
    struct Sample {
        std::uint32_t start, end, type;  // points of smpl, or bytes of it for a compressed sample
    };
    std::vector<Sample> samples;
};

inline ScannedBank scanBank(const std::filesystem::path& path) {
    ScannedBank bank{readBytes(path), 0, {}};
    const std::vector<std::uint8_t>& b = bank.bytes;
    for (std::size_t at = 12; at + 12 <= b.size(); at += 8 + le32(b, at + 4) + (le32(b, at + 4) & 1)) {
        const std::string type(b.begin() + at + 8, b.begin() + at + 12);
        const std::size_t end = at + 8 + le32(b, at + 4);
        for (std::size_t sub = at + 12; sub + 8 <= end; sub += 8 + le32(b, sub + 4) + (le32(b, sub + 4) & 1)) {
            const std::string id(b.begin() + sub, b.begin() + sub + 4);
            if (type == "sdta" && id == "smpl") bank.smpl = sub + 8;
            if (type == "pdta" && id == "shdr") {
                for (std::size_t r = sub + 8; r + 2 * 46 <= sub + 8 + le32(b, sub + 4); r += 46) {
                    bank.samples.push_back({le32(b, r + 20), le32(b, r + 24), static_cast<std::uint32_t>(b.at(r + 44) | b.at(r + 45) << 8)});
                }
            }
        }
    }
    return bank;
}

// The chunks of a wave file by id, their bodies.
inline std::map<std::string, std::vector<std::uint8_t>> chunksOf(const std::vector<std::uint8_t>& file) {
    std::map<std::string, std::vector<std::uint8_t>> chunks;
    for (std::size_t at = 12; at + 8 <= file.size(); at += 8 + le32(file, at + 4) + (le32(file, at + 4) & 1)) {
        chunks[std::string(file.begin() + at, file.begin() + at + 4)] = {file.begin() + at + 8, file.begin() + at + 8 + le32(file, at + 4)};
    }
    return chunks;
}

}  // namespace tembrola::testing
