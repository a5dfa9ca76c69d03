#pragma once
// What an independent reader (libsndfile) finds in a wave file.

#include <cstdint>
#include <filesystem>
#include <optional>

#ifdef TEMBROLA_HAVE_SNDFILE
#include <sndfile.h>
#endif

namespace tembrola::testing {

struct SndfileView {
    std::int64_t frames = 0;
    int sampleRate = 0;
    std::optional<int> baseNote;  // the sampler chunk's unity note, when it finds one
};

#ifdef TEMBROLA_HAVE_SNDFILE
inline constexpr bool kHaveSndfile = true;

inline std::optional<SndfileView> readWithSndfile(const std::filesystem::path& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return std::nullopt;
    SndfileView view{info.frames, info.samplerate, std::nullopt};
    SF_INSTRUMENT instrument{};
    if (sf_command(file, SFC_GET_INSTRUMENT, &instrument, sizeof instrument) == SF_TRUE) view.baseNote = instrument.basenote;
    sf_close(file);
    return view;
}
#else
// Builds without libsndfile (Windows) leave the checks out: callers test kHaveSndfile first.
inline constexpr bool kHaveSndfile = false;
inline std::optional<SndfileView> readWithSndfile(const std::filesystem::path&) { return std::nullopt; }
#endif

}  // namespace tembrola::testing
