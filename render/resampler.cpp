/*
 * Converts by pulling: resample asks libsamplerate for output until out is full, and the converter
 * calls back through pullFrames for source blocks whenever it needs input, until the source gives
 * none.
 */
#include "render/resampler.h"

#include <samplerate.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tembrola {
namespace {

constexpr std::size_t kPullFrames = 4096;

struct PullState {
    const FramePull* pull;
    std::uint16_t channels;
    std::vector<float> buffer;
};

long pullFrames(void* data, float** frames) {
    auto& state = *static_cast<PullState*>(data);
    // A short block is passed on as it is; only a count of 0 tells the converter that the source
    // has ended.
    const std::size_t got = (*state.pull)(state.buffer);
    *frames = state.buffer.data();
    return static_cast<long>(got);
}

struct StateDeleter {
    void operator()(SRC_STATE* state) const { src_delete(state); }
};

}  // namespace

bool resampleRatioWithinRange(double ratio) {
    // A NaN ratio fails both comparisons and so is refused.
    return ratio >= kLowestResampleRatio && ratio <= kHighestResampleRatio && src_is_valid_ratio(ratio) != 0;
}

std::size_t resample(std::uint16_t channels, double ratio, const FramePull& pull, std::span<float> out) {
    if (!resampleRatioWithinRange(ratio)) throw std::invalid_argument("resampling ratio " + std::to_string(ratio) + " is beyond 1/256..256");
    // Declared before the converter, which keeps its address, so that it is destroyed after it.
    // Stereo makes a buffer of 8192 floats.
    PullState pullState{&pull, channels, std::vector<float>(kPullFrames * channels)};
    int error = 0;
    const std::unique_ptr<SRC_STATE, StateDeleter> state(src_callback_new(pullFrames, SRC_SINC_BEST_QUALITY, channels, &error, &pullState));
    if (!state) throw std::runtime_error(std::string("the resampler cannot start: ") + src_strerror(error));
    const std::size_t wanted = out.size() / channels;
    std::size_t written = 0;
    while (written < wanted) {
        const long got = src_callback_read(state.get(), ratio, static_cast<long>(wanted - written), out.data() + written * channels);
        // Checked before the test for 0, since a failed read also returns 0 and would pass for the
        // source's end.
        if (got < 0 || src_error(state.get()) != 0) throw std::runtime_error(std::string("the resampler failed: ") + src_strerror(src_error(state.get())));
        if (got == 0) break;
        written += static_cast<std::size_t>(got);
    }
    return written;
}

}  // namespace tembrola
