#include "programfile/program_builder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "tests/programfile/hex_bytes.h"

namespace tembrola {
namespace {

using testing::ByteRun;
using testing::bytesAt;
using testing::hexBytes;

// "PIANO" with a keygroup of KICK on keys 36-48, one of SNARE on the default keys, and the
// portamento switched on by the job: the bytes as the format numbers them (parameter p of the
// program block at 23 + 2p, of keygroup k at 420 + 397k + 2p, each as low and high nibble).
TEST(ProgramBuilder, LaysTheBlocksInTheFormatsOrder) {
    ProgramBuilder builder("Piano");  // the sampler's code has no lower case: "i", "a", "n", "o" are blanks
    setParameter(builder.program(), program_byte::portamentoEnabled, 1);
    builder.addKeygroup("KICK", 36, 48);
    builder.addKeygroup("SNARE");
    EXPECT_EQ(builder.keygroupCount(), 2u);
    const ProgramFile image = builder.assemble();

    ASSERT_EQ(image.size(), 408u + 2 * 397u);
    constexpr ByteRun kRuns[] = {
        {0, "50 53 59 53 53 53 33 30 00 00 00 02 00 00 01 88"},  // PSYS SS30, 2 keygroups, program message 392
        {16, "F0 47 00 07 48 7E 00"},
        {23, "01 00"},                                               // parameter 0 defaults to 1
        {29, "0A 01 0A 00 0A 00 0A 00 0A 00 0A 00 0A 00 0A 00 0A 00 0A 00 0A 00 0A 00"},  // "P" then 11 blanks
        {107, "02 00"},                                              // parameter 42: the keygroup count
        {247, "01 00"},                                              // parameter 112, the job's own
        {407, "F7 00 00 01 89 F0 47 00 09 48 7E 00 00"},               // keygroup 0: seam, head, index 0
        {426, "04 02 00 03"},                                        // keys 36 and 48
        {488, "05 01 03 01 0D 00 05 01 0A 00"},                      // zone 1 plays "KICK "
        {804, "F7 00 00 01 89 F0 47 00 09 48 7E 00 01"},               // keygroup 1: index 1
        {823, "08 01 0F 07"},                                        // the default keys, 24 and 127
        {885, "0D 01 08 01 0B 00 0C 01 0F 00"},                      // "SNARE"
        {1201, "F7"},
    };
    for (const ByteRun& run : kRuns) {
        const std::vector<std::uint8_t> expected = hexBytes(run.hex);
        EXPECT_EQ(bytesAt(image, run.offset, expected.size()), expected) << "at file offset " << run.offset;
    }
}

TEST(ProgramBuilder, RefusesMoreKeygroupsThanTheIndexByteHolds) {
    ProgramBuilder builder("FULL");
    for (std::size_t k = 0; k < kMaxKeygroups; ++k) builder.addKeygroup("S");
    EXPECT_EQ(builder.assemble().size(), 408u + 397u * kMaxKeygroups);
    builder.addKeygroup("S");
    EXPECT_THROW(builder.assemble(), std::length_error);
}

}  // namespace
}  // namespace tembrola
