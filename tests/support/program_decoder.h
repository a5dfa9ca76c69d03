#pragma once
// Program files read back in tests by the format's own numbers. It shares no code with the writer
// or the reader under test, so that a wrong offset or a wrong character code there fails a test.
//
// The header holds the keygroup count, big-endian, at offset 8. Parameter byte n of a block is at
// block offset 2n (low nibble) and 2n + 1 (high nibble); the program block starts at file offset
// 23, the block of keygroup k at 420 + 397k, just after that keygroup's index byte.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tembrola::testing {

inline constexpr std::size_t kKeygroupCountAt = 8;
inline constexpr std::size_t kProgramBlockAt = 23;
inline constexpr std::size_t kFirstKeygroupBlockAt = 420;
inline constexpr std::size_t kKeygroupStride = 397;

inline constexpr std::size_t kNameLength = 12;
inline constexpr std::size_t kProgramNameByte = 3;    // program bytes 3-14
inline constexpr std::size_t kFirstZoneNameByte = 34;  // zone z's sample name: keygroup byte 34 + 24(z - 1) on
inline constexpr std::size_t kZoneSize = 24;

inline std::size_t keygroupCountOf(const std::vector<std::uint8_t>& file) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < 4; ++i) count = count << 8 | file.at(kKeygroupCountAt + i);
    return count;
}

inline std::size_t keygroupBlockAt(std::size_t k) { return kFirstKeygroupBlockAt + kKeygroupStride * k; }

// Parameter byte n of the block that starts at file offset blockAt.
inline int blockByte(const std::vector<std::uint8_t>& file, std::size_t blockAt, std::size_t n) {
    return file.at(blockAt + 2 * n) | file.at(blockAt + 2 * n + 1) << 4;
}
inline std::vector<int> blockBytes(const std::vector<std::uint8_t>& file, std::size_t blockAt, std::size_t first, std::size_t count) {
    std::vector<int> bytes;
    for (std::size_t n = first; n < first + count; ++n) bytes.push_back(blockByte(file, blockAt, n));
    return bytes;
}

inline int programByte(const std::vector<std::uint8_t>& file, std::size_t n) { return blockByte(file, kProgramBlockAt, n); }
inline int keygroupByte(const std::vector<std::uint8_t>& file, std::size_t k, std::size_t n) {
    return blockByte(file, keygroupBlockAt(k), n);
}
inline std::vector<int> programBytes(const std::vector<std::uint8_t>& file, std::size_t first, std::size_t count) {
    return blockBytes(file, kProgramBlockAt, first, count);
}
inline std::vector<int> keygroupBytes(const std::vector<std::uint8_t>& file, std::size_t k, std::size_t first, std::size_t count) {
    return blockBytes(file, keygroupBlockAt(k), first, count);
}

// The 12 character codes of the program name, and of the sample name of keygroup k's zone 1 to 4.
inline std::vector<int> programNameCodes(const std::vector<std::uint8_t>& file) {
    return programBytes(file, kProgramNameByte, kNameLength);
}
inline std::vector<int> sampleNameCodes(const std::vector<std::uint8_t>& file, std::size_t k, std::size_t zone = 1) {
    return keygroupBytes(file, k, kFirstZoneNameByte + kZoneSize * (zone - 1), kNameLength);
}

// The sampler's character code as the format's table gives it: the characters first to last take
// the codes from code on. Every byte the table does not name is written as a space.
struct SamplerCodeRow {
    char first, last;
    int code;
};
inline constexpr SamplerCodeRow kSamplerCodeTable[] = {
    {'0', '9', 0}, {' ', ' ', 10}, {'A', 'Z', 11}, {'#', '#', 37}, {'+', '+', 38}, {'-', '-', 39}, {'.', '.', 40},
};
inline constexpr int kUnnamedByteCode = 10;

inline int samplerCode(char c) {
    for (const SamplerCodeRow& row : kSamplerCodeTable) {
        if (c >= row.first && c <= row.last) return row.code + (c - row.first);
    }
    return kUnnamedByteCode;
}
inline std::vector<int> samplerCodes(std::string_view text) {
    std::vector<int> codes;
    for (char c : text) codes.push_back(samplerCode(c));
    return codes;
}

}  // namespace tembrola::testing
