// The parts of the atomic writer that are the same on every platform; the writer itself is in
// atomic_file_posix.cpp and atomic_file_win32.cpp.
#include "files/atomic_file.h"

namespace tembrola {

void writeFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes, WriteOptions options) {
    AtomicFileWriter writer(target, options);
    writer.write(bytes);
    writer.commit();
}

#ifdef _WIN32
void removeLeftoverTemporaries(const std::filesystem::path&) noexcept {}  // a run removes its own
#endif

}  // namespace tembrola
