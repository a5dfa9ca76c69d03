/*
 * Serves positioned reads of a wave in memory by copying from the caller's bytes.
 */
#include "wave/wave_source.h"

#include <algorithm>
#include <cstddef>

namespace tembrola {

bool MemoryWaveSource::readAt(std::uint64_t offset, std::span<std::uint8_t> into) {
    // Subtracting after the first test avoids a sum that could wrap.
    if (offset > bytes_.size() || bytes_.size() - offset < into.size()) return false;
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), into.size(), into.begin());
    return true;
}

}  // namespace tembrola
