// The floor of a kit's preview: libsamplerate alone converting the same frames at the same ratios,
// each wave of the kit (16-bit, in name order) from key 36 upward against its unity note 60.
// Usage: bench_floor_resample WAVE...

#include <samplerate.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr double kOutputRate = 44100;
constexpr int kFirstKey = 36, kUnityNote = 60;

// samples holds the channels interleaved, so a frame is channels values in a row.
struct Wave {
    int channels = 0;
    double rate = 0;
    std::vector<float> samples;
};

// memcpy because at need not be aligned for a 32-bit read. The bytes are taken in the machine's
// own order, which matches a wave file's on little-endian machines.
std::uint32_t u32(const std::vector<char>& b, std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

Wave read(const char* path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Wave wave;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::uint32_t size = u32(bytes, at + 4);
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0) {
            wave.channels = static_cast<unsigned char>(bytes[at + 10]);
            wave.rate = u32(bytes, at + 12);
        } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
            // Stops at the chunk's size or at the end of the file, whichever comes first, and
            // leaves out an odd last byte.
            for (std::size_t i = 0; i + 1 < size && at + 9 + i < bytes.size(); i += 2) {
                std::int16_t s;
                std::memcpy(&s, bytes.data() + at + 8 + i, 2);
                wave.samples.push_back(static_cast<float>(s / 32768.0));
            }
        }
        // Chunks start at even offsets: one of 5 bytes takes 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return wave;
}

}  // namespace

int main(int argc, char** argv) {
    long frames = 0;
    for (int i = 1; i < argc; ++i) {
        const Wave wave = read(argv[i]);
        // The first wave plays at key 36, two octaves below 60: at 44100 Hz its speed is
        // 2^(-24/12) = 0.25, so src_ratio below becomes 4.
        const double speed = std::exp2((kFirstKey + i - 1 - kUnityNote) / 12.0) * wave.rate / kOutputRate;
        const long in = static_cast<long>(wave.samples.size() / wave.channels);
        // The 16 extra frames leave room for rounding: 1000 frames at speed 0.25 get space for
        // 4016, times the channels.
        std::vector<float> out(static_cast<std::size_t>(static_cast<double>(in) / speed + 16) * wave.channels);
        SRC_DATA data{};
        data.data_in = wave.samples.data();
        data.input_frames = in;
        data.data_out = out.data();
        data.output_frames = static_cast<long>(out.size() / wave.channels);
        data.src_ratio = 1 / speed;
        // src_simple converts the whole wave in one call and returns nonzero on failure, which
        // ends the run without a total.
        if (const int error = src_simple(&data, SRC_SINC_BEST_QUALITY, wave.channels)) {
            std::fprintf(stderr, "%s\n", src_strerror(error));
            return 1;
        }
        frames += data.output_frames_gen;
    }
    std::printf("%ld frames\n", frames);
    return 0;
}
