/*
 * Checks the bytes of a program file against the fixed layout and unpacks them into a program
 * block and keygroup blocks. readAll walks the offsets from front to back through Reader, whose
 * checks return false at the first mismatch after storing its offset, what was expected and what
 * was found. That false passes straight back up to readProgramFile, which returns either complete
 * contents or an error. loadProgramFile puts a size-limited file read in front and reports a
 * failed read separately from a layout error.
 */
#include "programfile/program_file_reader.h"

#include <cstdio>
#include <utility>

#include "files/byte_order.h"
#include "files/input_file.h"

namespace tembrola {
namespace {

std::string hexByte(std::uint8_t byte) {
    // Two digits and the terminating null.
    char text[3];
    std::snprintf(text, sizeof text, "%02X", byte);
    return text;
}

std::string hexBytes(std::span<const std::uint8_t> bytes) {
    std::string text;
    for (std::uint8_t byte : bytes) text += (text.empty() ? "" : " ") + hexByte(byte);
    return text;
}

constexpr const char* kEndOfFile = "the end of the file";

// Walks the file front to back; the first departure from the layout ends the walk.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    const std::optional<ProgramFileError>& error() const { return error_; }

    // The fixed bytes `expected` at `offset`; a mismatch is reported at the first byte that differs.
    bool expectBytes(std::size_t offset, std::span<const std::uint8_t> expected, const std::string& what) {
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // The text names the single byte and then the whole field, so a mismatch in the middle
            // still shows its context, as in 53 ("PSYS": 50 53 59 53).
            const std::string expectation = hexByte(expected[i]) + " (" + what + ": " + hexBytes(expected) + ")";
            if (!expectByte(offset + i, expected[i], expectation)) return false;
        }
        return true;
    }

    bool expectByte(std::size_t offset, std::uint8_t expected, const std::string& expectation) {
        // The range check must come first, because the next line indexes the span directly.
        if (!available(offset, expectation)) return false;
        if (bytes_[offset] != expected) return fail(offset, expectation, hexByte(bytes_[offset]));
        return true;
    }

    // 192 nibble pairs from offset into block.
    template <class Tag>
    bool readBlock(std::size_t offset, ParameterBlock<Tag>& block, const std::string& blockName) {
        constexpr std::uint8_t kLargestNibble = 0x0F;
        for (std::size_t i = 0; i < kBlockTransportSize; ++i) {
            const std::size_t at = offset + i;
            // Bytes above 0F are refused here, which matters later: parameterAt combines the two
            // halves without masking the low one.
            if (at >= bytes_.size() || bytes_[at] > kLargestNibble) {
                // Two transport bytes make one parameter, so the message halves the index:
                // transport byte 69 is reported as byte 34, the number used by the parameter
                // constants.
                const std::string expectation = "a nibble 00 to 0F (" + blockName + " byte " + std::to_string(i / 2) + ")";
                return at >= bytes_.size() ? fail(at, expectation, kEndOfFile) : fail(at, expectation, hexByte(bytes_[at]));
            }
            block.transport[i] = bytes_[at];
        }
        return true;
    }

    bool expectEnd(std::size_t offset, const std::string& expectation) {
        // Only surplus bytes are looked for; a file that is too short has already failed at an
        // earlier check.
        if (bytes_.size() > offset) return fail(offset, expectation, hexByte(bytes_[offset]));
        return true;
    }

    bool fail(std::size_t offset, std::string expected, std::string found) {
        // A second call would overwrite the first error, so callers have to stop as soon as a
        // check returns false. Returning false lets them report and leave in one statement.
        error_ = ProgramFileError{offset, std::move(expected), std::move(found)};
        return false;
    }

    std::size_t size() const { return bytes_.size(); }
    std::uint32_t bigEndianAt(std::size_t offset) const { return readU32be(bytes_, offset); }

private:
    bool available(std::size_t offset, const std::string& expectation) {
        if (offset >= bytes_.size()) return fail(offset, expectation, kEndOfFile);
        return true;
    }

    std::span<const std::uint8_t> bytes_;
    std::optional<ProgramFileError> error_;
};

std::string keygroupsText(std::size_t count) { return std::to_string(count) + (count == 1 ? " keygroup" : " keygroups"); }

// The keygroup count: at most kMaxKeygroups, and the one the file's size holds when its size is
// that of a whole number of keygroups (so a wrong count is reported where it stands).
bool readKeygroupCount(Reader& reader, std::size_t& count) {
    using namespace file_layout;
    const std::string field = "keygroup count";
    // bigEndianAt needs four bytes at the offset, so a file shorter than 12 bytes is reported
    // here, at its own end.
    if (reader.size() < kCountOffset + kLengthSize) return reader.fail(reader.size(), field, kEndOfFile);
    const std::uint32_t stored = reader.bigEndianAt(kCountOffset);
    // Refusing large counts here also bounds the keygroup allocation in readAll.
    if (stored > kMaxKeygroups) {
        return reader.fail(kCountOffset, field + " 0 to " + std::to_string(kMaxKeygroups), std::to_string(stored));
    }
    const std::size_t size = reader.size();
    // 1202 bytes hold exactly 2 keygroups, so a stored 3 is reported at offset 8. With 1200 bytes
    // the division leaves a remainder and a stored 2 is accepted for now; the walk then fails at
    // offset 1200, in the last byte of keygroup 1.
    if (size >= kFirstKeygroupOffset && (size - kFirstKeygroupOffset) % kKeygroupStride == 0) {
        const std::size_t held = (size - kFirstKeygroupOffset) / kKeygroupStride;
        if (held != stored) {
            return reader.fail(kCountOffset,
                               field + " " + std::to_string(held) + " (the file's " + std::to_string(size) +
                                   " bytes hold " + keygroupsText(held) + ")",
                               std::to_string(stored));
        }
    }
    count = stored;
    return true;
}

bool readAll(Reader& reader, ProgramFileContents& contents) {
    using namespace file_layout;
    if (!reader.expectBytes(kMagicOffset, kMagic, "\"PSYS\"")) return false;
    if (!reader.expectBytes(kVersionOffset, kVersion, "\"SS30\"")) return false;
    std::size_t count = 0;
    if (!readKeygroupCount(reader, count)) return false;
    if (!reader.expectBytes(kProgramLengthOffset, u32be(kProgramMessageLength), "program message length 392")) return false;
    if (!reader.expectBytes(kProgramHeadOffset, kProgramHead, "program message head")) return false;
    if (!reader.readBlock(kProgramBlockOffset, contents.program, "program")) return false;
    if (!reader.expectByte(kProgramEndOffset, kMessageEnd, "F7 (end of the program message)")) return false;

    contents.keygroups.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        // Records here start at the length field, one byte after the F7 that closes the message
        // before, so record 0 is at 408 and record 1 at 805.
        const std::size_t record = kFirstKeygroupOffset + kKeygroupStride * k;
        const std::string name = "keygroup " + std::to_string(k);
        if (!reader.expectBytes(record, u32be(kKeygroupMessageLength), name + " message length 393")) return false;
        if (!reader.expectBytes(record + kKeygroupHeadInRecord, kKeygroupHead, name + " message head")) return false;
        const auto index = static_cast<std::uint8_t>(k);
        if (!reader.expectByte(record + kKeygroupIndexInRecord, index, hexByte(index) + " (" + name + " index)")) return false;
        if (!reader.readBlock(record + kKeygroupBlockInRecord, contents.keygroups[k], name)) return false;
        if (!reader.expectByte(record + kKeygroupEndInRecord, kMessageEnd, "F7 (end of the " + name + " message)")) return false;
    }
    return reader.expectEnd(programFileSize(count), "the end of the file after " + keygroupsText(count));
}

}  // namespace

std::string ProgramFileError::message() const {
    return "at offset " + std::to_string(offset) + ": expected " + expected + ", found " + found;
}

ProgramFileReadResult readProgramFile(std::span<const std::uint8_t> bytes) {
    ProgramFileReadResult result;
    Reader reader(bytes);
    if (!readAll(reader, result.contents)) {
        result.error = reader.error();
        // Blocks read before the mismatch are dropped, so a caller does not receive a partly
        // filled program.
        result.contents = {};
    }
    return result;
}

// A program file is never larger than one of 128 keygroups, so a larger file is read only far
// enough for the reader to reject it.
ProgramFileLoad loadProgramFile(const std::filesystem::path& path) {
    // The limit is 408 + 397 * 128 + 1 = 51225 bytes. The one extra byte is what lets expectEnd
    // notice an oversized file; without it, a file cut at the limit could pass as a complete one.
    InputBytes input = readRegularFile(path, programFileSize(kMaxKeygroups) + 1);
    if (!input.failure.empty()) return {std::move(input.failure), {}};
    return {"", readProgramFile(input.bytes)};
}

}  // namespace tembrola
