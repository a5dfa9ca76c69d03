#include "files/file_copy.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/files/file_test_support.h"
#include "tests/support/sparse_file.h"
#include "tests/support/temp_dir.h"

namespace tembrola {
namespace {

using namespace testing;

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::uint64_t kLength = 16 * kMiB;
constexpr std::uint64_t kPieceSize = 4096;
// Room for the pieces' own blocks and what a file system adds to a file (an extent block or two).
constexpr std::uint64_t kRoomBeyondThePieces = 64 * 1024;

struct SparseLayout {
    const char* what;
    std::vector<std::uint64_t> dataAt;  // 4 KiB of data at each
};

const SparseLayout kSparseLayouts[] = {
    {"DataThenAHoleToTheEnd", {0}},
    {"AHoleDataAndAHole", {8 * kMiB}},
    {"DataAHoleAndData", {0, kLength - kPieceSize}},
    {"ManyPieces", {kMiB, 3 * kMiB + 512, 5 * kMiB, 9 * kMiB - 100}},
    {"OnlyAHole", {}},
};

// The copy leaves the holes of its source as holes, as cp does, and its bytes are the source's.
TEST(CopyFileAtomically, LeavesHolesAsHoles) {
    TempDir dir;
    for (const SparseLayout& layout : kSparseLayouts) {
        SCOPED_TRACE(layout.what);
        const std::filesystem::path source = dir / (std::string(layout.what) + ".wav");
        const std::filesystem::path copy = dir / (std::string(layout.what) + "-copy.wav");
        std::vector<SparsePiece> pieces;
        for (std::size_t i = 0; i < layout.dataAt.size(); ++i) {
            pieces.push_back({layout.dataAt[i], pattern(kPieceSize, static_cast<std::uint8_t>(i + 1))});
        }
        ASSERT_TRUE(writeSparseFile(source, kLength, pieces));
        if (allocatedBytes(source) >= kLength) GTEST_SKIP() << "the file system here keeps no holes";

        copyFileAtomically(source, copy);
        EXPECT_EQ(std::filesystem::file_size(copy), kLength);
        EXPECT_TRUE(sameFileBytes(source, 0, copy, 0, kLength));
        EXPECT_LE(allocatedBytes(copy), pieces.size() * kPieceSize + kRoomBeyondThePieces);
    }
}

}  // namespace
}  // namespace tembrola
