// The program file decoder on arbitrary bytes: a file it accepts is rebuilt byte for byte from
// what it decoded, and a file it refuses is refused at an offset inside the file or at its end.
// A file it accepts also gets its key map: every keygroup a band inside the picture, and the SVG
// document complete.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/fuzz_check.h"
#include "keymap/key_map.h"
#include "keymap/key_map_svg.h"
#include "programfile/program_file.h"
#include "programfile/program_file_reader.h"

using namespace tembrola;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const ProgramFileReadResult result = readProgramFile(bytes);
    if (!result.ok()) {
        require(result.error->offset <= size, "an error lies inside the file or at its end");
        require(!result.error->message().empty(), "an error has a message");
        return 0;
    }
    const ProgramFileContents& contents = result.contents;
    require(contents.keygroups.size() <= kMaxKeygroups, "at most 128 keygroups");
    require(size == programFileSize(contents.keygroups.size()), "the size is that of the keygroups read");
    const ProgramFile rebuilt = assembleProgramFile(contents.program, contents.keygroups);
    require(std::equal(rebuilt.begin(), rebuilt.end(), bytes.begin(), bytes.end()), "what was read rebuilds the file");
    // The names the inspect command shows, decoded from any nibbles.
    require(decodeSamplerName(contents.program, program_byte::programName).size() == kSamplerNameLength, "a program name has 12 characters");
    for (const KeygroupBlock& keygroup : contents.keygroups) {
        require(decodeSamplerName(keygroup, keygroup_byte::zone1SampleName).size() == kSamplerNameLength, "a sample name has 12 characters");
    }
    const KeyMap map = layOutKeyMap(contents);
    require(map.bands.size() == contents.keygroups.size(), "one band per keygroup");
    require(map.firstKey >= kLowestKey && map.lastKey <= kHighestKey, "the keyboard keeps to keys 0 to 127");
    for (const KeyMapBand& band : map.bands) {
        require(band.rect.x >= 0 && band.rect.y >= 0 && band.rect.right() <= map.width && band.rect.bottom() <= map.height, "a band lies inside the picture");
        require(!band.lines.empty(), "a band has a label");
    }
    require(keyMapSvg(map).ends_with("</svg>\n"), "the SVG document is complete");
    return 0;
}
