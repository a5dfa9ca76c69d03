// Runs a fuzz target once on every input it is given, where libFuzzer is not linked (g++ builds).
// Arguments are files or folders; a folder gives each regular file in it, in name order.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> inputsOf(const fs::path& argument) {
    if (!fs::is_directory(argument)) return {argument};
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(argument)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t replayed = 0;
    for (int i = 1; i < argc; ++i) {
        const fs::path argument = argv[i];
        if (!fs::exists(argument)) {
            std::cerr << argument.string() << ": no such file or folder\n";
            return 1;
        }
        for (const fs::path& input : inputsOf(argument)) {
            std::ifstream in(input, std::ios::binary);
            const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            if (!in.good() && !in.eof()) {
                std::cerr << input.string() << ": cannot be read\n";
                return 1;
            }
            std::cerr << "replaying " << input.string() << '\n';
            // A copy of exactly its size, so that a read past the end is one ASan sees. An empty
            // input still comes with a valid pointer, as libFuzzer gives it.
            const std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
            static constexpr std::uint8_t kNoByte = 0;
            LLVMFuzzerTestOneInput(data.empty() ? &kNoByte : data.data(), data.size());
            ++replayed;
        }
    }
    if (replayed == 0) {
        std::cerr << "no inputs to replay\n";
        return 1;
    }
    std::cerr << "replayed " << replayed << " inputs\n";
    return 0;
}
