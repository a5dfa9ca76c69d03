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

DirectCopy CopyPace::paced(DirectCopy direct) {
    if (!direct) return {};
    return [this, direct = std::move(direct)](std::uint64_t offset, std::uint64_t length) {
        const std::uint64_t taken = direct(offset, std::min(length, kDrainEveryBytes - sinceDrain_));
        copied(taken);
        return taken;
    };
}

}  // namespace tembrola
