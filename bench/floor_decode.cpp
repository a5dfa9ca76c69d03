// The floor of a compressed bank's conversion: every Ogg Vorbis stream of the bank decoded to
// 16-bit samples by libsndfile, one after the other on one thread, and nothing else (no wave is
// written, nothing is planned). The streams are found by a plain walk of the bank's chunks: smpl's
// place, and each sample header's start and end (bytes of smpl for a compressed sample). sf3convert
// leaves out the pad byte after an odd-sized smpl and its list: a list follows right after those.
//
//   bench_floor_decode BANK.sf3

#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kSampleHeaderSize = 46;
constexpr std::size_t kStartAt = 20, kEndAt = 24, kTypeAt = 44;
constexpr std::uint32_t kCompressed = 0x10;

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}

// The chunk after the one at at: after its pad byte, unless a list starts where the pad would be.
std::size_t nextChunk(const std::vector<std::uint8_t>& b, std::size_t at) {
    const std::size_t end = at + 8 + le32(b, at + 4);
    const bool listFollows = end + 4 <= b.size() && std::string(b.begin() + static_cast<std::ptrdiff_t>(end), b.begin() + static_cast<std::ptrdiff_t>(end + 4)) == "LIST";
    return end + ((le32(b, at + 4) & 1) && !listFollows ? 1 : 0);
}

struct Memory {
    const std::uint8_t* bytes;
    sf_count_t length;
    sf_count_t position = 0;
};
sf_count_t length(void* m) { return static_cast<Memory*>(m)->length; }
sf_count_t tell(void* m) { return static_cast<Memory*>(m)->position; }
sf_count_t seek(sf_count_t offset, int whence, void* opaque) {
    Memory& m = *static_cast<Memory*>(opaque);
    m.position = (whence == SEEK_CUR ? m.position : whence == SEEK_END ? m.length : 0) + offset;
    return m.position;
}
sf_count_t read(void* into, sf_count_t count, void* opaque) {
    Memory& m = *static_cast<Memory*>(opaque);
    const sf_count_t n = std::max<sf_count_t>(0, std::min(count, m.length - m.position));
    std::copy_n(m.bytes + m.position, n, static_cast<std::uint8_t*>(into));
    m.position += n;
    return n;
}
sf_count_t write(const void*, sf_count_t, void*) { return 0; }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_floor_decode BANK.sf3\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<std::uint8_t> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::size_t smpl = 0, shdr = 0, shdrSize = 0;
    for (std::size_t at = 12; at + 12 <= b.size(); at = nextChunk(b, at)) {
        const std::size_t end = std::min<std::size_t>(at + 8 + le32(b, at + 4), b.size());
        for (std::size_t sub = at + 12; sub + 8 <= end; sub = nextChunk(b, sub)) {
            const std::string id(b.begin() + static_cast<std::ptrdiff_t>(sub), b.begin() + static_cast<std::ptrdiff_t>(sub + 4));
            if (id == "smpl") smpl = sub + 8;
            if (id == "shdr") shdr = sub + 8, shdrSize = le32(b, sub + 4);
        }
    }
    if (smpl == 0 || shdr == 0) {
        std::fprintf(stderr, "bench_floor_decode: %s holds no smpl or shdr\n", argv[1]);
        return 1;
    }
    std::vector<short> frames(64 * 1024);
    std::uint64_t decoded = 0;
    for (std::size_t r = shdr; r + 2 * kSampleHeaderSize <= shdr + shdrSize; r += kSampleHeaderSize) {
        if (!((b[r + kTypeAt] | b[r + kTypeAt + 1] << 8) & kCompressed)) continue;
        Memory stream{b.data() + smpl + le32(b, r + kStartAt), le32(b, r + kEndAt) - le32(b, r + kStartAt)};
        SF_VIRTUAL_IO io{length, seek, read, write, tell};
        SF_INFO info{};
        SNDFILE* sound = sf_open_virtual(&io, SFM_READ, &info, &stream);
        if (sound == nullptr) {
            std::fprintf(stderr, "bench_floor_decode: a stream does not open: %s\n", sf_strerror(nullptr));
            return 1;
        }
        for (sf_count_t got; (got = sf_readf_short(sound, frames.data(), static_cast<sf_count_t>(frames.size()) / info.channels)) > 0;) {
            decoded += static_cast<std::uint64_t>(got);
        }
        sf_close(sound);
    }
    std::printf("%llu frames\n", static_cast<unsigned long long>(decoded));
    return 0;
}
