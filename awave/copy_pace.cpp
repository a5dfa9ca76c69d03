#include "awave/copy_pace.h"

#include <algorithm>
#include <utility>

namespace tembrola {

void CopyPace::copied(std::uint64_t bytes) {
    sinceDrain_ += bytes;
    if (sinceDrain_ < kDrainEveryBytes) return;
    sinceDrain_ %= kDrainEveryBytes;
    ui_.drainMessages();
    if (ui_.cancelRequested()) throw CopyStopped{};
}

// The range goes to direct in pieces that end at the 8 MiB marks, each taken whole before the
// next: only a piece that direct leaves short goes back to the buffer.
DirectCopy CopyPace::paced(DirectCopy direct) {
    if (!direct) return {};
    return [this, direct = std::move(direct)](std::uint64_t offset, std::uint64_t length) {
        std::uint64_t done = 0;
        while (done < length) {
            const std::uint64_t piece = std::min(length - done, kDrainEveryBytes - sinceDrain_);
            const std::uint64_t taken = direct(offset + done, piece);
            done += taken;
            copied(taken);
            if (taken < piece) break;
        }
        return done;
    };
}

}  // namespace tembrola
