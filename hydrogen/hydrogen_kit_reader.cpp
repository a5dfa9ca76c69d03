/*
 * Turns the XML text of a drum kit into a HydrogenKit, or into a failure message and no kit. The
 * bytes go from readHydrogenKit to readHydrogenKitText, which tests size, syntax and nesting depth
 * in that order before KitReader walks the instruments. KitText serves as the shared source of
 * values and line numbers; a value it cannot accept is thrown as a Refusal and caught in
 * readHydrogenKitText, so one damaged value ends the whole read. What is readable but cannot be
 * played or carried becomes a report or a setting bit, and reading goes on.
 */
#include "hydrogen/hydrogen_kit.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>
#include <utility>

#include "files/input_file.h"
#include "files/messages.h"
#include "files/path_text.h"
#include "files/refusal.h"
#include "files/text_encoding.h"

namespace tembrola {
namespace {

namespace fs = std::filesystem;

// The elements of drumkit.xml that the reader takes.
namespace element {
constexpr const char* kit = "drumkit_info";
constexpr const char* name = "name";
constexpr const char* instrumentList = "instrumentList";
constexpr const char* instrument = "instrument";
// Names both an instrument's own number and the entries inside exclude.
constexpr const char* id = "id";
constexpr const char* component = "instrumentComponent";
constexpr const char* layer = "layer";
constexpr const char* filename = "filename";
constexpr const char* minVelocity = "min";
constexpr const char* maxVelocity = "max";
// Read at three levels: instrument, component and layer. A value other than unity at one of them
// sets the same gain setting.
constexpr const char* gain = "gain";
constexpr const char* pitch = "pitch";
constexpr const char* volume = "volume";
constexpr const char* panLeft = "pan_L";
constexpr const char* panRight = "pan_R";
constexpr const char* muteGroup = "muteGroup";
constexpr const char* exclude = "exclude";
constexpr const char* filterActive = "filterActive";
constexpr const char* filterCutoff = "filterCutoff";
constexpr const char* filterResonance = "filterResonance";
constexpr const char* randomPitch = "randomPitchFactor";
constexpr const char* muted = "isMuted";
constexpr const char* stopNote = "isStopNote";
}  // namespace element

// The envelope of a new instrument in the drum machine, under which a sound plays as it is.
struct NeutralValue {
    const char* element;
    double value;
};
// These values are also the fallbacks for absent elements, so an instrument that says nothing
// about its envelope counts as neutral.
constexpr NeutralValue kNeutralEnvelope[] = {{"Attack", 0}, {"Decay", 0}, {"Sustain", 1}, {"Release", 1000}};
constexpr const char* kEffectSends[] = {"FX1Level", "FX2Level", "FX3Level", "FX4Level"};
constexpr double kUnity = 1;  // a volume, a side of the pan or a gain that leaves the sound as it is
constexpr double kOpenFilterCutoff = 1;
// Stands for an absent group too. Group 0 is a real group, so tests must compare with this value
// and not with zero.
constexpr int kNoMuteGroup = -1;

// A layer's velocities as the kit writes them: 0 the softest, 1 the loudest.
constexpr double kSoftest = 0;
constexpr double kLoudest = 1;
// Kits write velocities to six digits: one that stands for v / 127 lies this close to v.
constexpr double kVelocityTolerance = 1e-4;

constexpr std::string_view kBlanks = " \t\r\n";

// Gives a view into the same characters, so the argument's text must outlive the result. Text of
// blanks alone gives an empty view.
std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The kit's text, for the lines that refusals name, and the values of its elements.
class KitText {
public:
    // Keeps a view of the XML, not a copy: the caller's text must outlive this object.
    KitText(std::string_view xml, std::string file) : xml_(xml), file_(std::move(file)) {}

    const std::string& file() const { return file_; }

    std::size_t lineAt(std::ptrdiff_t offset) const {
        const std::size_t end = offset < 0 ? 0 : std::min(static_cast<std::size_t>(offset), xml_.size());
        return 1 + static_cast<std::size_t>(std::count(xml_.begin(), xml_.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
    }
    std::size_t lineOf(pugi::xml_node node) const { return lineAt(node.offset_debug()); }

    // Thrown inside the reader; readHydrogenKitText gives it back as the failure.
    [[noreturn]] void refuse(std::string message) const { throw Refusal{RefusalKind::unreadable, std::move(message)}; }

    // Takes the first child of that name. The refusal gives the parent's line, as an absent child
    // has none.
    pugi::xml_node required(pugi::xml_node parent, const char* name) const {
        const pugi::xml_node child = parent.child(name);
        if (!child) refuse(hydrogenElementMissing(file_, lineOf(parent), parent.name(), name));
        return child;
    }

    // An absent element gives nullopt, while one that is present but empty or damaged is refused.
    // The text is trimmed first because from_chars skips no blanks; the test of end refuses a
    // tail, as in "1.5x", and isfinite refuses "inf" and "nan", which from_chars accepts.
    std::optional<double> number(pugi::xml_node parent, const char* name) const {
        const pugi::xml_node child = parent.child(name);
        if (!child) return std::nullopt;
        const std::string_view text = trimmed(child.child_value());
        double value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
            refuse(hydrogenBadValue(file_, lineOf(child), name, text, kHydrogenNumber));
        }
        return value;
    }
    // The fallback stands in for an absent element alone; a damaged one is still refused.
    double number(pugi::xml_node parent, const char* name, double fallback) const { return number(parent, name).value_or(fallback); }

    // Parsing stops at the first character that is no digit, so "3.0" is refused rather than cut
    // to 3. A number too large for int is refused through error.
    int wholeNumber(pugi::xml_node node) const {
        const std::string_view text = trimmed(node.child_value());
        int value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
            refuse(hydrogenBadValue(file_, lineOf(node), node.name(), text, kHydrogenWholeNumber));
        }
        return value;
    }
    int wholeNumber(pugi::xml_node parent, const char* name, int fallback) const {
        const pugi::xml_node child = parent.child(name);
        return child ? wholeNumber(child) : fallback;
    }

    // Absent means false. The words must match exactly, so "True" and "1" are refused.
    bool truth(pugi::xml_node parent, const char* name) const {
        const pugi::xml_node child = parent.child(name);
        if (!child) return false;
        const std::string_view text = trimmed(child.child_value());
        if (text == "true") return true;
        if (text != "false") refuse(hydrogenBadValue(file_, lineOf(child), name, text, kHydrogenTrueOrFalse));
        return false;
    }

private:
    std::string_view xml_;
    std::string file_;
};

// The key velocities v with min <= v / 127 <= max, as the drum machine picks a layer; none when
// the range holds no velocity.
std::optional<HydrogenVelocities> velocitiesOf(double min, double max) {
    // The tolerance undoes the rounding of six-digit values. A min of 0.393701 gives 50.000027,
    // which ceil alone would raise to 51; a max of 0.503937 gives 63.999999, which floor alone
    // would drop to 63. With it they become 50 and 64.
    constexpr double highest = kHydrogenHighestVelocity;
    const double low = std::max(std::ceil(min * highest - kVelocityTolerance), 0.0);
    const double high = std::min(std::floor(max * highest + kVelocityTolerance), highest);
    // A range between two neighbouring velocities is empty: 0.501 to 0.503 gives 63.627 to 63.881,
    // so low is 64 and high is 63. Past this test both lie between 0 and the highest velocity,
    // which the casts below rely on.
    if (low > high) return std::nullopt;
    return HydrogenVelocities{static_cast<std::uint8_t>(low), static_cast<std::uint8_t>(high)};
}

// The sound that filename names inside the kit folder; none when the name leaves the folder.
std::optional<fs::path> soundInKit(const fs::path& folder, std::string_view filename) {
    const fs::path relative = toFsPath(filename);
    // Joining a rooted path to the folder would replace the folder, in whole or in part, so such
    // names stop here.
    if (relative.has_root_name() || relative.has_root_directory()) return std::nullopt;
    // Normalising folds inner steps, so "a/../b.wav" becomes "b.wav" and "a/../../b.wav" becomes
    // "../b.wav". A ".." that survives in a relative path stands at the front, hence the test of
    // the first part alone. This works on the text; the sound need not exist.
    const fs::path normal = relative.lexically_normal();
    if (!normal.empty() && *normal.begin() == "..") return std::nullopt;
    return folder / normal;
}

// Builds one kit from one parsed document. It borrows the text and the folder, which must outlive
// it, and read gives kit_ away, so each reader serves for a single call.
class KitReader {
public:
    KitReader(const KitText& text, const fs::path& folder) : text_(text), folder_(folder) {}

    HydrogenKit read(const pugi::xml_document& document) {
        const pugi::xml_node root = document.document_element();
        if (std::string_view(root.name()) != element::kit) text_.refuse(hydrogenNotAKit(text_.file(), root.name()));
        kit_.folder = folder_;
        kit_.name = trimmed(text_.required(root, element::name).child_value());
        std::string pastLastKey;
        // An empty list is accepted and gives a kit without instruments; an absent one is refused.
        for (const pugi::xml_node node : text_.required(root, element::instrumentList).children(element::instrument)) {
            // The position is the count of instruments read so far. One past the last key is
            // therefore still stored, without a key, and indexes into kit_.instruments stay equal
            // to positions.
            HydrogenInstrument instrument = readInstrument(node, kit_.instruments.size());
            if (!instrument.key) {
                if (!pastLastKey.empty()) pastLastKey += ", ";
                pastLastKey += escapedText(instrument.name) + " (key " + std::to_string(kHydrogenFirstKey + instrument.position) + ")";
            }
            kit_.instruments.push_back(std::move(instrument));
        }
        // One report names them all, each with the key it would have had.
        if (!pastLastKey.empty()) kit_.reports.push_back({HydrogenIssue::pastLastKey, hydrogenPastLastKey(kHydrogenLastKey, pastLastKey)});
        return std::move(kit_);
    }

private:
    HydrogenInstrument readInstrument(pugi::xml_node node, std::size_t position) {
        HydrogenInstrument instrument;
        instrument.position = position;
        // Compared as a position before the sum is narrowed to eight bits. With the manual's keys
        // 36 to 120, position 84 gets key 120 and position 85 gets none.
        if (position <= kHydrogenLastKey - kHydrogenFirstKey) instrument.key = static_cast<std::uint8_t>(kHydrogenFirstKey + position);
        instrument.id = text_.wholeNumber(text_.required(node, element::id));
        instrument.name = trimmed(text_.required(node, element::name).child_value());
        // The name has to be set before the layers are read, because their refusals and reports
        // quote it.
        readSettings(node, instrument);

        // Both a count and the index given to each layer. A component without layers still counts,
        // so two components set the setting even if just one has sounds.
        std::size_t components = 0;
        for (const pugi::xml_node component : node.children(element::component)) {
            if (text_.number(component, element::gain, kUnity) != kUnity) note(instrument, HydrogenSetting::gain);
            for (const pugi::xml_node layer : component.children(element::layer)) readLayer(layer, components, instrument);
            ++components;
        }
        if (components > 1) note(instrument, HydrogenSetting::components);
        // Layers that stand directly in the instrument are read only when it has no component, and
        // they all belong to component 0.
        if (components == 0) {
            for (const pugi::xml_node layer : node.children(element::layer)) readLayer(layer, 0, instrument);
            // The oldest kits name one sound in the instrument itself, for every velocity.
            if (!node.child(element::layer) && node.child(element::filename)) instrument.layers.push_back(layerOf(node.child(element::filename), instrument));
        }
        return instrument;
    }

    void readSettings(pugi::xml_node node, HydrogenInstrument& instrument) {
        instrument.volume = text_.number(node, element::volume, kUnity);
        instrument.panLeft = text_.number(node, element::panLeft, kUnity);
        instrument.panRight = text_.number(node, element::panRight, kUnity);
        instrument.gain = text_.number(node, element::gain, kUnity);
        instrument.muteGroup = text_.wholeNumber(node, element::muteGroup, kNoMuteGroup);
        // An absent exclude gives a null node, which has no children, so the loop does nothing.
        for (const pugi::xml_node id : node.child(element::exclude).children(element::id)) instrument.excluded.push_back(text_.wholeNumber(id));

        if (instrument.volume != kUnity) note(instrument, HydrogenSetting::volume);
        // The sides are compared with each other, not with unity: 0.5 on both is no pan.
        if (instrument.panLeft != instrument.panRight) note(instrument, HydrogenSetting::pan);
        if (instrument.gain != kUnity) note(instrument, HydrogenSetting::gain);
        if (instrument.muteGroup > kNoMuteGroup) note(instrument, HydrogenSetting::muteGroup);
        if (!instrument.excluded.empty()) note(instrument, HydrogenSetting::exclude);
        // Read whether on or not, so that a damaged value is refused either way.
        const bool filterActive = text_.truth(node, element::filterActive);
        const double cutoff = text_.number(node, element::filterCutoff, kOpenFilterCutoff);
        const double resonance = text_.number(node, element::filterResonance, 0);
        // An inactive filter changes nothing whatever its values. An active one counts when it is
        // partly closed or has resonance.
        if (filterActive && (cutoff < kOpenFilterCutoff || resonance > 0)) note(instrument, HydrogenSetting::filter);
        for (const NeutralValue& neutral : kNeutralEnvelope) {
            // Several values away from neutral set the same bit, so the instrument is listed once.
            if (text_.number(node, neutral.element, neutral.value) != neutral.value) note(instrument, HydrogenSetting::envelope);
        }
        if (text_.number(node, element::randomPitch, 0) > 0) note(instrument, HydrogenSetting::randomPitch);
        if (text_.truth(node, element::muted)) note(instrument, HydrogenSetting::muted);
        if (text_.truth(node, element::stopNote)) note(instrument, HydrogenSetting::stopNote);
        for (const char* send : kEffectSends) {
            if (text_.number(node, send, 0) > 0) note(instrument, HydrogenSetting::effects);
        }
    }

    // Checks every value of the layer before deciding whether to keep it, so a damaged number
    // refuses the kit even in a layer that no velocity plays.
    void readLayer(pugi::xml_node node, std::size_t component, HydrogenInstrument& instrument) {
        HydrogenLayer layer = layerOf(text_.required(node, element::filename), instrument);
        layer.component = component;
        // A layer without min and max covers the whole range, 0 to 1.
        layer.minVelocity = text_.number(node, element::minVelocity, kSoftest);
        layer.maxVelocity = text_.number(node, element::maxVelocity, kLoudest);
        layer.gain = text_.number(node, element::gain, kUnity);
        layer.pitch = text_.number(node, element::pitch, 0);
        const std::optional<HydrogenVelocities> velocities = velocitiesOf(layer.minVelocity, layer.maxVelocity);
        // The report quotes the kit's own text for the range; an absent min or max shows as empty.
        if (!velocities) {
            kit_.reports.push_back({HydrogenIssue::layerNoVelocity,
                                    hydrogenLayerNoVelocity(instrument.name, layer.filename, trimmed(node.child(element::minVelocity).child_value()),
                                                            trimmed(node.child(element::maxVelocity).child_value()))});
            // Returns before the gain is noted: a dropped layer adds no setting to its instrument.
            return;
        }
        layer.velocities = *velocities;
        if (layer.gain != kUnity) note(instrument, HydrogenSetting::gain);
        instrument.layers.push_back(std::move(layer));
    }

    // A layer of the sound that a filename element names, over every velocity.
    HydrogenLayer layerOf(pugi::xml_node filename, const HydrogenInstrument& instrument) const {
        HydrogenLayer layer;
        layer.filename = trimmed(filename.child_value());
        // An empty name would resolve to the kit folder itself.
        if (layer.filename.empty()) text_.refuse(hydrogenBadValue(text_.file(), text_.lineOf(filename), element::filename, layer.filename, kHydrogenSoundName));
        const std::optional<fs::path> sound = soundInKit(folder_, layer.filename);
        if (!sound) text_.refuse(hydrogenSoundOutsideKit(text_.file(), text_.lineOf(filename), instrument.name, layer.filename));
        layer.sound = *sound;
        return layer;
    }

    // The enumerator's value is the bit's index in settings.
    static void note(HydrogenInstrument& instrument, HydrogenSetting setting) { instrument.settings.set(static_cast<std::size_t>(setting)); }

    const KitText& text_;
    const fs::path& folder_;
    HydrogenKit kit_;
};

// The first element that lies deeper than kHydrogenMaxDepth, walked without recursion.
pugi::xml_node tooDeep(const pugi::xml_document& document) {
    struct DepthWalker : pugi::xml_tree_walker {
        pugi::xml_node found;
        bool for_each(pugi::xml_node& node) override {
            // The root element has depth() 0, so the walk stops at the first node whose depth()
            // equals the limit. If none does, found stays null, which the caller tests as false.
            if (static_cast<std::size_t>(depth()) < kHydrogenMaxDepth) return true;
            found = node;
            return false;
        }
    } walker;
    pugi::xml_node top = document;  // a handle: traverse does not change the tree
    top.traverse(walker);
    return walker.found;
}

}  // namespace

HydrogenKitRead readHydrogenKitText(std::string_view xml, const fs::path& kitFolder) {
    const KitText text(xml, fromFsPath(kitFolder / kHydrogenKitFile));
    // Tested before parsing, so an oversized text costs no tree.
    if (xml.size() > kHydrogenMaxKitBytes) return {std::nullopt, hydrogenTooLarge(text.file(), kHydrogenMaxKitBytes)};
    // Owns the tree that every node handle points into, so it must live until the reader is done.
    // load_buffer works on its own copy, which leaves xml unchanged for counting lines.
    pugi::xml_document document;
    // Kits are UTF-8; read as such, pugixml's offsets are offsets into xml.
    const pugi::xml_parse_result parsed = document.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        return {std::nullopt, hydrogenMalformed(text.file(), text.lineAt(parsed.offset), static_cast<std::size_t>(std::max<std::ptrdiff_t>(parsed.offset, 0)),
                                                parsed.description())};
    }
    if (const pugi::xml_node deep = tooDeep(document)) return {std::nullopt, hydrogenTooDeep(text.file(), text.lineOf(deep), kHydrogenMaxDepth)};
    try {
        // Only a Refusal becomes a failure message; other exceptions, such as running out of
        // memory, pass to the caller.
        return {KitReader(text, kitFolder).read(document), {}};
    } catch (const Refusal& refusal) {
        return {std::nullopt, refusal.text};
    }
}

HydrogenKitRead readHydrogenKit(const fs::path& kitFolder) {
    const fs::path file = kitFolder / kHydrogenKitFile;
    // Asks for one byte past the limit: a longer file cut at exactly the limit would look like one
    // that fits.
    const InputBytes input = readRegularFile(file, kHydrogenMaxKitBytes + 1);
    if (!input.failure.empty()) return {std::nullopt, failedOn(kCannotRead, fromFsPath(file), input.failure)};
    // Borrows input.bytes, which stay alive until the call below has returned.
    const std::string_view xml(reinterpret_cast<const char*>(input.bytes.data()), input.bytes.size());
    return readHydrogenKitText(xml, kitFolder);
}

}  // namespace tembrola
