// Every registered instrument format, from its reader through its plan (fuzz/instrument_formats_fuzz.h).

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "formats/instrument_formats.h"
#include "fuzz/instrument_formats_fuzz.h"

namespace {

// The folder the inputs are written to, gone when the fuzzer ends.
struct ScratchFolder {
    std::filesystem::path path = std::filesystem::temp_directory_path() / ("tembrola-fuzz-" + std::to_string(::getpid()));
    ~ScratchFolder() {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ScratchFolder folder;
    tembrola::fuzz::fuzzInstrumentFormats<tembrola::InstrumentFormats>(std::span(data, size), folder.path);
    return 0;
}
