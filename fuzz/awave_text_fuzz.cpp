// The Awave listing reader on arbitrary bytes: it either returns an instrument within the
// listing limits or fails after telling the user why.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "awave/awave_text.h"
#include "fuzz/fuzz_check.h"
#include "tests/support/recording_ui.h"

using namespace tembrola;
using fuzz::require;

// Each input gets its own stream and its own RecordingUi, so a message found after a refusal
// belongs to this input and not to an earlier one.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream text(std::string(reinterpret_cast<const char*>(data), size));
    testing::RecordingUi ui;
    const std::optional<AwaveInstrument> instrument = readAwaveText(text, ui);
    // A refused listing has no instrument to look into, so the message is the only property left
    // to hold.
    if (!instrument) {
        require(!ui.messages.empty(), "a listing that is refused has its message shown");
        return 0;
    }
    // The limits are inclusive: a name of exactly kAwaveMaxNameLength passes.
    require(instrument->instrumentName.size() <= kAwaveMaxNameLength, "the instrument name fits the name limit");
    require(instrument->layers.size() <= kAwaveMaxLayers, "at most 20 layers");
    for (const AwaveLayer& layer : instrument->layers) {
        require(layer.waveformCount() <= kAwaveMaxWaveforms, "at most 99 waveforms per layer");
        for (const AwaveWaveform& waveform : layer.waveforms) {
            require(waveform.waveName.size() <= kAwaveMaxNameLength, "a wave name fits the name limit");
            // Zero in the low key, the high key or the root breaks the property; no order between
            // the three is asked for.
            require(waveform.rangeLow != 0 && waveform.rangeHigh != 0 && waveform.rootKey != 0, "every key is a note");
        }
    }
    return 0;
}
