#pragma once
// Sounds for the decoding tests: waves the test writes itself, made into FLAC, AIFF or Ogg by
// Debian's own tools (flac, sox, oggenc) and decoded back by them (flac -d, sox, oggdec), and a
// reader of the waves that needs nothing of the program. The decoder under test is checked against
// these tools, never against itself.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace tembrola::testing {

// The path inside single quotes, for a shell.
inline std::string quoted(const std::filesystem::path& path) {
    std::string text = "'";
    for (char c : path.string()) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

inline bool haveTool(const std::string& tool) { return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0; }

// Runs a shell command quietly; true when it ended well.
inline bool runShell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// The first tool of tools that is missing, for GTEST_SKIP; empty when all are there.
inline std::string missingTool(std::initializer_list<const char*> tools) {
    for (const char* tool : tools) {
        if (!haveTool(tool)) return std::string(tool) + " is not installed (scripts/setup.sh installs it)";
    }
    return {};
}

inline void putLe(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// RIFF WAVE with one "fmt " chunk (tag 1 PCM, 3 floating point) and the data chunk.
inline std::vector<std::uint8_t> waveOf(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                                        const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> bytes{'R', 'I', 'F', 'F'};
    putLe(bytes, 4 + 8 + 16 + 8 + data.size() + data.size() % 2, 4);
    for (char c : std::string("WAVEfmt ")) bytes.push_back(static_cast<std::uint8_t>(c));
    putLe(bytes, 16, 4);
    putLe(bytes, tag, 2);
    putLe(bytes, channels, 2);
    putLe(bytes, rate, 4);
    putLe(bytes, std::uint64_t{rate} * channels * bits / 8, 4);
    putLe(bytes, channels * bits / 8, 2);
    putLe(bytes, bits, 2);
    for (char c : std::string("data")) bytes.push_back(static_cast<std::uint8_t>(c));
    putLe(bytes, data.size(), 4);
    bytes.insert(bytes.end(), data.begin(), data.end());
    if (data.size() % 2 == 1) bytes.push_back(0);
    return bytes;
}

// Integer PCM of bits (8 is unsigned, as WAV stores it), samples frame by frame.
inline std::vector<std::uint8_t> pcmWave(std::uint16_t bits, std::uint16_t channels, std::uint32_t rate, std::span<const std::int32_t> samples) {
    std::vector<std::uint8_t> data;
    for (std::int32_t sample : samples) putLe(data, static_cast<std::uint32_t>(bits == 8 ? sample + 128 : sample), bits / 8);
    return waveOf(1, channels, rate, bits, data);
}

inline std::vector<std::uint8_t> floatWave(std::uint16_t channels, std::uint32_t rate, std::span<const float> samples) {
    std::vector<std::uint8_t> data;
    for (float sample : samples) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &sample, sizeof bits);
        putLe(data, bits, 4);
    }
    return waveOf(3, channels, rate, 32, data);
}

// What a plain reader finds in a wave: its "fmt " fields, its samples, and the sampler chunk's unity note.
struct WaveData {
    std::uint16_t tag = 0;
    std::uint16_t channels = 0;
    std::uint32_t rate = 0;
    std::uint16_t bits = 0;
    std::vector<std::int32_t> samples;  // signed, of bits
    std::optional<std::uint32_t> unityNote;
};

inline std::uint64_t getLe(const std::vector<std::uint8_t>& bytes, std::size_t at, int count) {
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i) value |= std::uint64_t{bytes[at + i]} << (8 * i);
    return value;
}

// Walks the chunks of a RIFF WAVE file; nullopt when it is none or has no format or data.
inline std::optional<WaveData> readWaveData(const std::filesystem::path& path) {
    const std::vector<std::uint8_t> bytes = readBytes(path);
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) return std::nullopt;
    WaveData wave;
    bool format = false, data = false;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id(bytes.begin() + at, bytes.begin() + at + 4);
        const std::size_t size = getLe(bytes, at + 4, 4);
        const std::size_t body = at + 8;
        if (size > bytes.size() - body) return std::nullopt;
        if (id == "fmt ") {
            wave.tag = static_cast<std::uint16_t>(getLe(bytes, body, 2));
            wave.channels = static_cast<std::uint16_t>(getLe(bytes, body + 2, 2));
            wave.rate = static_cast<std::uint32_t>(getLe(bytes, body + 4, 4));
            wave.bits = static_cast<std::uint16_t>(getLe(bytes, body + 14, 2));
            format = true;
        } else if (id == "smpl") {
            wave.unityNote = static_cast<std::uint32_t>(getLe(bytes, body + 12, 4));
        } else if (id == "data" && format) {
            const int width = wave.bits / 8;
            for (std::size_t i = 0; i + width <= size; i += width) {
                const std::uint64_t raw = getLe(bytes, body + i, width);
                const int shift = 64 - wave.bits;
                wave.samples.push_back(width == 1 ? static_cast<std::int32_t>(raw) - 128
                                                  : static_cast<std::int32_t>(static_cast<std::int64_t>(raw << shift) >> shift));
            }
            data = true;
        }
        at = body + size + size % 2;
    }
    if (!format || !data) return std::nullopt;
    return wave;
}

// 16 bits from a sample of bits: the nearest, halves to even, held within 16 bits (the rule of the
// program's decoding, written out again in floating point).
inline std::int32_t nearest16(std::int32_t sample, int bits) {
    const double scaled = std::ldexp(static_cast<double>(sample), 16 - bits);
    return static_cast<std::int32_t>(std::min(std::nearbyint(scaled), 32767.0));
}

inline std::string lowerExtension(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

// Writes a sound at path, in the format its extension names (.wav as it is, .flac through flac,
// .aif/.aiff through sox, .ogg through oggenc), from integer samples of bits.
inline bool makeSound(const std::filesystem::path& path, std::uint16_t bits, std::uint16_t channels, std::span<const std::int32_t> samples,
                      std::uint32_t rate = 22050) {
    const std::string extension = lowerExtension(path);
    if (extension == ".wav") {
        writeBytes(path, pcmWave(bits, channels, rate, samples));
        return true;
    }
    const std::filesystem::path source = path.string() + ".source.wav";
    writeBytes(source, pcmWave(bits, channels, rate, samples));
    bool made = false;
    if (extension == ".flac") made = runShell("flac -s -f -o " + quoted(path) + " " + quoted(source));
    if (extension == ".aif" || extension == ".aiff") made = runShell("sox " + quoted(source) + " " + quoted(path));
    if (extension == ".ogg") made = runShell("oggenc -Q -o " + quoted(path) + " " + quoted(source));
    std::filesystem::remove(source);
    return made;
}

// The samples of a sound as its format's own tool decodes it (flac -d, sox, oggdec -b 16; a .wav read
// here), made 16 bits by nearest16: what the program's decoding must give.
inline std::optional<std::vector<std::int32_t>> toolDecoding(const std::filesystem::path& sound) {
    const std::string extension = lowerExtension(sound);
    // Decoded in a folder of its own: the sound may lie in a system folder, or be decoded by
    // another test at the same time.
    const TempDir scratch;
    const std::filesystem::path decoded = scratch / "decoded.wav";
    bool ran = true;
    if (extension == ".flac") ran = runShell("flac -s -d -f -o " + quoted(decoded) + " " + quoted(sound));
    if (extension == ".aif" || extension == ".aiff") ran = runShell("sox " + quoted(sound) + " " + quoted(decoded));
    if (extension == ".ogg") ran = runShell("oggdec -Q -b 16 -o " + quoted(decoded) + " " + quoted(sound));
    if (!ran) return std::nullopt;
    const std::optional<WaveData> wave = readWaveData(extension == ".wav" ? sound : decoded);
    if (!wave) return std::nullopt;
    std::vector<std::int32_t> samples;
    for (std::int32_t sample : wave->samples) samples.push_back(nearest16(sample, wave->bits));
    return samples;
}

// A signal of bits through its whole range, frames by channels.
inline std::vector<std::int32_t> rampSamples(int bits, std::size_t frames, int channels, std::int32_t offset = 0) {
    const std::int64_t top = (std::int64_t{1} << (bits - 1)) - 1;
    const std::size_t total = frames * static_cast<std::size_t>(channels);
    std::vector<std::int32_t> samples;
    for (std::size_t i = 0; i < total; ++i) {
        const std::int64_t value = -top - 1 + static_cast<std::int64_t>(i) * ((2 * top + 1) / static_cast<std::int64_t>(total)) + offset + (i % 7);
        samples.push_back(static_cast<std::int32_t>(std::clamp(value, -top - 1, top)));
    }
    return samples;
}

}  // namespace tembrola::testing
