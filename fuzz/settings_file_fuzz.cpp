// The settings file loader on arbitrary bytes: the strings it gives stay within the stored-length
// limit, saving them loads them back unchanged, and loading from a file gives what the bytes give.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <span>
#include <string>

#include "app/settings_file.h"
#include "fuzz/fuzz_check.h"

using namespace tembrola;
using fuzz::require;

namespace {

// One file per process, rewritten for every input and removed at exit.
class ScratchFile {
public:
    ScratchFile() {
        std::random_device random;
        path_ = std::filesystem::temp_directory_path() / ("tembrola-fuzz-settings-" + std::to_string(random()) + std::to_string(random()));
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    ~ScratchFile() {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

const std::filesystem::path& scratchFile() {
    static const ScratchFile file;
    return file.path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const SettingsFile settings = parseSettings(bytes);
    require(settings.kitFolder.size() <= kMaxStoredStringLength && settings.reservedText.size() <= kMaxStoredStringLength,
            "no string beyond the stored-length limit");
    require(parseSettings(serializeSettings(settings)) == settings, "saved settings load back unchanged");

    {
        std::ofstream out(scratchFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        require(out.good(), "the scratch file is written");
    }
    require(loadSettings(scratchFile()) == settings, "loading the file gives what its bytes give");
    return 0;
}
