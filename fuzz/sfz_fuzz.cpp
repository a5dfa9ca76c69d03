// The SFZ reader on arbitrary text: it either refuses the instrument with a message naming a file
// and line, or gives regions whose every value lies inside its opcode's range, with one report per
// kind. The input is the main file, then the files it may include, each after a NUL byte; an
// include whose name begins with digits gets the file of that number (modulo their count), so that
// "1", "01" and "001" are three names of one file and includes can nest as deep as they like.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "sfz/sfz.h"

using namespace tembrola;
using fuzz::require;

namespace {

constexpr std::uint64_t kLastFrame = std::uint64_t{1} << 32;

bool isKey(std::int32_t key) { return key >= 0 && key <= 127; }

void checkRegion(const SfzRegion& region) {
    // A built-in sound's region is left out; a default_path may still make a path begin with '*'.
    require(!region.sample.empty(), "a region plays a sound file");
    require(region.place.line >= 1, "a region has its line");
    require(isKey(region.lowKey - region.keyShift) && isKey(region.highKey - region.keyShift), "keys are keys before their shift");
    require(region.lowKey <= region.highKey, "some key plays a region");
    require(!region.rootKey || isKey(*region.rootKey - region.keyShift), "the root is a key before its shift");
    require(region.keyShift >= -127 - 120 && region.keyShift <= 127 + 120, "the shift is note_offset and octave_offset");
    require(region.lowVelocity <= region.highVelocity && region.highVelocity <= 127 && region.lowVelocity >= 0, "some velocity plays a region");
    require(region.tune >= -9600 && region.tune <= 9600 && region.transpose >= -127 && region.transpose <= 127, "tunings lie in their ranges");
    require(region.offset <= kLastFrame && (!region.end || *region.end <= kLastFrame), "offset and end are frames");
    require((!region.loopStart || *region.loopStart <= kLastFrame) && (!region.loopEnd || *region.loopEnd <= kLastFrame), "loop points are frames");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> files;
    for (std::size_t start = 0;;) {
        const std::size_t end = input.find('\0', start);
        files.push_back(input.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    const SfzIncludes includes = [&](std::string_view name) -> SfzText {
        std::size_t number = 0;
        std::size_t digits = 0;
        while (digits < name.size() && digits < 9 && name[digits] >= '0' && name[digits] <= '9') number = number * 10 + static_cast<std::size_t>(name[digits++] - '0');
        if (digits == 0) return {std::nullopt, "No such file or directory"};
        return {std::string(files[number % files.size()]), {}};
    };
    const SfzRead read = readSfzText("main.sfz", files[0], "kit", includes);
    require(read.instrument.has_value() != !read.failure.empty(), "an instrument is read, or refused with a message");
    if (!read.instrument) {
        require(read.failure.find(", line ") != std::string::npos, "an error names its line");
        return 0;
    }
    require(read.instrument->regions.size() <= sfz::kMaxRegions, "at most so many regions");
    for (const SfzRegion& region : read.instrument->regions) checkRegion(region);
    std::set<std::pair<SfzIssue, std::string>> kinds;
    for (const SfzReport& report : read.instrument->reports) {
        require(!report.text.empty() && report.place.line >= 1, "every report has its text and line");
        const bool perName = report.issue == SfzIssue::opcodeSkipped || report.issue == SfzIssue::headerSkipped;
        require(kinds.emplace(report.issue, perName ? report.name : std::string()).second, "each kind is reported once");
    }
    return 0;
}
