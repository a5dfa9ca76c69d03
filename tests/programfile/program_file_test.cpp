/*
 * Checks a program file from its smallest unit outward: nibble pairs and character codes, names,
 * the assembled image, the default blocks and at last the write to disk. A block keeps parameter p
 * in transport bytes 2p and 2p + 1, low nibble first, and assembling frames those bytes into
 * messages behind a 16-byte header. That puts program parameter p at file offset 23 + 2p and
 * parameter p of keygroup k at 420 + 397k + 2p, from which the offsets in the cases follow.
 * Expected bytes are hex text compared by expectRuns, or whole tables compared by expectBlock.
 */
#include "programfile/program_file.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <vector>

#include "files/path_text.h"
#include "tests/files/file_test_support.h"
#include "tests/programfile/hex_bytes.h"
#include "tests/support/temp_dir.h"

namespace tembrola {
namespace {

using testing::ByteRun;
using testing::listFolder;
using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;
using testing::expectErrorNames;
using testing::failingWrite;
using testing::pattern;
using testing::bytesAt;
using testing::hexBytes;

// An image that ends too early fails as a mismatch and is not read past its end, because bytesAt
// returns fewer bytes than asked for.
void expectRuns(std::span<const std::uint8_t> image, std::span<const ByteRun> runs) {
    for (const ByteRun& run : runs) {
        const std::vector<std::uint8_t> expected = hexBytes(run.hex);
        EXPECT_EQ(bytesAt(image, run.offset, expected.size()), expected) << "at file offset " << run.offset;
    }
}

// The block must be zeroed before the defaults go in: they write some of the 192 parameters and
// leave the others as they find them.
ProgramBlock defaultProgram() {
    ProgramBlock block{};
    applyProgramDefaults(block);
    return block;
}

// ---- The nibble and character encodings ----

TEST(SplitNibbles, KeepsTheLowEightBitsLowNibbleFirst) {
    struct Case {
        std::int64_t value;
        std::uint8_t low, high;
    };
    // 300 is 0x12C, of which 0x2C is kept, so low is 0x0C and high is 0x02. By the same cut 256
    // becomes 0 and -1 becomes 0xFF.
    constexpr Case kCases[] = {{0xA7, 0x07, 0x0A}, {300, 0x0C, 0x02}, {0, 0, 0}, {255, 0x0F, 0x0F}, {256, 0, 0}, {-1, 0x0F, 0x0F}};
    for (const Case& c : kCases) {
        const NibblePair pair = splitNibbles(c.value);
        EXPECT_EQ(pair.low, c.low) << c.value;
        EXPECT_EQ(pair.high, c.high) << c.value;
    }
}

TEST(EncodeSamplerChar, GivesTheFormatsCodes) {
    struct Case {
        char c;
        std::string_view pair;
    };
    // A pair is the code split low nibble first: "Z" has code 36, which is 0x24 and so reads "04
    // 02". The bytes from 0x80 up are there because char may be signed, where they arrive as
    // negative values.
    constexpr Case kCases[] = {
        {'0', "00 00"}, {'9', "09 00"}, {' ', "0A 00"}, {'A', "0B 00"}, {'Z', "04 02"}, {'#', "05 02"},
        {'+', "06 02"}, {'-', "07 02"}, {'.', "08 02"}, {'a', "0A 00"}, {'_', "0A 00"}, {'/', "0A 00"},
        {'\0', "0A 00"}, {'K', "05 01"}, {'\xC3', "0A 00"}, {'\xFF', "0A 00"}, {'\x7F', "0A 00"},
    };
    for (const Case& c : kCases) {
        const NibblePair pair = encodeSamplerChar(c.c);
        EXPECT_EQ((std::vector<std::uint8_t>{pair.low, pair.high}), hexBytes(c.pair)) << "byte " << int(static_cast<unsigned char>(c.c));
    }
}

TEST(EncodeSamplerChar, EveryByteWithoutACodeOfItsOwnIsASpace) {
    // Letters are their ASCII value minus 54; the rest of the table is 0-9, 37-40.
    const std::string_view coded = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ#+-.";
    // The counter is an int so that it can reach 256 and end the loop; an eight-bit counter would
    // wrap to 0.
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        const NibblePair pair = encodeSamplerChar(c);
        // The shift binds tighter than the or, so this puts the two nibbles back together: 4 and 2
        // give 4 + 32 = 36.
        const int code = pair.low | pair.high << 4;
        if (coded.find(c) == std::string_view::npos) {
            EXPECT_EQ(code, 10) << "byte " << byte;
        } else if (c >= 'A' && c <= 'Z') {
            EXPECT_EQ(code, byte - 54) << "byte " << byte;
        } else {
            // Digits and signs are merely told apart from the blank here; the exact codes of 0, 9
            // and the four signs are in the table of the test before.
            EXPECT_NE(code, 10) << "byte " << byte;
        }
    }
}

TEST(EncodeSamplerName, WritesTwelveCodesFilledWithSpaces) {
    struct Case {
        std::string_view text;
        std::array<int, 12> codes;
    };
    // Letters are their ASCII value minus 54, so "K" is 75 - 54 = 21. The underscore and the small
    // "b" in the last case have no code and come out as blanks, 10, like the filling behind them.
    const Case kCases[] = {
        {"KICK", {21, 19, 13, 21, 10, 10, 10, 10, 10, 10, 10, 10}},
        {"ABCDEFGHIJKLMNO", {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22}},  // 15 characters: first 12
        {"", {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10}},
        {"HH-1.2#+ b_", {18, 18, 39, 1, 40, 2, 37, 38, 10, 10, 10, 10}},
    };
    for (const Case& c : kCases) {
        ProgramBlock block{};
        // With both nibbles at 0x0F every parameter reads 0xFF beforehand. The name takes
        // parameters 3 to 14, so a write one place too far on either side shows up at 2 or 15.
        block.transport.fill(0x0F);
        encodeSamplerName(c.text, nameSlots(block, program_byte::programName));
        for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(parameterAt(block, 3 + i), c.codes[i]) << c.text << " character " << i;
        EXPECT_EQ(parameterAt(block, 2), 0xFF) << "byte before the name untouched";
        EXPECT_EQ(parameterAt(block, 15), 0xFF) << "byte after the name untouched";
    }
}

TEST(NameSlots, RefusesANameThatWouldRunPastTheBlock) {
    ProgramBlock block{};
    // A name needs 12 parameters: from 180 it ends at 191, the last of the block, and from 181 it
    // would need 192.
    EXPECT_NO_THROW(nameSlots(block, 180));
    EXPECT_THROW(nameSlots(block, 181), std::out_of_range);
}

TEST(SampleNameFromPath, TakesTheFileNameUpperCasedWithoutItsExtension) {
    struct Case {
        std::string_view path;
        std::string_view name;
    };
    // The result is padded or cut to 12 characters but is not yet in sampler codes: the underscore
    // is still there, although encodeSamplerChar later turns it into a blank. In the case of
    // invalid UTF-8, nine bad bytes give nine blanks, then "K", then two blanks of padding.
    const Case kCases[] = {
        {"/home/me/Samples/Kick01.wav", "KICK01      "},
        {"bassline_deep.wav", "BASSLINE_DEE"},
        {"a.b.wav", "A.B         "},
        {".wav", "            "},
        {"Kick", "KICK        "},  // no "." at all: the whole name
        {"/x/Snare_Brush_Long", "SNARE_BRUSH_"},
        {"sounds.v2/kick", "KICK        "},  // a "." in a folder name does not count
        {"sounds.v2/kick.wav", "KICK        "},
        {"/x/", "            "},
        {"", "            "},
        {"caf\xC3\xA9.wav", "CAF         "},  // only a-z are upper-cased; "é" is one character, without a code
        {"ca\xCC\x81" "fe\xCC\x81.wav", "CAFE        "},  // a decomposed accent adds nothing
        {"\xE9t\xE9.wav", " T          "},  // bytes that are not UTF-8 (Latin-1 "été"): a blank each
        {"\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80k.wav", "         K  "},  // overlong, surrogate, past U+10FFFF: a blank a byte
#ifdef _WIN32
        {"C:\\Samples\\Kick01.wav", "KICK01      "},
        {"C:\\Samples/Snare.wav", "SNARE       "},
#else
        {"C:\\Samples\\Kick01.wav", "C:\\SAMPLES\\K"},  // "\" is an ordinary character here
#endif
    };
    for (const Case& c : kCases) EXPECT_EQ(sampleNameFromPath(c.path), c.name) << c.path;
}

// ---- The file image ----

TEST(ProgramFileSize, IsTheHeaderAndProgramMessagePlusOneMessagePerKeygroup) {
    // 408 is the header of 16, the program head of 7, 384 transport bytes and the closing F7. Each
    // keygroup adds 397: a length of 4, a head of 8, 384 transport bytes and F7. For 61 keygroups
    // that is 408 + 24217 = 24625.
    constexpr std::array<std::pair<std::size_t, std::size_t>, 5> kSizes{{{0, 408}, {1, 805}, {2, 1202}, {61, 24625}, {99, 39711}}};
    for (const auto& [keygroups, size] : kSizes) EXPECT_EQ(programFileSize(keygroups), size) << keygroups;
}

// The runs hold views of their hex text, not copies, so the text must outlive the case; string
// literals do.
struct ImageCase {
    std::size_t keygroups;
    std::size_t size;
    std::vector<ByteRun> runs;
};

TEST(AssembleProgramFile, PlacesHeaderMessagesSeamsAndIndexBytes) {
    // Count and lengths are big-endian: 0x0188 is 392, the 7 + 384 + 1 bytes of the program
    // message, and 0x0189 is 393, as a keygroup's head is one byte longer. The index byte sits 11
    // bytes into a keygroup's stretch and counts from 0, so the last of 61 keygroups carries 0x3C
    // and the last of 128 carries 0x7F.
    const std::vector<ImageCase> kCases = {
        {0, 408, {{0, "50 53 59 53 53 53 33 30 00 00 00 00 00 00 01 88 F0 47 00 07 48 7E 00"}, {407, "F7"}}},
        {1, 805, {{0, "50 53 59 53"}, {4, "53 53 33 30"}, {8, "00 00 00 01"}, {12, "00 00 01 88"},
                  {16, "F0 47 00 07 48 7E 00"}, {407, "F7"}, {408, "00 00 01 89"},
                  {412, "F0 47 00 09 48 7E 00 00"}, {804, "F7"}}},
        {2, 1202, {{8, "00 00 00 02"}, {804, "F7"}, {805, "00 00 01 89"}, {809, "F0 47 00 09 48 7E 00"}, {816, "01"}, {1201, "F7"}}},
        {61, 24625, {{8, "00 00 00 3D"}, {408 + 397 * 60, "00 00 01 89 F0 47 00 09 48 7E 00 3C"}, {24624, "F7"}}},
        {128, 51224, {{8, "00 00 00 80"}, {408 + 397 * 127 + 11, "7F"}, {51223, "F7"}}},
    };
    for (const ImageCase& c : kCases) {
        // The failure messages of expectRuns give just a file offset; the trace adds which
        // keygroup count it belongs to.
        SCOPED_TRACE(c.keygroups);
        const std::vector<KeygroupBlock> keygroups(c.keygroups);
        const std::vector<std::uint8_t> image = assembleProgramFile(ProgramBlock{}, keygroups);
        ASSERT_EQ(image.size(), c.size);
        expectRuns(image, c.runs);
    }
}

TEST(AssembleProgramFile, CopiesEachBlockToItsOffset) {
    ProgramBlock program{};
    setParameter(program, 0, 0xA7);    // file 23-24
    setParameter(program, 191, 0x5C);  // file 405-406
    std::vector<KeygroupBlock> keygroups(3);
    // Each keygroup gets values of its own at its first and last parameter, so blocks that are
    // swapped, repeated or shifted cannot pass. Keygroup 2 stores 0x12, expected as "02 01" at 420
    // + 2 * 397 = 1214.
    for (std::size_t k = 0; k < keygroups.size(); ++k) {
        setParameter(keygroups[k], 0, 0x10 + k);    // file 420 + 397k
        setParameter(keygroups[k], 191, 0xE0 + k);  // file 802 + 397k
    }
    const std::vector<std::uint8_t> image = assembleProgramFile(program, keygroups);
    // The runs at the end of a block include the F7 behind it, which pins the last parameter
    // directly against the message's closing byte.
    const ByteRun kRuns[] = {
        {23, "07 0A"}, {405, "0C 05 F7"},
        {420, "00 01"}, {802, "00 0E F7"},
        {817, "01 01"}, {1199, "01 0E F7"},
        {1214, "02 01"}, {1596, "02 0E F7"},
    };
    expectRuns(image, kRuns);
}

TEST(AssembleProgramFile, RefusesMoreKeygroupsThanTheIndexByteHolds) {
    // One more than the 128 that still assemble in the test above: the last index would be 128,
    // past the 127 that the index byte takes.
    const std::vector<KeygroupBlock> keygroups(129);
    EXPECT_THROW(assembleProgramFile(ProgramBlock{}, keygroups), std::length_error);
}

TEST(ImagePieces, WriteTheirBytesAtTheFrontOfTheSpanAndNothingElse) {
    struct Case {
        const char* name;
        void (*write)(std::span<std::uint8_t>);
        std::string_view bytes;
    };
    // Two of the writers need a second argument, so each is wrapped in a lambda of one signature.
    // The lambdas capture nothing, which is what lets them convert to the plain function pointer
    // in Case. The seam begins with the F7 that closes the message before it.
    const Case kCases[] = {
        {"header", [](std::span<std::uint8_t> at) { writeFileHeader(at, 61); }, "50 53 59 53 53 53 33 30 00 00 00 3D 00 00 01 88"},
        {"program head", [](std::span<std::uint8_t> at) { writeProgramHead(at); }, "F0 47 00 07 48 7E 00"},
        {"seam", [](std::span<std::uint8_t> at) { writeKeygroupSeam(at); }, "F7 00 00 01 89"},
        {"keygroup head", [](std::span<std::uint8_t> at) { writeKeygroupHead(at, 5); }, "F0 47 00 09 48 7E 00 05"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> expected = hexBytes(c.bytes);
        // The extra byte is a guard: the writer has room for it but must leave it at 0xAA.
        std::vector<std::uint8_t> buffer(expected.size() + 1, 0xAA);
        c.write(buffer);
        EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin(), buffer.end() - 1), expected);
        EXPECT_EQ(buffer.back(), 0xAA);
        // One byte less than the piece needs must be refused with an exception, not written in
        // part past the end.
        std::vector<std::uint8_t> tooShort(expected.size() - 1);
        EXPECT_THROW(c.write(tooShort), std::out_of_range);
    }
    // Eight bytes are exactly what a keygroup head takes, so the exception below can come from the
    // index 128 alone and not from a short span.
    std::array<std::uint8_t, 8> head{};
    EXPECT_THROW(writeKeygroupHead(head, 128), std::out_of_range);
}

// ---- The default blocks ----

// The whole default program block, bytes 0-191.
constexpr std::array<std::uint8_t, 192> kDefaultProgram = {
    /*   0 */ 1, 0,  0,  0,  0,   0, 0,   0,  0,  0,  0,  0,  0,  0,  0,  126,
    /*  16 */ 0, 31, 1,  24, 127, 0, 255, 99, 0,  80, 20, 0,  0,  0,  99, 0,
    /*  32 */ 0, 50, 0,  0,  30,  0, 0,   2,  0,  0,  1,  0,  0,  0,  0,  0,
    /*  48 */ 0, 0,  0,  0,  0,   0, 0,   0,  0,  0,  0,  0,  0,  0,  10, 10,
    /*  64 */ 10, 0, 0,  0,  0,   0, 50,  0,  0,  2,  0,  0,  8,  6,  12, 6,
    /*  80 */ 3, 6,  6,  6,  5,   8, 10,  10, 5,  0,  0,  0,  0,  0,  0,  0,
    /*  96 */ 0, 0,  0,  5,  8,   10, 0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
    /* 112 */ 0, 0,  25, 0,  0,   0, 0,   0,  0,  0,  0,  0,  0,  0,  0,  0,
    /* 128 */ 0, 0,  0,  0,  0,   0, 0,   0,  0,  0,  0,  0,  0,  0,  0,  0,
    /* 144 */ 0, 0,  0,  0,  0,   0, 0,   0,  0,  0,  0,  0,  0,  0,  0,  0,
    /* 160 */ 0, 0,  0,  0,  0,   0, 0,   0,  0,  0,  0,  0,  0,  0,  0,  0,
    /* 176 */ 0, 0,  0,  0,  0,   0, 0,   0,  0,  0,  0,  0,  0,  0,  0,  0,
};

// The whole keygroup block that prepareKeygroupBlock("KICK") gives, bytes 0-191.
constexpr std::array<std::uint8_t, 192> kKickKeygroup = {
    /*   0 */ 2,   0,   0,  24, 127, 0,  0,  99, 0,  0,   0,   0,   0,  50,  99,  45,
    /*  16 */ 0,   0,   0,  0,  0,   50, 99, 45, 0,  0,   0,   0,   25, 0,   1,   4,
    /*  32 */ 255, 255, 21, 19, 13,  21, 10, 10, 10, 10,  10,  10,  10, 10,  0,   127,
    /*  48 */ 0,   0,   0,  0,  0,   1,  255, 255, 0, 0,  10,  10,  10, 10,  10,  10,
    /*  64 */ 10,  10,  10, 10, 10,  10, 0,  127, 0,  0,   0,   0,   0,  1,   255, 255,
    /*  80 */ 0,   0,   10, 10, 10,  10, 10, 10, 10, 10,  10,  10,  10, 10,  0,   127,
    /*  96 */ 0,   0,   0,  0,  0,   1,  255, 255, 0, 0,  10,  10,  10, 10,  10,  10,
    /* 112 */ 10,  10,  10, 10, 10,  10, 0,  127, 0,  0,   0,   0,   0,  1,   255, 255,
    /* 128 */ 0,   0,   0,  0,  0,   0,  0,  0,  0,  0,   0,   0,   0,  0,   0,   0,
    /* 144 */ 0,   0,   0,  0,  50,  0,  50, 0,  0,  50,  0,   0,   99, 50,  99,  0,
    /* 160 */ 255, 0,   0,  0,  0,   0,  0,  0,  0,  0,   0,   0,   0,  0,   0,   0,
    /* 176 */ 0,   99,  0,  0,  0,   0,  0,  0,  0,  0,   0,   0,   0,  0,   0,   0,
};

// The tag is a template parameter so that program and keygroup blocks share one check. Comparing
// the raw nibbles, not parameterAt, also catches a swapped pair: 126 is 0x7E and must be stored as
// 0x0E, then 0x07.
template <class Tag>
void expectBlock(const ParameterBlock<Tag>& block, const std::array<std::uint8_t, 192>& expected) {
    for (std::size_t i = 0; i < 192; ++i) {
        EXPECT_EQ(block.transport[2 * i], expected[i] & 0x0F) << "byte " << i << " low nibble";
        EXPECT_EQ(block.transport[2 * i + 1], expected[i] >> 4) << "byte " << i << " high nibble";
    }
}

// Bytes 3 to 14, the program name, are expected as 0 and not as the blank code 10, because the
// defaults leave the name alone.
TEST(ApplyProgramDefaults, OnZerosGivesTheDefaultBlock) { expectBlock(defaultProgram(), kDefaultProgram); }

// The name goes to bytes 34 to 45 as 21, 19, 13, 21 and eight blanks. The names of the other three
// zones, 24 bytes apart, are blanks too and not zeros.
TEST(PrepareKeygroupBlock, GivesTheDefaultBlockWithTheSampleInZoneOne) { expectBlock(prepareKeygroupBlock("KICK"), kKickKeygroup); }

TEST(DefaultBlocks, SitAtTheirFileOffsets) {
    const std::vector<KeygroupBlock> keygroups{prepareKeygroupBlock("KICK")};
    const std::vector<std::uint8_t> image = assembleProgramFile(defaultProgram(), keygroups);
    // Each offset is a table entry carried into the file: program byte 114 is 25, or 0x19, and
    // stands at 23 + 228 = 251 as "09 01"; keygroup byte 177 is 99, or 0x63, and stands at 420 +
    // 354 = 774 as "03 06".
    const ByteRun kRuns[] = {
        // Program block.
        {23, "01 00"}, {53, "0E 07"}, {67, "0F 0F"}, {107, "01 00"}, {251, "09 01"},
        // First keygroup.
        {420, "02 00"}, {426, "08 01 0F 07"}, {434, "03 06"}, {444, "00 00 02 03 03 06 0D 02"},
        {488, "05 01 03 01 0D 00 05 01"}, {496, "0A 00 0A 00 0A 00 0A 00 0A 00 0A 00 0A 00 0A 00"},
        {512, "00 00 0F 07"}, {526, "01 00"}, {528, "0F 0F 0F 0F"}, {740, "0F 0F"},
        {746, "00 00 00 00 00 00 00 00 00 00"}, {774, "03 06"}, {804, "F7"},
    };
    expectRuns(image, kRuns);
    // Offsets 253 to 406 are program parameters 115 to 191, the tail for which the default table
    // holds nothing but zeros.
    for (std::size_t offset = 253; offset <= 406; ++offset) EXPECT_EQ(image[offset], 0) << "file offset " << offset;
}

// Fills every transport byte with a pattern no default writes (not a nibble), applies the
// defaults, and returns which parameter bytes changed.
template <class Block, class Apply>
std::vector<bool> changedBy(Apply apply) {
    Block block{};
    block.transport.fill(0xEE);
    apply(block);
    std::vector<bool> changed(192);
    // One changed nibble is enough to count the parameter as written. A default of 0 counts too,
    // since it replaces 0xEE.
    for (std::size_t i = 0; i < 192; ++i) changed[i] = block.transport[2 * i] != 0xEE || block.transport[2 * i + 1] != 0xEE;
    return changed;
}

// Both ends belong to the range, and last must stay below 192 because rangesToMask does not check
// it.
struct ParameterRange {
    std::size_t first, last;
};

std::vector<bool> rangesToMask(std::initializer_list<ParameterRange> ranges) {
    std::vector<bool> mask(192);
    for (const ParameterRange& range : ranges) {
        for (std::size_t i = range.first; i <= range.last; ++i) mask[i] = true;
    }
    return mask;
}

TEST(DefaultOperations, WriteOnlyTheirOwnBytes) {
    // The gaps matter as much as the ranges: 3 to 14 is the program name, and 44 to 55, 103 to 109
    // and 115 to 191 must also keep what they held.
    EXPECT_EQ(changedBy<ProgramBlock>([](ProgramBlock& b) { applyProgramDefaults(b); }),
              rangesToMask({{0, 2}, {15, 43}, {56, 102}, {110, 114}}));
    // The gap from 34 to 129 is the four velocity zones, which have their own defaults; 163 to 167
    // are left alone as well.
    EXPECT_EQ(changedBy<KeygroupBlock>([](KeygroupBlock& b) { applyKeygroupDefaults(b); }),
              rangesToMask({{0, 33}, {130, 162}, {168, 191}}));
    // Each zone: zone bytes 12-23, i.e. keygroup bytes 46-57, 70-81, 94-105, 118-129.
    const std::initializer_list<ParameterRange> kZoneBytes[] = {{{46, 57}}, {{70, 81}}, {{94, 105}}, {{118, 129}}};
    // Zones count from 1, and zone n starts at keygroup parameter 34 + 24(n - 1). Its first 12
    // bytes are the sample name, which the zone defaults must not touch.
    for (int zone = 1; zone <= 4; ++zone) {
        EXPECT_EQ(changedBy<KeygroupBlock>([zone](KeygroupBlock& b) { applyZoneDefaults(velocityZone(b, zone)); }),
                  rangesToMask(kZoneBytes[zone - 1]))
            << "zone " << zone;
    }
}

TEST(DefaultOperations, KeepNamesAndSetTheirBytesBack) {
    ProgramBlock program{};
    encodeSamplerName("MY KIT", nameSlots(program, program_byte::programName));
    // Parameter 120 lies outside the default ranges and must keep its 77. The keygroup count lies
    // inside them and falls back from 61 to 1, so a real count has to be set after the defaults
    // are applied.
    setParameter(program, 120, 77);
    setParameter(program, program_byte::keygroupCount, 61);
    applyProgramDefaults(program);
    EXPECT_EQ(parameterAt(program, 3), 23);  // "M"
    EXPECT_EQ(parameterAt(program, 5), 10);  // space
    EXPECT_EQ(parameterAt(program, 120), 77);
    EXPECT_EQ(parameterAt(program, program_byte::keygroupCount), 1);

    KeygroupBlock keygroup = prepareKeygroupBlock("SNARE");
    // The value 3 differs from the default of 1 at this place, so keygroup defaults that reached
    // into zone 2 would be noticed. Parameter 165 does the same for the gap from 163 to 167.
    setParameter(keygroup, zoneParameter(2, kZoneByte19), 3);
    setParameter(keygroup, 165, 9);
    const KeygroupBlock before = keygroup;
    applyKeygroupDefaults(keygroup);
    for (std::size_t i = 34; i <= 129; ++i) EXPECT_EQ(parameterAt(keygroup, i), parameterAt(before, i)) << "byte " << i;
    EXPECT_EQ(parameterAt(keygroup, 165), 9);

    // Now the zone's own defaults run: byte 19 of zone 1 is parameter 34 + 19 = 53 and goes back
    // to 1, while the name in front of it stays.
    setParameter(keygroup, zoneParameter(1, kZoneByte19), 3);
    applyZoneDefaults(velocityZone(keygroup, 1));
    EXPECT_EQ(parameterAt(keygroup, 53), 1);
    EXPECT_EQ(parameterAt(keygroup, 34), 29);  // "S"
}

TEST(VelocityZone, StartsAtItsTransportOffset) {
    KeygroupBlock block{};
    // These count transport bytes, two to a parameter: zone 1 at parameter 34 gives 68, and each
    // further zone adds 2 * 24 = 48.
    constexpr std::size_t kOffsets[] = {68, 116, 164, 212};
    for (int zone = 1; zone <= 4; ++zone) EXPECT_EQ(velocityZone(block, zone).data() - block.transport.data(), kOffsets[zone - 1]);
    EXPECT_THROW(velocityZone(block, 0), std::out_of_range);
    EXPECT_THROW(velocityZone(block, 5), std::out_of_range);
}

TEST(ParameterAccess, StoresTheLowEightBitsAndRefusesNumbersPastTheBlock) {
    KeygroupBlock block{};
    // 300 - 256 = 44 is what remains of the value. An excess value is cut, whereas a parameter
    // number past 191 is refused.
    setParameter(block, keygroup_byte::filterCutoff, 300);
    EXPECT_EQ(parameterAt(block, keygroup_byte::filterCutoff), 44);
    EXPECT_THROW(setParameter(block, 192, 1), std::out_of_range);
    EXPECT_THROW(parameterAt(block, 192), std::out_of_range);
}

TEST(WriteProgramFile, WritesTheImageThroughTheAtomicPath) {
    TempDir dir;
    // The file already there is far longer than the 805 bytes that replace it, so a write over it
    // in place would leave a tail and fail the comparison.
    writeBytes(dir / "Drums.s3p", pattern(24625, 1));
    const std::vector<KeygroupBlock> keygroups(1);
    const auto image = assembleProgramFile(ProgramBlock{}, keygroups);
    writeProgramFile(dir / "Drums.s3p", image);
    EXPECT_EQ(readBytes(dir / "Drums.s3p"), image);
    // The target must be the sole entry afterwards, so no temporary file has stayed beside it.
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"Drums.s3p"});

    // The folder "nowhere" is not created, so the write has to fail. The error must name the path
    // that was asked for, and the good file from before must come through unchanged.
    const auto nowhere = dir / "nowhere" / "Drums.s3p";
    const auto write = [](const std::filesystem::path& path, std::span<const std::uint8_t> bytes) { writeProgramFile(path, bytes); };
    expectErrorNames(failingWrite(nowhere, image, write), nowhere);
    EXPECT_EQ(readBytes(dir / "Drums.s3p"), image);
}

}  // namespace
}  // namespace tembrola
