// The least a batch of program files can cost: COUNT files of SIZE bytes written into FOLDER the
// way the program writes each file (an exclusively created temporary file beside the target,
// one write, close, rename over the target), with no program logic around it. With --fsync,
// each file is also synced before its rename, as the program's writer does.
//
//   bench_floor_writer FOLDER COUNT SIZE [--fsync]

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

int fail(const std::string& what) {
    std::fprintf(stderr, "bench_floor_writer: %s: %s\n", what.c_str(), std::strerror(errno));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc > 5 || (argc == 5 && std::string_view(argv[4]) != "--fsync")) {
        std::fprintf(stderr, "usage: bench_floor_writer FOLDER COUNT SIZE [--fsync]\n");
        return 2;
    }
    const std::string folder = argv[1];
    const long count = std::atol(argv[2]);
    const std::vector<unsigned char> bytes(static_cast<std::size_t>(std::atol(argv[3])), 0x5A);
    const bool sync = argc == 5;

    for (long i = 0; i < count; ++i) {
        const std::string target = folder + "/" + std::to_string(i) + ".s3p";
        const std::string temporary = folder + "/." + std::to_string(i) + ".s3p.tmp";
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) return fail(temporary);
        if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return fail(temporary);
        if (sync && ::fsync(fd) != 0) return fail(temporary);
        if (::close(fd) != 0) return fail(temporary);
        if (::rename(temporary.c_str(), target.c_str()) != 0) return fail(target);
    }
    return 0;
}
