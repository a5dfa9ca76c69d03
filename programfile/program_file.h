#pragma once
// Sampler program files (".s3p"): a 16-byte header, one program message and one message per
// keygroup. Every parameter byte travels as a nibble pair, every name in the sampler's own
// 41-symbol character code.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "files/atomic_file.h"

namespace tembrola {

inline constexpr std::size_t kParameterCount = 192;                 // parameter bytes per block
inline constexpr std::size_t kBlockTransportSize = 2 * kParameterCount;  // 384 nibble bytes
inline constexpr std::size_t kSamplerNameLength = 12;
inline constexpr std::size_t kMaxKeygroups = 128;  // the keygroup index byte is 0..127

// The file layout. Multi-byte numbers are big-endian; offsets count from the start of the file.
namespace file_layout {
inline constexpr std::array<std::uint8_t, 4> kMagic{0x50, 0x53, 0x59, 0x53};    // "PSYS"
inline constexpr std::array<std::uint8_t, 4> kVersion{0x53, 0x53, 0x33, 0x30};  // "SS30"
inline constexpr std::size_t kMagicOffset = 0;
inline constexpr std::size_t kVersionOffset = 4;
inline constexpr std::size_t kCountOffset = 8;
inline constexpr std::size_t kProgramLengthOffset = 12;
inline constexpr std::size_t kHeaderSize = 16;
inline constexpr std::size_t kLengthSize = 4;

inline constexpr std::array<std::uint8_t, 7> kProgramHead{0xF0, 0x47, 0x00, 0x07, 0x48, 0x7E, 0x00};
inline constexpr std::array<std::uint8_t, 7> kKeygroupHead{0xF0, 0x47, 0x00, 0x09, 0x48, 0x7E, 0x00};
inline constexpr std::uint8_t kMessageEnd = 0xF7;
inline constexpr std::uint32_t kProgramMessageLength = 392;   // head + block + F7
inline constexpr std::uint32_t kKeygroupMessageLength = 393;  // head + index + block + F7

inline constexpr std::size_t kProgramHeadOffset = 16;
inline constexpr std::size_t kProgramBlockOffset = 23;
inline constexpr std::size_t kProgramEndOffset = 407;
inline constexpr std::size_t kSeamSize = 5;  // F7 of the message before, then the next length
// Keygroup k: length at 408 + 397k, head at 412 + 397k, index at 419 + 397k, block at 420 + 397k,
// F7 at 804 + 397k.
inline constexpr std::size_t kFirstKeygroupOffset = 408;
inline constexpr std::size_t kKeygroupStride = 397;
inline constexpr std::size_t kKeygroupHeadInRecord = 4;
inline constexpr std::size_t kKeygroupIndexInRecord = 11;
inline constexpr std::size_t kKeygroupBlockInRecord = 12;
inline constexpr std::size_t kKeygroupEndInRecord = 396;
}  // namespace file_layout

struct NibblePair {
    std::uint8_t low;   // value & 0x0F
    std::uint8_t high;  // (value >> 4) & 0x0F
};

// 192 parameter bytes held in transport form: parameter i at transport[2i] (low) and [2i+1] (high).
template <class Tag>
struct ParameterBlock {
    std::array<std::uint8_t, kBlockTransportSize> transport{};
};
struct ProgramBlockTag {};
struct KeygroupBlockTag {};
using ProgramBlock = ParameterBlock<ProgramBlockTag>;
using KeygroupBlock = ParameterBlock<KeygroupBlockTag>;

// The 12 consecutive nibble-pair slots that hold one SamplerName inside a block.
using SamplerName = std::span<std::uint8_t, 2 * kSamplerNameLength>;

// One of the four 24-byte velocity zones of a keygroup, as 48 transport bytes.
inline constexpr std::size_t kZoneParameterCount = 24;
using VelocityZone = std::span<std::uint8_t, 2 * kZoneParameterCount>;

NibblePair splitNibbles(std::int64_t value);  // keeps the low 8 bits
NibblePair encodeSamplerChar(char c);      // a byte without a code of its own is a space (10)
char decodeSamplerChar(std::uint8_t code);  // '?' for a code outside 0..40
void encodeSamplerName(std::string_view text, SamplerName destination);
// A name as the sampler counts its characters: one letter per character of a UTF-8 text. ASCII
// stays as it is; a combining mark (U+0300 to U+036F) adds nothing, so a decomposed accent does
// not shift the letters after it; any other character, and each byte that is not UTF-8, is one
// blank, as the character table gives a character without a code.
std::string samplerLetters(std::string_view utf8);
std::string sampleNameFromPath(std::string_view path);  // always 12 characters

// Parameter access by decoded byte number.
template <class Tag>
void setParameter(ParameterBlock<Tag>& block, std::size_t parameter, std::int64_t value) {
    const NibblePair pair = splitNibbles(value);
    block.transport.at(2 * parameter) = pair.low;
    block.transport.at(2 * parameter + 1) = pair.high;
}
template <class Tag>
std::uint8_t parameterAt(const ParameterBlock<Tag>& block, std::size_t parameter) {
    return static_cast<std::uint8_t>(block.transport.at(2 * parameter) | (block.transport.at(2 * parameter + 1) & 0x0F) << 4);
}
template <class Tag>
SamplerName nameSlots(ParameterBlock<Tag>& block, std::size_t firstParameter) {
    if (firstParameter > kParameterCount - kSamplerNameLength) throw std::out_of_range("name slots past the block's end");
    return SamplerName(block.transport.data() + 2 * firstParameter, 2 * kSamplerNameLength);
}
VelocityZone velocityZone(KeygroupBlock& block, int zoneNumber);  // zoneNumber 1..4, else std::out_of_range

// Program block byte numbers the jobs write.
namespace program_byte {
inline constexpr std::size_t programName = 3;  // 3..14
inline constexpr std::size_t keygroupCount = 42;
inline constexpr std::size_t legatoEnabled = 72;
inline constexpr std::size_t portamentoAmount = 110;
inline constexpr std::size_t portamentoTimeMode = 111;
inline constexpr std::size_t portamentoEnabled = 112;
}  // namespace program_byte

// Keygroup block byte numbers the jobs write.
namespace keygroup_byte {
inline constexpr std::size_t keyLow = 3;
inline constexpr std::size_t keyHigh = 4;
inline constexpr std::size_t filterCutoff = 7;
inline constexpr std::size_t ampAttack = 12;
inline constexpr std::size_t ampDecay = 13;
inline constexpr std::size_t ampSustain = 14;
inline constexpr std::size_t ampRelease = 15;
inline constexpr std::size_t filterEnvRate1 = 20;
inline constexpr std::size_t filterEnvRate3 = 21;
inline constexpr std::size_t filterEnvLevel3 = 22;
inline constexpr std::size_t filterEnvRate4 = 23;
inline constexpr std::size_t zone1SampleName = 34;  // 34..45
inline constexpr std::size_t filterResonance = 149;
inline constexpr std::size_t filterEnvLevel1 = 156;
inline constexpr std::size_t filterEnvRate2 = 157;
inline constexpr std::size_t filterEnvLevel2 = 158;
inline constexpr std::size_t filterEnvLevel4 = 159;
inline constexpr std::size_t firstZone = 34;  // zone n starts at 34 + 24 * (n - 1)
}  // namespace keygroup_byte

// Byte 19 of each zone: AutomaKit sets 3 in all four zones, everything else keeps the default 1.
inline constexpr std::size_t kZoneByte19 = 19;
inline constexpr std::size_t zoneParameter(int zoneNumber, std::size_t zoneByte) {
    return keygroup_byte::firstZone + kZoneParameterCount * static_cast<std::size_t>(zoneNumber - 1) + zoneByte;
}

// Default blocks: each sets its own bytes and leaves every other byte as the caller passed it.
void applyProgramDefaults(ProgramBlock& block);
void applyZoneDefaults(VelocityZone zone);
void applyKeygroupDefaults(KeygroupBlock& block);
KeygroupBlock prepareKeygroupBlock(std::string_view sampleName);

// The file image: exactly programFileSize(N) bytes, written in one piece.
using ProgramFile = std::vector<std::uint8_t>;
std::size_t programFileSize(std::size_t keygroupCount);  // 408 + 397 * N
// Each writer starts at the front of `at`; a span too short for its bytes throws std::out_of_range.
void writeFileHeader(std::span<std::uint8_t> at, std::size_t keygroupCount);
void writeProgramHead(std::span<std::uint8_t> at);
void writeKeygroupSeam(std::span<std::uint8_t> at);
void writeKeygroupHead(std::span<std::uint8_t> at, std::size_t keygroupIndex);  // index 0..127
// More than kMaxKeygroups keygroups throw std::length_error: the index byte could not hold them.
ProgramFile assembleProgramFile(const ProgramBlock& program, std::span<const KeygroupBlock> keygroups);

// Writes the image atomically (see atomic_file.h). Throws FileError.
void writeProgramFile(const std::filesystem::path& path, std::span<const std::uint8_t> image, const WriteOptions& options = {});

}  // namespace tembrola
