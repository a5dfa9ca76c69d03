// The parts of the atomic writer that are the same on every platform; the writer itself is in
// atomic_file_posix.cpp and atomic_file_win32.cpp.
#include "files/atomic_file.h"

#include <utility>

namespace tembrola {
namespace {

thread_local ReplacementHold* currentHold = nullptr;

}  // namespace

ReplacementHold::ReplacementHold(Take take) : take_(std::move(take)), outer_(currentHold) { currentHold = this; }

ReplacementHold::~ReplacementHold() { currentHold = outer_; }

bool ReplacementHold::handOver(AtomicFileWriter& writer) {
    if (currentHold == nullptr || !writer.replacesExisting_ || writer.stream_) return false;
    // Its data goes out to the disk while the writers go on with other files.
    writer.startSync();
    currentHold->take_(std::unique_ptr<AtomicFileWriter>(new AtomicFileWriter(std::move(writer))));
    return true;
}

void placeHeld(AtomicFileWriter& file) {
    file.sync();
    file.place();
}

void writeFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes, WriteOptions options) {
    AtomicFileWriter writer(target, options);
    writer.write(bytes);
    writer.commit();
}

#ifdef _WIN32
void removeLeftoverTemporaries(const std::filesystem::path&) noexcept {}  // a run removes its own
#endif

}  // namespace tembrola
