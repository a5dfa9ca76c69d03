#pragma once
// The words of the model batch: its file chooser's filters, its warnings and its question.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tembrola {

inline constexpr std::string_view kWavFileFilter = "Wav Files (*.wav)|*.wav";
// The Top Model chooser's filters: kWavFileFilter first, which it opens on, then "Sound Files" of
// every extension of soundExtensions (given as ".flac"): "...|Sound Files (*.wav;*.flac)|*.wav;*.flac".
std::string modelFileFilter(std::span<const std::string_view> soundExtensions);
inline constexpr std::string_view kSharedModelSampleNamesWarning =
    "Some programs of this batch share a sample name, and the sampler finds one sample for all of them:";
inline constexpr std::string_view kSharedProgramNamesWarning =
    "Some programs of this batch share a program name, and the sampler keeps only one program of each name:";
// A sound of the model batch that is not a .wav file: "Skipped NAME: it is not a .wav file" and the hint.
std::string soundLeftOut(std::string_view sound, std::string_view hint);
// The desktop's question before a model batch of sounds that are not all 16-bit PCM WAV files:
// those sounds, one a line, and the converted folder of each sound's folder, in their order, where
// their waves would be decoded.
std::string decodeModelSoundsQuestion(const std::vector<std::string>& sounds, const std::vector<std::string>& folders);

}  // namespace tembrola
