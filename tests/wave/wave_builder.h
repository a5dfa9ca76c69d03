#pragma once
// Small RIFF WAVE files built in the test from a list of chunks.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tembrola::testing {

struct TestChunk {
    std::string id;  // four characters
    std::vector<std::uint8_t> body;
    std::optional<std::uint32_t> declaredSize = {};  // a size that lies; the body's own otherwise
};

inline void putU16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}
inline void putU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    putU16(out, value & 0xFFFF);
    putU16(out, value >> 16);
}

// PCM "fmt " chunk: 16-byte body.
inline TestChunk formatChunk(std::uint32_t rate = 44100, std::uint16_t channels = 1, std::uint16_t bits = 16) {
    TestChunk chunk{"fmt ", {}};
    putU16(chunk.body, 1);  // PCM
    putU16(chunk.body, channels);
    putU32(chunk.body, rate);
    putU32(chunk.body, rate * channels * bits / 8);
    putU16(chunk.body, channels * bits / 8);
    putU16(chunk.body, bits);
    return chunk;
}

// 16-bit mono frames of a ramp.
inline std::vector<std::uint8_t> pcmFrames(std::size_t frames) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < frames; ++i) putU16(bytes, static_cast<std::uint32_t>(i * 300));
    return bytes;
}

inline TestChunk dataChunk(std::vector<std::uint8_t> samples) { return {"data", std::move(samples)}; }

// A sampler chunk: manufacturer, product, period, unity note, pitch fraction, SMPTE format, SMPTE
// offset, loop count, sampler data size (36 bytes), then loopCount loops of 24 bytes.
inline TestChunk samplerChunk(std::uint32_t unityNote, std::uint32_t period = 22675, std::uint32_t loopCount = 0) {
    TestChunk chunk{"smpl", {}};
    putU32(chunk.body, 0);
    putU32(chunk.body, 0);
    putU32(chunk.body, period);
    putU32(chunk.body, unityNote);
    for (int field = 0; field < 3; ++field) putU32(chunk.body, 0);
    putU32(chunk.body, loopCount);
    putU32(chunk.body, 0);
    for (std::uint32_t loop = 0; loop < loopCount; ++loop) {
        putU32(chunk.body, 0);      // cue point id
        putU32(chunk.body, 0);      // forward loop
        putU32(chunk.body, 4);      // start frame
        putU32(chunk.body, 40);     // end frame
        putU32(chunk.body, 0);      // fraction
        putU32(chunk.body, 0);      // play count: forever
    }
    return chunk;
}

// "RIFF", its size (the file's length minus 8 unless given), "WAVE", then each chunk: id, size,
// body and a zero pad byte after an odd body.
inline std::vector<std::uint8_t> buildWave(const std::vector<TestChunk>& chunks, std::optional<std::uint32_t> riffSize = {}) {
    std::vector<std::uint8_t> bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    for (const TestChunk& chunk : chunks) {
        bytes.insert(bytes.end(), chunk.id.begin(), chunk.id.end());
        putU32(bytes, chunk.declaredSize.value_or(static_cast<std::uint32_t>(chunk.body.size())));
        bytes.insert(bytes.end(), chunk.body.begin(), chunk.body.end());
        if (chunk.body.size() % 2 == 1) bytes.push_back(0);
    }
    const std::uint32_t size = riffSize.value_or(static_cast<std::uint32_t>(bytes.size() - 8));
    for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    return bytes;
}

// The wave the conversion tests use: fmt at 12, smpl at 36 (its unity note at 56), data at 80.
inline constexpr std::size_t kPlainWaveUnityNoteOffset = 56;
inline std::vector<std::uint8_t> plainWave(std::uint32_t unityNote = 60, std::size_t frames = 64) {
    return buildWave({formatChunk(), samplerChunk(unityNote), dataChunk(pcmFrames(frames))});
}

}  // namespace tembrola::testing
