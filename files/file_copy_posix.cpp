/*
 * Copies a regular file through an AtomicFileWriter, in two stages that share one count of bytes
 * done. On Linux KernelCopy goes first and returns how far it came; a pread loop then copies what
 * is left, or the whole file on other systems. The commit is reached only when the count equals
 * the length taken at the open.
 */
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "files/atomic_file.h"
#include "files/file_copy.h"
#include "files/input_file.h"
#include "files/kernel_copy.h"
#include "files/path_text.h"
#include "files/refusal.h"

namespace tembrola {
namespace {

constexpr std::size_t kCopyBlockSize = std::size_t{1} << 20;

// Only a regular file is opened: a FIFO would wait for a writer.
class OpenSource {
public:
    explicit OpenSource(const std::filesystem::path& path) : file_(openRegularFile(path)) {}
    // openRegularFile leaves closing to its caller; a second owner would close the descriptor
    // twice.
    OpenSource(const OpenSource&) = delete;
    OpenSource& operator=(const OpenSource&) = delete;
    ~OpenSource() {
        if (file_.fd >= 0) ::close(file_.fd);
    }
    int fd() const { return file_.fd; }
    std::uint64_t length() const { return file_.length; }
    const struct stat& status() const { return file_.status; }
    const std::string& failure() const { return file_.failure; }

private:
    RegularFile file_;
};

}  // namespace

void copyFileAtomically(const std::filesystem::path& source, const std::filesystem::path& target) {
    const auto unreadable = [&](const std::string& reason) { return FileError(target, unreadableSource(fromFsPath(source), reason)); };
    const OpenSource from(source);
    if (from.fd() < 0) throw unreadable(from.failure());
    // Fixed here: bytes appended to the source later are not copied.
    const std::uint64_t length = from.length();

    AtomicFileWriter copy(target, WriteOptions::copyOf(static_cast<std::filesystem::perms>(from.status().st_mode)));
    std::uint64_t done = 0;
#ifdef __linux__
    done = KernelCopy(from.fd(), copy.descriptor(), mayHaveHoles(from.status()))(0, length);
#endif
    // With 2.5 MiB left the buffer is 1 MiB and full reads take 1, 1 and 0.5 MiB; with nothing
    // left it is empty and the loop is skipped.
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(length - done, kCopyBlockSize)));
    while (done < length) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(length - done, buffer.size()));
        // The explicit offset makes the read independent of the descriptor's own position.
        const ssize_t got = ::pread(from.fd(), buffer.data(), want, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw unreadable(systemReason(errno));
        // The source ended before length; without this throw, done would stop growing and the loop
        // would never end.
        if (got == 0) throw FileError(target, sourceShrank(fromFsPath(source)));
        copy.write(std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(got)));
        done += static_cast<std::uint64_t>(got);
    }
    copy.commit();
}

}  // namespace tembrola
