#pragma once
// What an independent reader (libsndfile) finds in a wave file.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include <sndfile.h>

namespace tembrola::testing {

// A loop as libsndfile gives it: its end is the frame after the loop.
struct SndfileLoop {
    int mode = 0;
    unsigned start = 0;
    unsigned end = 0;
    bool operator==(const SndfileLoop&) const = default;
};

struct SndfileView {
    std::int64_t frames = 0;
    int sampleRate = 0;
    std::optional<int> baseNote;  // the sampler chunk's unity note, when it finds one
    int channels = 0;
    int detune = 0;  // the pitch fraction in cents
    std::vector<SndfileLoop> loops;
    std::vector<std::int16_t> samples;  // every channel's, frame by frame
};

inline std::optional<SndfileView> readWithSndfile(const std::filesystem::path& path) {
    SF_INFO info{};
#ifdef _WIN32
    SNDFILE* file = sf_wchar_open(path.c_str(), SFM_READ, &info);  // Windows paths are wide
#else
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
#endif
    if (file == nullptr) return std::nullopt;
    SndfileView view;
    view.frames = info.frames;
    view.sampleRate = info.samplerate;
    view.channels = info.channels;
    SF_INSTRUMENT instrument{};
    if (sf_command(file, SFC_GET_INSTRUMENT, &instrument, sizeof instrument) == SF_TRUE) {
        view.baseNote = instrument.basenote;
        view.detune = instrument.detune;
        for (int loop = 0; loop < instrument.loop_count; ++loop)
            view.loops.push_back({instrument.loops[loop].mode, instrument.loops[loop].start, instrument.loops[loop].end});
    }
    view.samples.resize(static_cast<std::size_t>(info.frames * info.channels));
    const sf_count_t read = sf_readf_short(file, view.samples.data(), info.frames);
    sf_close(file);
    if (read != info.frames) return std::nullopt;
    return view;
}

}  // namespace tembrola::testing
