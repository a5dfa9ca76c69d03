// The Hydrogen kit reader on arbitrary text: it either refuses the kit with a message naming its
// file, or gives instruments in list order on keys 36..120 (none past), whose layers sound at a
// range of velocities 0..127 from sounds inside the kit folder.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "hydrogen/hydrogen_kit.h"

using namespace tembrola;
using fuzz::require;

namespace {

const std::filesystem::path kFolder = "kit";

bool insideFolder(const std::filesystem::path& sound) {
    const std::filesystem::path relative = sound.lexically_relative(kFolder);
    return !relative.empty() && *relative.begin() != ".." && !relative.is_absolute();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    const HydrogenKitRead read = readHydrogenKitText(xml, kFolder);
    require(read.kit.has_value() != !read.failure.empty(), "a kit is read, or refused with a message");
    if (!read.kit) {
        require(read.failure.starts_with((kFolder / kHydrogenKitFile).string()), "a refusal names the kit's file");
        return 0;
    }
    for (std::size_t i = 0; i < read.kit->instruments.size(); ++i) {
        const HydrogenInstrument& instrument = read.kit->instruments[i];
        require(instrument.position == i, "instruments come in list order");
        const bool keyed = kHydrogenFirstKey + i <= kHydrogenLastKey;
        require(instrument.key.has_value() == keyed && (!keyed || *instrument.key == kHydrogenFirstKey + i), "an instrument plays from 36 + its position, up to 120");
        for (const HydrogenLayer& layer : instrument.layers) {
            require(layer.velocities.low <= layer.velocities.high && layer.velocities.high <= kHydrogenHighestVelocity, "a layer sounds at a range of velocities");
            require(!layer.filename.empty() && insideFolder(layer.sound), "a layer's sound lies inside the kit folder");
        }
    }
    for (const HydrogenReport& report : read.kit->reports) require(!report.text.empty(), "every report has its text");
    return 0;
}
