// The least a program can do to make copies shaped as the Awave conversion makes them from the
// waves of make_inputs.py: each WAVE is copied into FOLDER with the kernel's file copy, and a wave
// without a sampler chunk (its chunk at offset 36 is "data" and it does not end in a sampler
// chunk) gets 44 bytes written before its data, where the conversion inserts its sampler chunk.
// Nothing is read but those two ids, nothing is checked, nothing is synced.
//
//   bench_floor_copy FOLDER WAVE...

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr off_t kDataChunkAt = 36;  // after "RIFF", size, "WAVE" and a 16-byte "fmt " chunk
constexpr std::string_view kDataId = "data";
constexpr std::string_view kSamplerId = "smpl";
constexpr std::array<char, 44> kInsertedChunk{};  // the size of a sampler chunk without loops

bool idAt(int fd, off_t offset, std::string_view id) {
    std::array<char, 4> bytes{};
    return ::pread(fd, bytes.data(), bytes.size(), offset) == static_cast<ssize_t>(bytes.size()) &&
           std::string_view(bytes.data(), bytes.size()) == id;
}

int fail(const std::string& what) {
    std::fprintf(stderr, "bench_floor_copy: %s: %s\n", what.c_str(), std::strerror(errno));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_floor_copy FOLDER WAVE...\n");
        return 2;
    }
    const std::string folder = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string wave = argv[i];
        const std::string copy = folder + "/" + wave.substr(wave.rfind('/') + 1);
        const int in = ::open(wave.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat status {};
        if (in < 0 || ::fstat(in, &status) != 0) return fail(wave);
        const int out = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (out < 0) return fail(copy);

        const bool insert = idAt(in, kDataChunkAt, kDataId) &&
                            !idAt(in, status.st_size - static_cast<off_t>(kInsertedChunk.size()), kSamplerId);
        loff_t from = 0;
        auto left = static_cast<std::size_t>(status.st_size);
        const auto move = [&](std::size_t count) {
            while (count > 0) {
                const ssize_t moved = ::copy_file_range(in, &from, out, nullptr, count, 0);
                if (moved <= 0) return false;
                count -= static_cast<std::size_t>(moved);
                left -= static_cast<std::size_t>(moved);
            }
            return true;
        };
        if (insert && (!move(kDataChunkAt) || ::write(out, kInsertedChunk.data(), kInsertedChunk.size()) != static_cast<ssize_t>(kInsertedChunk.size()))) {
            return fail(copy);
        }
        if (!move(left) || ::close(out) != 0) return fail(copy);
        ::close(in);
    }
    return 0;
}
