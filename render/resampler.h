#pragma once
// A stream of frames at another rate, through libsamplerate's best sinc converter: the one
// resampler of the preview, with no interpolation of its own.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace tembrola {

// The ratios (output frames per source frame) the converter takes: 1/256 to 256.
inline constexpr double kLowestResampleRatio = 1.0 / 256;
inline constexpr double kHighestResampleRatio = 256;
bool resampleRatioWithinRange(double ratio);

// Fills into (whole frames, channel after channel) with the source's next frames and returns how
// many frames it gave: fewer than into holds, down to 0, only where the source ends.
using FramePull = std::function<std::size_t(std::span<float> into)>;

// The source at ratio into out (whole frames of channels samples): returns the frames written,
// fewer than out holds only where the source ends. Throws std::runtime_error with the converter's
// reason when it fails, std::invalid_argument for a ratio outside the range.
std::size_t resample(std::uint16_t channels, double ratio, const FramePull& pull, std::span<float> out);

}  // namespace tembrola
