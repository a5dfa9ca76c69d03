#pragma once
// Reading program files back: a strict check of the whole layout, then the blocks it carries.
// Safe on any bytes: a file that is not a complete, well-formed program file is reported, never
// read past its end.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "programfile/program_file.h"

namespace tembrola {

struct ProgramFileContents {
    ProgramBlock program;
    std::vector<KeygroupBlock> keygroups;  // in file order: keygroup k carries index k
};

// Where a file first departs from the layout. message() reads like
// "at offset 16: expected F0 (program message head), found F1".
struct ProgramFileError {
    std::size_t offset = 0;
    std::string expected;
    std::string found;

    std::string message() const;
};

struct ProgramFileReadResult {
    ProgramFileContents contents;  // complete only when ok()
    std::optional<ProgramFileError> error;

    bool ok() const { return !error.has_value(); }
};

ProgramFileReadResult readProgramFile(std::span<const std::uint8_t> bytes);

// A program file read from disk: failure holds the system's reason when it cannot be read (no such
// file, a folder); otherwise read tells what readProgramFile made of its bytes.
struct ProgramFileLoad {
    std::string failure;
    ProgramFileReadResult read;
};

ProgramFileLoad loadProgramFile(const std::filesystem::path& path);

// The 192 parameter bytes of a block, decoded from their nibble pairs.
template <class Tag>
std::array<std::uint8_t, kParameterCount> decodedBytes(const ParameterBlock<Tag>& block) {
    std::array<std::uint8_t, kParameterCount> bytes{};
    for (std::size_t i = 0; i < kParameterCount; ++i) bytes[i] = parameterAt(block, i);
    return bytes;
}

// The 12-character text of the name whose first character is parameter firstParameter.
template <class Tag>
std::string decodeSamplerName(const ParameterBlock<Tag>& block, std::size_t firstParameter) {
    if (firstParameter > kParameterCount - kSamplerNameLength) throw std::out_of_range("name past the block's end");
    std::string text;
    for (std::size_t i = 0; i < kSamplerNameLength; ++i) text += decodeSamplerChar(parameterAt(block, firstParameter + i));
    return text;
}

// The name as it is shown: decoded, without the blanks that fill it up to 12 characters.
template <class Tag>
std::string shownSamplerName(const ParameterBlock<Tag>& block, std::size_t firstParameter) {
    std::string text = decodeSamplerName(block, firstParameter);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

}  // namespace tembrola
