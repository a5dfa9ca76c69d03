/*
 * Checks readProgramFile by handing it images built with assembleProgramFile and comparing what
 * comes back with the blocks that went in. kitImage makes the undamaged images; the round-trip
 * tests read them as they are, while the damage tests alter a fresh image first and then look at
 * the offset and texts of the reported error. Each test asks ok() before it uses the contents or
 * the error. The last test takes decodeSamplerChar through its 256 possible codes.
 */
#include "programfile/program_file_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace tembrola {
namespace {

std::string nameOfKeygroup(std::size_t k) { return "KG" + std::to_string(k) + "-A.B#+"; }

// A 61-keygroup image whose every keygroup differs from the others.
std::vector<std::uint8_t> kitImage(std::size_t keygroupCount, ProgramBlock& program, std::vector<KeygroupBlock>& keygroups) {
    program = ProgramBlock{};
    applyProgramDefaults(program);
    encodeSamplerName("DRUMS", nameSlots(program, program_byte::programName));
    // Must follow applyProgramDefaults, which sets this parameter back to 1. It is the program
    // block's own count; the file header takes its count from the number of keygroups given to
    // assembleProgramFile.
    setParameter(program, program_byte::keygroupCount, static_cast<std::int64_t>(keygroupCount));
    keygroups.clear();
    for (std::size_t k = 0; k < keygroupCount; ++k) {
        KeygroupBlock block = prepareKeygroupBlock(nameOfKeygroup(k));
        setParameter(block, keygroup_byte::keyLow, static_cast<std::int64_t>(36 + k));
        setParameter(block, keygroup_byte::keyHigh, static_cast<std::int64_t>(36 + k));
        // Byte 191 is the last of the block, so a reader that stops short or slips by a byte gives
        // back a different block. The value falls as k rises: 255 for k = 0, 195 for k = 60.
        setParameter(block, 191, static_cast<std::int64_t>(255 - k));
        keygroups.push_back(block);
    }
    return assembleProgramFile(program, keygroups);
}

std::vector<std::uint8_t> kitImage(std::size_t keygroupCount) {
    ProgramBlock program;
    std::vector<KeygroupBlock> keygroups;
    return kitImage(keygroupCount, program, keygroups);
}

TEST(ReadProgramFile, GivesBackEveryBlockOfA61KeygroupFile) {
    ProgramBlock program;
    std::vector<KeygroupBlock> keygroups;
    const std::vector<std::uint8_t> image = kitImage(61, program, keygroups);
    ASSERT_EQ(image.size(), 24625u);

    const ProgramFileReadResult result = readProgramFile(image);
    ASSERT_TRUE(result.ok()) << result.error->message();
    EXPECT_EQ(result.contents.program.transport, program.transport);
    ASSERT_EQ(result.contents.keygroups.size(), 61u);
    for (std::size_t k = 0; k < 61; ++k) {
        EXPECT_EQ(result.contents.keygroups[k].transport, keygroups[k].transport) << "keygroup " << k;
        // Decoded names keep their filling of spaces up to twelve characters: "KG0-A.B#+" comes
        // back with three spaces after it. Four added spaces are enough for the shortest name,
        // which has nine characters.
        EXPECT_EQ(decodeSamplerName(result.contents.keygroups[k], keygroup_byte::zone1SampleName), (nameOfKeygroup(k) + "    ").substr(0, 12));
    }
    EXPECT_EQ(decodeSamplerName(result.contents.program, program_byte::programName), "DRUMS       ");
    EXPECT_EQ(decodedBytes(result.contents.program)[program_byte::keygroupCount], 61);
}

TEST(ReadProgramFile, TakesFilesWithoutKeygroupsAndWithTheMost) {
    for (std::size_t count : {0u, 1u, 128u}) {
        const ProgramFileReadResult result = readProgramFile(kitImage(count));
        ASSERT_TRUE(result.ok()) << count << ": " << result.error->message();
        EXPECT_EQ(result.contents.keygroups.size(), count);
    }
}

struct DamageCase {
    const char* name;
    std::size_t keygroups;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    // Where the blame must fall: the first bad byte, the file's size when it ends too soon, or 8,
    // the start of the count field, for a wrong count.
    std::size_t offset;
    std::string expected;  // part of the expectation
    std::string found;
};

TEST(ReadProgramFile, RejectsDamagedFilesWhereTheDamageIs) {
    // A nibble's offset gives its parameter byte: 33 is (33 - 23) / 2 = 5 in the program block,
    // 917 is (917 - 817) / 2 = 50 in keygroup 1. Setting b[10] to 1 turns a count of 1 into 0x0101
    // = 257. When the size fits another whole number of keygroups, as 1202 bytes fit 2, the count
    // is blamed; otherwise the error sits where the file ends or should have ended.
    const std::vector<DamageCase> kCases = {
        {"empty", 1, [](auto& b) { b.clear(); }, 0, "\"PSYS\"", "the end of the file"},
        {"cut inside the magic", 1, [](auto& b) { b.resize(3); }, 3, "\"PSYS\"", "the end of the file"},
        {"cut inside the count", 1, [](auto& b) { b.resize(10); }, 10, "keygroup count", "the end of the file"},
        {"cut inside the program block", 1, [](auto& b) { b.resize(100); }, 100, "nibble", "the end of the file"},
        {"cut before the last F7", 1, [](auto& b) { b.resize(804); }, 804, "F7", "the end of the file"},
        {"cut inside a keygroup length", 2, [](auto& b) { b.resize(807); }, 807, "keygroup 1 message length", "the end of the file"},
        {"wrong magic", 1, [](auto& b) { b[2] = 'X'; }, 2, "59", "58"},
        {"wrong version", 1, [](auto& b) { b[7] = '1'; }, 7, "\"SS30\"", "31"},
        {"wrong program length", 1, [](auto& b) { b[15] = 0x89; }, 15, "392", "89"},
        {"wrong program head byte", 1, [](auto& b) { b[19] = 0x09; }, 19, "program message head", "09"},
        {"program message opened by F1", 1, [](auto& b) { b[16] = 0xF1; }, 16, "F0", "F1"},
        {"program nibble above 15", 1, [](auto& b) { b[33] = 0x10; }, 33, "program byte 5", "10"},
        {"missing program F7", 1, [](auto& b) { b[407] = 0x00; }, 407, "F7", "00"},
        {"wrong keygroup length", 1, [](auto& b) { b[411] = 0x88; }, 411, "keygroup 0 message length 393", "88"},
        {"wrong keygroup head byte", 2, [](auto& b) { b[812] = 0x07; }, 812, "keygroup 1 message head", "07"},
        {"wrong keygroup index", 2, [](auto& b) { b[816] = 0x00; }, 816, "01 (keygroup 1 index)", "00"},
        {"keygroup nibble above 15", 2, [](auto& b) { b[817 + 100] = 0x80; }, 917, "keygroup 1 byte 50", "80"},
        {"missing keygroup F7", 2, [](auto& b) { b[804] = 0xF0; }, 804, "end of the keygroup 0 message", "F0"},
        {"count too large for the size", 2, [](auto& b) { b[11] = 3; }, 8, "2 keygroups", "3"},
        {"count too small for the size", 2, [](auto& b) { b[11] = 1; }, 8, "1202 bytes hold 2 keygroups", "1"},
        {"count above 128", 1, [](auto& b) { b[10] = 1; }, 8, "0 to 128", "257"},
        {"trailing byte", 1, [](auto& b) { b.push_back(0); }, 805, "end of the file after 1 keygroup", "00"},
        {"trailing byte, no keygroup", 0, [](auto& b) { b.push_back(0xF7); }, 408, "after 0 keygroups", "F7"},
    };
    for (const DamageCase& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> image = kitImage(c.keygroups);
        c.damage(image);
        const ProgramFileReadResult result = readProgramFile(image);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error->offset, c.offset);
        EXPECT_NE(result.error->expected.find(c.expected), std::string::npos) << result.error->expected;
        EXPECT_EQ(result.error->found, c.found);
        EXPECT_NE(result.error->message().find("offset " + std::to_string(c.offset)), std::string::npos) << result.error->message();
        // Keygroups read before the damage must not be handed out: with keygroup 1 damaged,
        // keygroup 0 is withheld too.
        EXPECT_TRUE(result.contents.keygroups.empty());
    }
}

TEST(ReadProgramFile, SurvivesRandomDamage) {
    const std::vector<std::uint8_t> good = kitImage(3);
    std::mt19937 random(20240601);
    for (int round = 0; round < 2000; ++round) {
        std::vector<std::uint8_t> image = good;
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < changes; ++i) {
            switch (random() % 3) {
                case 0: image[random() % image.size()] = static_cast<std::uint8_t>(random()); break;
                case 1: image.resize(random() % (image.size() + 1)); break;
                default: image.insert(image.begin() + static_cast<std::ptrdiff_t>(random() % (image.size() + 1)), static_cast<std::uint8_t>(random()));
            }
            // With no bytes left, the next change could compute a remainder by zero.
            if (image.empty()) break;
        }
        const ProgramFileReadResult result = readProgramFile(image);
        // Damage can still leave a valid file, for instance when one nibble becomes another, so
        // acceptance is no failure; the size must then fit the number of keygroups returned.
        if (result.ok()) {
            EXPECT_EQ(image.size(), programFileSize(result.contents.keygroups.size()));
        } else {
            // Equal to the size is allowed: that is the offset of an error at the end of the file.
            EXPECT_LE(result.error->offset, image.size());
        }
    }
}

TEST(DecodeSamplerChar, GivesBackEveryCodedCharacterAndMarksTheRest) {
    // A character's position in this string is its code: 10 is the space, 11 is A, 40 is the full
    // stop. Codes 41 to 255 must give a question mark.
    const std::string_view kByCode = "0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ#+-.";
    for (int code = 0; code < 256; ++code) {
        const char expected = code < static_cast<int>(kByCode.size()) ? kByCode[static_cast<std::size_t>(code)] : '?';
        EXPECT_EQ(decodeSamplerChar(static_cast<std::uint8_t>(code)), expected) << code;
    }
}

}  // namespace
}  // namespace tembrola
