#pragma once
// The reader of Hydrogen drum kits: a kit folder's drumkit.xml, as a model of the kit. Each
// instrument in list order, with the key the drum machine plays it from, its velocity layers and
// their sounds, and what the instrument sets that a sampler program cannot carry, so that the
// conversion can report it. Three layouts are read: the sound named in the instrument itself (the
// oldest kits), layers in the instrument, and layers in instrument components (newer kits).

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tembrola {

inline constexpr std::string_view kHydrogenKitFile = "drumkit.xml";
// A kit's text is a few hundred KiB and nests 6 elements deep; one past these bounds is refused
// before it can ask for unbounded memory, time or depth.
inline constexpr std::size_t kHydrogenMaxKitBytes = 16 * 1024 * 1024;
inline constexpr std::size_t kHydrogenMaxDepth = 32;
// The drum machine plays instrument i (0-based, in list order) from key 36 + i.
inline constexpr unsigned kHydrogenFirstKey = 36;
inline constexpr unsigned kHydrogenLastKey = 120;  // the highest key of a program
// A layer's velocities run 0..1 in the kit and 0..127 on a key.
inline constexpr unsigned kHydrogenHighestVelocity = 127;

struct HydrogenVelocities {
    std::uint8_t low = 0;
    std::uint8_t high = kHydrogenHighestVelocity;
    bool operator==(const HydrogenVelocities&) const = default;
};

struct HydrogenLayer {
    std::string filename;          // as the kit writes it
    std::filesystem::path sound;   // the kit folder joined with filename, normalised; never outside it
    double minVelocity = 0;        // as written, 0..1
    double maxVelocity = 1;
    // The key velocities v the layer sounds at: minVelocity <= v / 127 <= maxVelocity.
    HydrogenVelocities velocities;
    double gain = 1;
    double pitch = 0;              // semitones, fractional
    std::size_t component = 0;     // the instrument component it belongs to (0 in the older layouts)
};

// What an instrument sets away from a plain sound on its key.
enum class HydrogenSetting : std::uint8_t {
    volume,       // volume other than 1
    pan,          // pan_L and pan_R differ
    gain,         // the instrument's, a component's or a layer's gain other than 1
    muteGroup,    // muteGroup 0 or more
    exclude,      // exclude lists instruments it stops
    filter,       // the filter is on and not open (cutoff below 1 or resonance above 0)
    envelope,     // Attack, Decay, Sustain, Release other than 0, 0, 1, 1000
    randomPitch,  // randomPitchFactor above 0
    muted,        // isMuted
    stopNote,     // isStopNote: a note-off stops the sound
    effects,      // an effect send (FX1Level ...) above 0
    components,   // more than one instrument component: their layers sound together
};
inline constexpr std::size_t kHydrogenSettingCount = static_cast<std::size_t>(HydrogenSetting::components) + 1;

struct HydrogenInstrument {
    std::size_t position = 0;           // in the instrument list, 0-based
    std::optional<std::uint8_t> key;    // 36 + position, none past key 120
    int id = 0;
    std::string name;                   // as written, without the blanks around it (as all texts here)
    std::vector<HydrogenLayer> layers;  // in the kit's order; none for an empty slot
    double volume = 1;
    double panLeft = 1;
    double panRight = 1;
    double gain = 1;
    int muteGroup = -1;
    std::vector<int> excluded;          // the ids that exclude names
    std::bitset<kHydrogenSettingCount> settings;

    bool sets(HydrogenSetting setting) const { return settings.test(static_cast<std::size_t>(setting)); }
};

// What the reader left out of a kit that it read.
enum class HydrogenIssue : std::uint8_t {
    pastLastKey,       // instruments past key 120: in the model, without a key
    layerNoVelocity,   // a layer whose range holds no velocity 0..127: left out
};

struct HydrogenReport {
    HydrogenIssue issue;
    std::string text;
};

struct HydrogenKit {
    std::filesystem::path folder;
    std::string name;
    std::vector<HydrogenInstrument> instruments;
    std::vector<HydrogenReport> reports;
};

// A kit, or the reason it was refused.
struct HydrogenKitRead {
    std::optional<HydrogenKit> kit;
    std::string failure;
};

// Refusals name the kit's drumkit.xml and, for its text, the line: XML that is not well-formed
// (with pugixml's reason and the byte it found it at), a root that is not drumkit_info, a missing
// required element (the kit's name, the instrument list, an instrument's id and name, a layer's
// filename), a value that is not a number or not true or false, and a sound whose path leaves
// the kit folder (absolute, or climbing out with "..").
HydrogenKitRead readHydrogenKitText(std::string_view xml, const std::filesystem::path& kitFolder);
// The same on kitFolder's drumkit.xml; a file that cannot be read is refused with the system's reason.
HydrogenKitRead readHydrogenKit(const std::filesystem::path& kitFolder);

}  // namespace tembrola
