/*
 * Turns parameter blocks into the bytes of a program file. Blocks are filled from tables of
 * default runs, names are translated into the sampler's character codes, and each parameter is
 * stored as two nibbles, the low one first. assembleProgramFile then lays the header, the program
 * message and the keygroup messages into one image of the exact size. Zones and name slots are
 * views into the caller's block, so writing through them changes that block, and they must not
 * outlive it.
 */
#include "programfile/program_file.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>

#include "files/atomic_file.h"
#include "files/byte_order.h"
#include "files/path_text.h"
#include "files/text_encoding.h"

namespace tembrola {
namespace {

// Parameter bytes first..last (inclusive, decoded numbers) all take value.
struct ByteDefault {
    std::uint8_t first, last, value;
};

// The program block defaults: bytes 0-2, 15-43, 56-102 and 110-114. Bytes 3-14 (the program
// name), 44-55, 103-109 and 115-191 are left as the caller has them.
constexpr ByteDefault kProgramDefaults[] = {
    {0, 0, 1},      {1, 2, 0},     {15, 15, 126}, {16, 16, 0},   {17, 17, 31},  {18, 18, 1},
    {19, 19, 24},   {20, 20, 127}, {21, 21, 0},   {22, 22, 255}, {23, 23, 99},  {24, 24, 0},
    {25, 25, 80},   {26, 26, 20},  {27, 29, 0},   {30, 30, 99},  {31, 32, 0},   {33, 33, 50},
    {34, 35, 0},    {36, 36, 30},  {37, 38, 0},   {39, 39, 2},   {40, 41, 0},   {42, 42, 1},
    {43, 43, 0},    {56, 61, 0},   {62, 64, 10},  {65, 69, 0},   {70, 70, 50},  {71, 71, 0},
    {72, 72, 0},    {73, 73, 2},   {74, 75, 0},   {76, 76, 8},   {77, 77, 6},   {78, 78, 12},
    {79, 79, 6},    {80, 80, 3},   {81, 83, 6},   {84, 84, 5},   {85, 85, 8},   {86, 87, 10},
    {88, 88, 5},    {89, 98, 0},   {99, 99, 5},   {100, 100, 8}, {101, 101, 10}, {102, 102, 0},
    {110, 110, 0},  {111, 111, 0}, {112, 112, 0}, {113, 113, 0}, {114, 114, 25},
};

// Zone bytes 12-23 (numbered within the zone); bytes 0-11, the sample name, are left alone.
constexpr ByteDefault kZoneDefaults[] = {
    {12, 12, 0}, {13, 13, 127}, {14, 18, 0}, {19, 19, 1}, {20, 21, 255}, {22, 23, 0},
};

// The keygroup block defaults: bytes 0-33, 130-162 and 168-191. The zones (34-129) have their
// own defaults; bytes 163-167 are left as the caller has them.
constexpr ByteDefault kKeygroupDefaults[] = {
    {0, 0, 2},       {1, 2, 0},       {3, 3, 24},      {4, 4, 127},     {5, 6, 0},       {7, 7, 99},
    {8, 11, 0},      {12, 12, 0},     {13, 13, 50},    {14, 14, 99},    {15, 15, 45},    {16, 19, 0},
    {20, 20, 0},     {21, 21, 50},    {22, 22, 99},    {23, 23, 45},    {24, 27, 0},     {28, 28, 25},
    {29, 29, 0},     {30, 30, 1},     {31, 31, 4},     {32, 33, 255},   {130, 147, 0},   {148, 148, 50},
    {149, 149, 0},   {150, 150, 50},  {151, 152, 0},   {153, 153, 50},  {154, 155, 0},   {156, 156, 99},
    {157, 157, 50},  {158, 158, 99},  {159, 159, 0},   {160, 160, 255}, {161, 162, 0},   {168, 176, 0},
    {177, 177, 99},  {178, 191, 0},
};

constexpr int kZoneCount = 4;

// The sampler's character code: code n is the nth character here (digits 0-9, space 10, "A"-"Z"
// 11-36, "#" 37, "+" 38, "-" 39, "." 40). The writer and the reader both take their codes from it.
constexpr std::string_view kSamplerCharacters = "0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ#+-.";
// Pins the table's length: codes run from 0 to 40, and decodeSamplerChar answers '?' from 41 on.
// Inserting a character anywhere but at the end would shift the codes after it and change how
// names in existing files read.
static_assert(kSamplerCharacters.size() == 41);
constexpr std::uint8_t kSpaceCode = 10;  // also the code of every byte without one of its own
static_assert(kSamplerCharacters[kSpaceCode] == ' ');

// Writes every run of a defaults table into transport bytes (parameter i at 2i and 2i + 1).
template <std::size_t N>
void applyDefaults(const ByteDefault (&table)[N], std::span<std::uint8_t> transport) {
    for (const ByteDefault& run : table) {
        // The run {23, 23, 99} has the value 0x63, so transport[46] becomes 3 and transport[47]
        // becomes 6.
        const NibblePair pair = splitNibbles(run.value);
        // The indexing is unchecked: the span must reach 2 * last + 1. The zone table ends at
        // parameter 23, thus at byte 47, the last of a zone's 48.
        for (std::size_t parameter = run.first; parameter <= run.last; ++parameter) {
            transport[2 * parameter] = pair.low;
            transport[2 * parameter + 1] = pair.high;
        }
    }
}

std::span<std::uint8_t> requireRoom(std::span<std::uint8_t> at, std::size_t size, const char* what) {
    if (at.size() < size) throw std::out_of_range(std::string(what) + ": not enough room in the image");
    // Handing back just the first size bytes keeps a writer inside the room that was checked,
    // however long the rest of the image is.
    return at.first(size);
}

// Copies four bytes without a check of its own; callers pass a span cut from one that requireRoom
// has measured.
void putBigEndian32(std::span<std::uint8_t> at, std::uint32_t value) {
    const auto bytes = u32be(value);
    std::copy(bytes.begin(), bytes.end(), at.begin());
}

// The combining diacritical marks: drawn over the letter before them, never a letter themselves.
constexpr char32_t kFirstCombiningMark = 0x0300;
constexpr char32_t kLastCombiningMark = 0x036F;

}  // namespace

NibblePair splitNibbles(std::int64_t value) {
    // Masking makes wider and negative values wrap instead of failing: 256 becomes 0 and -1
    // becomes 255, the nibbles 15 and 15.
    const auto byte = static_cast<std::uint8_t>(value & 0xFF);
    return {static_cast<std::uint8_t>(byte & 0x0F), static_cast<std::uint8_t>(byte >> 4)};
}

NibblePair encodeSamplerChar(char c) {
    // The position in the table is the code: "Z" is 36, or 0x24, so low 4 and high 2. The table
    // has capitals only, so a lower-case letter becomes a blank unless the caller has upper-cased
    // it.
    const std::size_t code = kSamplerCharacters.find(c);
    return splitNibbles(code == std::string_view::npos ? kSpaceCode : static_cast<std::int64_t>(code));
}

char decodeSamplerChar(std::uint8_t code) { return code < kSamplerCharacters.size() ? kSamplerCharacters[code] : '?'; }

void encodeSamplerName(std::string_view text, SamplerName destination) {
    // Fills all 12 slots whatever the length of the text, so no characters of an earlier name
    // remain. It counts bytes, not characters: text beyond ASCII should go through samplerLetters
    // first, or one character takes several slots.
    for (std::size_t i = 0; i < kSamplerNameLength; ++i) {
        const NibblePair pair = encodeSamplerChar(i < text.size() ? text[i] : ' ');
        destination[2 * i] = pair.low;
        destination[2 * i + 1] = pair.high;
    }
}

std::string samplerLetters(std::string_view utf8) {
    std::string letters;
    for (std::size_t at = 0; at < utf8.size();) {
        const std::optional<DecodedCharacter> decoded = decodeUtf8(utf8.substr(at));
        if (!decoded) {
            letters += ' ';
            // Steps over one byte only, so that a valid character right after a broken byte is
            // still decoded.
            ++at;
            continue;
        }
        at += decoded->length;
        if (decoded->codePoint < 0x80) {
            letters += static_cast<char>(decoded->codePoint);
        } else if (decoded->codePoint < kFirstCombiningMark || decoded->codePoint > kLastCombiningMark) {
            letters += ' ';
        }
    }
    return letters;
}

std::string sampleNameFromPath(std::string_view path) {
    const std::size_t separator = lastSeparator(path);
    // The folders go first, so a dot in a folder's name cannot be taken for the start of the
    // extension.
    if (separator != std::string_view::npos) path.remove_prefix(separator + 1);
    std::string name = asciiUpper(samplerLetters(path));
    // Cut before the last "."; a name without one is the sample name whole.
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
    // Cuts and pads in one step: "kick.01.wav" has become "KICK.01" by now and gets five blanks.
    name.resize(kSamplerNameLength, ' ');
    return name;
}

VelocityZone velocityZone(KeygroupBlock& block, int zoneNumber) {
    if (zoneNumber < 1 || zoneNumber > kZoneCount) throw std::out_of_range("velocity zones are numbered 1 to 4");
    // Zone 2 starts at parameter 34 + 24 = 58, thus at transport byte 116. Zone 4 ends before
    // parameter 130, well inside the block's 192.
    return VelocityZone(block.transport.data() + 2 * zoneParameter(zoneNumber, 0), 2 * kZoneParameterCount);
}

void applyProgramDefaults(ProgramBlock& block) { applyDefaults(kProgramDefaults, block.transport); }

void applyZoneDefaults(VelocityZone zone) { applyDefaults(kZoneDefaults, zone); }

void applyKeygroupDefaults(KeygroupBlock& block) { applyDefaults(kKeygroupDefaults, block.transport); }

KeygroupBlock prepareKeygroupBlock(std::string_view sampleName) {
    KeygroupBlock block{};
    // The zone table and the keygroup table cover separate bytes, so neither call undoes the
    // other. A table entry that reached into the other's range would make their order matter.
    for (int zone = 1; zone <= kZoneCount; ++zone) applyZoneDefaults(velocityZone(block, zone));
    applyKeygroupDefaults(block);
    encodeSamplerName(sampleName, nameSlots(block, zoneParameter(1, 0)));
    // A zero in a name slot is the code of the digit 0, not of a blank, so these names cannot be
    // left as the zeroed block has them.
    for (int zone = 2; zone <= kZoneCount; ++zone) encodeSamplerName("", nameSlots(block, zoneParameter(zone, 0)));
    return block;
}

std::size_t programFileSize(std::size_t keygroupCount) {
    // Two keygroups give 408 + 2 * 397 = 1202 bytes. The 408 already counts one closing F7, which
    // moves to the end as keygroups are added.
    return file_layout::kFirstKeygroupOffset + file_layout::kKeygroupStride * keygroupCount;
}

void writeFileHeader(std::span<std::uint8_t> at, std::size_t keygroupCount) {
    using namespace file_layout;
    const auto header = requireRoom(at, kHeaderSize, "file header");
    std::copy(kMagic.begin(), kMagic.end(), header.begin() + kMagicOffset);
    std::copy(kVersion.begin(), kVersion.end(), header.begin() + kVersionOffset);
    putBigEndian32(header.subspan(kCountOffset, kLengthSize), static_cast<std::uint32_t>(keygroupCount));
    // The program message's length is the last field of the header, so the message itself follows
    // at once at byte 16. Keygroup messages get theirs from the seam before them.
    putBigEndian32(header.subspan(kProgramLengthOffset, kLengthSize), kProgramMessageLength);
}

void writeProgramHead(std::span<std::uint8_t> at) {
    const auto& head = file_layout::kProgramHead;
    std::copy(head.begin(), head.end(), requireRoom(at, head.size(), "program head").begin());
}

void writeKeygroupSeam(std::span<std::uint8_t> at) {
    const auto seam = requireRoom(at, file_layout::kSeamSize, "keygroup seam");
    // Closes the message before and opens the next: for the first keygroup, F7 lands at 407 and
    // the length at 408 to 411.
    seam[0] = file_layout::kMessageEnd;
    putBigEndian32(seam.subspan(1), file_layout::kKeygroupMessageLength);
}

void writeKeygroupHead(std::span<std::uint8_t> at, std::size_t keygroupIndex) {
    const auto& head = file_layout::kKeygroupHead;
    // The index is stored as a plain byte, not as nibbles, and 127 is the highest it may be;
    // checking first means nothing is written for a bad one.
    if (keygroupIndex >= kMaxKeygroups) throw std::out_of_range("keygroup index above 127");
    const auto bytes = requireRoom(at, head.size() + 1, "keygroup head");
    std::copy(head.begin(), head.end(), bytes.begin());
    bytes[head.size()] = static_cast<std::uint8_t>(keygroupIndex);
}

ProgramFile assembleProgramFile(const ProgramBlock& program, std::span<const KeygroupBlock> keygroups) {
    using namespace file_layout;
    // Checked before the image is allocated, so too many keygroups fail without any work done.
    if (keygroups.size() > kMaxKeygroups) throw std::length_error("a program file holds at most 128 keygroups");
    ProgramFile image(programFileSize(keygroups.size()), 0);
    const std::span<std::uint8_t> all(image);

    writeFileHeader(all, keygroups.size());
    writeProgramHead(all.subspan(kProgramHeadOffset));
    std::copy(program.transport.begin(), program.transport.end(), image.begin() + kProgramBlockOffset);

    // p is where the F7 of the latest message belongs, not where the next message starts. With k =
    // 0 the seam takes 407 to 411, the head and index 412 to 419, the block 420 to 803, and p
    // moves to 804.
    std::size_t p = kProgramEndOffset;
    for (std::size_t k = 0; k < keygroups.size(); ++k) {
        writeKeygroupSeam(all.subspan(p));
        writeKeygroupHead(all.subspan(p + kSeamSize), k);
        const auto& block = keygroups[k].transport;
        std::copy(block.begin(), block.end(), image.begin() + static_cast<std::ptrdiff_t>(p + kSeamSize + kKeygroupHead.size() + 1));
        p += kKeygroupStride;
    }
    // The last message has no seam after it, so its F7 is written here, on the final byte of the
    // image. Without keygroups p is still 407, and this closes the program message.
    image[p] = kMessageEnd;
    return image;
}

void writeProgramFile(const std::filesystem::path& path, std::span<const std::uint8_t> image, const WriteOptions& options) {
    writeFileAtomically(path, image, options);
}

}  // namespace tembrola
