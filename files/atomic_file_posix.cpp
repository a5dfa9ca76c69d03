// The atomic writer on POSIX systems. On Linux the new file has no name at all while it is written
// (O_TMPFILE in the target's folder): a process killed at any moment before it is complete leaves
// nothing. Where nothing stands at the target, the complete file is then linked straight to its
// name, through /proc/self/fd (which, unlike AT_EMPTY_PATH, needs no privilege); over an existing
// file it gets a hidden name beside the target first, and renameat(2) puts it over the target in
// one step. Where the file system or the system has no unnamed files, the file is written under
// its hidden name from the start, and an interrupting SIGINT, SIGTERM or SIGHUP removes it before
// the program ends as that signal ends it.
//
// Every name is looked up relative to the folder's handle, which the walk opened one name at a
// time (O_PATH | O_NOFOLLOW), checking the owner of each link before following it.
#include "files/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <csignal>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/parallel_writes.h"
#include "files/path_text.h"

namespace tembrola {

// A folder open for finding names in (O_PATH), and its path as the messages show it.
struct OutputFolder {
    int fd = -1;
    std::string shown;
    OutputFolder(int descriptor, std::string path) : fd(descriptor), shown(std::move(path)) {}
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;
    ~OutputFolder() {
        if (fd >= 0) ::close(fd);
    }
};

// A writer's hold on a slot of the names an interrupting signal removes (see PendingNames).
struct PendingSlot;
struct PendingName {
    PendingSlot* slot = nullptr;
};

namespace {

// The way to a target, or what stands at it, is refused (thrown as a Refusal, caught in this file).
[[noreturn]] void refuse(int error) { throw systemRefusal(error); }

// Links followed on the way to one target, as the system's own limit (MAXSYMLINKS) counts them.
constexpr int kLinkLimit = 40;

// Mode bits of a new file: 0666 less the umask, as a plain open gives it; a copy its source's
// permission bits less the umask. Never set-user-id, set-group-id or sticky.
constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kPermissionBits = 0777;

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

Descriptor openPath(int at, const char* name, int flags = 0) {
    Descriptor fd(::openat(at, name, O_PATH | O_CLOEXEC | flags));
    if (fd.get() < 0) refuse(errno);
    return fd;
}

std::string joinedPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// A link may be followed when it belongs to the user running the program, to root, or to the
// owner of what it points to: then nobody but those could have made it lead elsewhere.
bool mayFollow(const struct stat& link, const struct stat& pointedTo) {
    return link.st_uid == ::geteuid() || link.st_uid == 0 || link.st_uid == pointedTo.st_uid;
}

// The walk of one target's path: the links it has followed so far count against the limit.
class Walk {
public:
    // The folder named by text, from start (whose path messages show as shown).
    Descriptor folder(Descriptor start, std::string shown, std::string_view text) {
        std::deque<std::string> parts;
        push(parts, text);
        if (!text.empty() && text.front() == '/') {
            start = openPath(AT_FDCWD, "/", O_DIRECTORY);
            shown = "/";
        }
        while (!parts.empty()) {
            const std::string part = std::move(parts.front());
            parts.pop_front();
            const std::string here = joinedPath(shown, part);
            Descriptor next = openPath(start.get(), part.c_str(), O_NOFOLLOW);
            struct stat status {};
            if (::fstat(next.get(), &status) != 0) refuse(errno);
            if (S_ISLNK(status.st_mode)) {
                const std::string contents = follow(start.get(), part, next.get(), status, here);
                std::deque<std::string> more;
                push(more, contents);
                parts.insert(parts.begin(), more.begin(), more.end());
                if (contents.front() == '/') {
                    start = openPath(AT_FDCWD, "/", O_DIRECTORY);
                    shown = "/";
                }
                continue;
            }
            if (!S_ISDIR(status.st_mode)) refuse(ENOTDIR);
            start = std::move(next);
            shown = here;
        }
        return start;
    }

    // The text of the link at name in folder (opened as link, whose status is given), once the
    // owner rule allows following it. shown names it in a refusal.
    std::string follow(int folder, const std::string& name, int link, const struct stat& status, const std::string& shown) {
        if (++links_ > kLinkLimit) refuse(ELOOP);
        struct stat pointedTo {};
        if (::fstatat(folder, name.c_str(), &pointedTo, 0) != 0) refuse(errno);  // a link to nothing, a loop
        if (!mayFollow(status, pointedTo)) throw Refusal{RefusalKind::untrustedLink, untrustedLink(shown)};
        std::string contents(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 0) + 1, '\0');
        for (;;) {
            const ssize_t got = ::readlinkat(link, "", contents.data(), contents.size());
            if (got < 0) refuse(errno);
            if (static_cast<std::size_t>(got) < contents.size()) {
                contents.resize(static_cast<std::size_t>(got));
                break;
            }
            contents.resize(2 * contents.size());  // /proc's links give no size of their own
        }
        if (contents.empty()) refuse(ENOENT);
        return contents;
    }

private:
    static void push(std::deque<std::string>& parts, std::string_view text) {
        while (!text.empty()) {
            const std::size_t end = std::min(text.find('/'), text.size());
            const std::string_view part = text.substr(0, end);
            if (!part.empty() && part != ".") parts.emplace_back(part);
            text.remove_prefix(std::min(end + 1, text.size()));
        }
    }

    int links_ = 0;
};

std::string folderText(const std::filesystem::path& target) {
    const std::string folder = fromFsPath(target.parent_path());
    return folder.empty() ? std::string(".") : folder;
}

// The output folders held open while an OutputFolderScope lives, by their path text.
struct HeldFolders {
    std::mutex lock;
    int scopes = 0;
    std::map<std::string, std::shared_ptr<OutputFolder>> byPath;
};
HeldFolders& heldFolders() {
    static HeldFolders held;
    return held;
}

std::shared_ptr<OutputFolder> openFolder(const std::string& text) {
    HeldFolders& held = heldFolders();
    std::lock_guard guard(held.lock);
    if (const auto found = held.byPath.find(text); found != held.byPath.end()) return found->second;
    Walk walk;
    Descriptor fd = walk.folder(openPath(AT_FDCWD, ".", O_DIRECTORY), "", text);
    auto folder = std::make_shared<OutputFolder>(fd.release(), text);
    if (held.scopes > 0) held.byPath.emplace(text, folder);
    return folder;
}

// Whether folder is the program's own table of descriptors (/proc/self/fd, /dev/fd).
bool isOwnDescriptorFolder(int folder) {
    struct stat status {};
    if (::fstat(folder, &status) != 0) return false;
    for (const char* own : {"/proc/self/fd", "/proc/thread-self/fd"}) {
        struct stat ownStatus {};
        if (::stat(own, &ownStatus) == 0 && ownStatus.st_dev == status.st_dev && ownStatus.st_ino == status.st_ino) return true;
    }
    return false;
}

// A descriptor number as /proc/self/fd names it, or -1.
int descriptorNumber(const std::string& name) {
    if (name.empty() || name.size() > 9 || name.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stoi(name);
}

// What stands at a target's name, as the writer will treat it.
enum class Standing { nothing, regularFile, link, stream };

struct TargetPlace {
    std::shared_ptr<OutputFolder> folder;
    std::string name;
    Standing standing = Standing::nothing;
    struct stat existing {};  // of a regular file there
    Descriptor stream;        // open for writing, for a stream when the streams are opened
};

// A FIFO or a character device, opened for writing without waiting: a FIFO nobody reads is
// refused at once. Once open, writes wait as they should.
Descriptor openStream(int folder, const std::string& name) {
    Descriptor fd(::openat(folder, name.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENXIO) throw Refusal{RefusalKind::system, std::string(kNoReader)};
        refuse(errno);
    }
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) refuse(errno);
    return fd;
}

bool isStreamKind(mode_t mode) { return S_ISFIFO(mode) || S_ISCHR(mode); }

// Where the user's own name leads, through links the owner rule allows: a stream (opened when
// open is set), a folder (refused), or anything else, which the writer replaces like a new file.
// A link that may not be followed, or leads nowhere, is replaced too: it is never written through.
Standing followNamedLink(Walk& walk, const OutputFolder& folder, const std::string& name, bool open, Descriptor& stream) {
    std::string shown = joinedPath(folder.shown, name);
    Descriptor at(::fcntl(folder.fd, F_DUPFD_CLOEXEC, 0));
    std::string current = name;
    bool reached = false;  // a stream: a failure to open it is the answer, not a link to replace
    for (;;) {
        try {
            Descriptor link = openPath(at.get(), current.c_str(), O_NOFOLLOW);
            struct stat status {};
            if (::fstat(link.get(), &status) != 0) refuse(errno);
            if (isOwnDescriptorFolder(at.get()) && descriptorNumber(current) >= 0) {
                reached = true;
                if (open) {
                    stream = Descriptor(::fcntl(descriptorNumber(current), F_DUPFD_CLOEXEC, 0));
                    if (stream.get() < 0) refuse(errno);
                }
                return Standing::stream;
            }
            if (S_ISDIR(status.st_mode)) refuse(EISDIR);
            if (isStreamKind(status.st_mode)) {
                reached = true;
                if (open) stream = openStream(at.get(), current);
                return Standing::stream;
            }
            if (!S_ISLNK(status.st_mode)) return Standing::link;
            const std::string contents = walk.follow(at.get(), current, link.get(), status, shown);
            const std::size_t slash = contents.rfind('/');
            const std::string folderPart = slash == std::string::npos ? std::string() : contents.substr(0, slash + 1);
            current = slash == std::string::npos ? contents : contents.substr(slash + 1);
            if (current.empty() || current == "." || current == "..") refuse(EISDIR);
            if (!folderPart.empty()) at = walk.folder(std::move(at), "", folderPart);
            shown = contents;
        } catch (const Refusal& refusal) {
            if (reached || refusal.text == systemReason(EISDIR)) throw;
            return Standing::link;
        }
    }
}

// The target's folder, walked, and what stands at its name. Streams are opened only with open.
TargetPlace placeOf(const std::filesystem::path& target, const WriteOptions& options, bool open) {
    TargetPlace place;
    place.name = fromFsPath(target.filename());
    if (place.name.empty() || place.name == "." || place.name == "..") refuse(EISDIR);
    place.folder = openFolder(folderText(target));
    const bool namedByUser = options.naming == TargetNaming::user;
    if (namedByUser && isOwnDescriptorFolder(place.folder->fd) && descriptorNumber(place.name) >= 0) {
        if (open) {
            place.stream = Descriptor(::fcntl(descriptorNumber(place.name), F_DUPFD_CLOEXEC, 0));
            if (place.stream.get() < 0) refuse(errno);
        }
        place.standing = Standing::stream;
        return place;
    }
    struct stat status {};
    if (::fstatat(place.folder->fd, place.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) refuse(errno);
        return place;
    }
    if (S_ISDIR(status.st_mode)) refuse(EISDIR);
    if (S_ISLNK(status.st_mode)) {
        place.standing = Standing::link;
        if (namedByUser) {
            Walk walk;
            place.standing = followNamedLink(walk, *place.folder, place.name, open, place.stream);
        }
        return place;
    }
    if (namedByUser && isStreamKind(status.st_mode)) {
        if (open) place.stream = openStream(place.folder->fd, place.name);
        place.standing = Standing::stream;
        return place;
    }
    if (!S_ISREG(status.st_mode)) throw Refusal{RefusalKind::notRegularFile, std::string(kNotARegularFile)};
    // A file the user may not write is not replaced either, though the folder would allow it.
    if (::faccessat(place.folder->fd, place.name.c_str(), W_OK, AT_EACCESS) != 0) refuse(errno);
    place.standing = Standing::regularFile;
    place.existing = status;
    return place;
}

std::string temporaryNameFor(const std::string& name, unsigned attempt) {
    static std::random_device random;
    static std::mutex randomLock;  // files are written on several threads at once
    // The process's own id and a 64-bit random number: no other process makes the same name, so
    // the signal handler may remove it whenever it is remembered (see rememberPending).
    static const std::string process = std::to_string(::getpid());
    std::uint64_t number = 0;
    {
        std::lock_guard guard(randomLock);
        number = (std::uint64_t{random()} << 32) | random();
    }
    // Hidden, in the target's folder, so the rename never crosses a file system; only the front
    // of a long name, so the temporary name stays within the folder's name limit.
    constexpr std::size_t kNameKept = 200;
    return "." + std::string(utf8Front(name, kNameKept)) + ".tmp-" + process + "-" + std::to_string(number) + "-" + std::to_string(attempt);
}

constexpr unsigned kAttempts = 100;  // hidden names tried before giving up

// The process that made name, when name is one of temporaryNameFor's: "." NAME ".tmp-" PROCESS
// "-" NUMBER "-" ATTEMPT.
std::optional<pid_t> temporaryNameMaker(std::string_view name) {
    constexpr std::string_view kTag = ".tmp-";
    const std::size_t tag = name.rfind(kTag);
    if (!name.starts_with('.') || tag == std::string_view::npos || tag == 0) return std::nullopt;
    std::string_view rest = name.substr(tag + kTag.size());
    std::array<std::string_view, 3> numbers;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const std::size_t dash = i + 1 < numbers.size() ? rest.find('-') : rest.size();
        if (dash == std::string_view::npos) return std::nullopt;
        numbers[i] = rest.substr(0, dash);
        if (numbers[i].empty() || numbers[i].size() > 20 || numbers[i].find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
        rest.remove_prefix(std::min(dash + 1, rest.size()));
    }
    if (numbers[0].size() > 9) return std::nullopt;
    return static_cast<pid_t>(std::stol(std::string(numbers[0])));
}

// The hidden names that may exist while files are completed, for the signal handler to remove:
// slots in storage that lasts as long as the process, each holding its own copy of the name, so
// the handler never reads what a writer has freed. A name is put in a slot and made inside a
// naming section (NamingSection); once a stop signal has come no section starts, and the handler
// removes the names only after the sections that were running have ended, so no name is made
// after it looked. A handler that comes before a name is made, or after it is renamed away,
// removes a name that is not there: the process id in every name keeps it from being another
// process's file.
constexpr std::size_t kNameRoom = 256;  // a name of a folder entry and its end
}  // namespace
struct PendingSlot {
    std::atomic<bool> held{false};
    std::atomic<int> folder{-1};
    char name[kNameRoom] = {};
};
namespace {
// Every file held back from its target (ReplacementHold) keeps the slot of its hidden name, if it
// has one; besides those, each writer and each batch being placed holds at most one at a time.
constexpr std::size_t kPendingSlots = 256;
static_assert(kPendingSlots >= kMostHeldReplacements + 2 * kMostWriters, "a slot for every hidden name that may exist at once");
std::array<PendingSlot, kPendingSlots> pendingSlots;
std::atomic<bool> stopSignalled{false};
std::atomic<int> namingSections{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free, "the signal handler reads them");

// The signals that remove the hidden names.
sigset_t stopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals, signal);
    return signals;
}

// While one lives, the thread may make a hidden name and put it in a slot: the stop signals wait
// on this thread, and the handler on any other waits for the section to end. After a stop signal
// no section starts: the thread waits for the handler to end the program.
class NamingSection {
public:
    NamingSection() {
        const sigset_t stops = stopSignals();
        ::pthread_sigmask(SIG_BLOCK, &stops, &saved_);
        namingSections.fetch_add(1);
        if (stopSignalled.load()) {
            namingSections.fetch_sub(1);
            ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
            for (;;) ::pause();
        }
    }
    NamingSection(const NamingSection&) = delete;
    NamingSection& operator=(const NamingSection&) = delete;
    ~NamingSection() {
        namingSections.fetch_sub(1);
        ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
    }

private:
    sigset_t saved_;
};

// Puts name in a free slot for the writer, inside a naming section; false when every slot is
// taken (more writers at once than slots), and the name is only the writer's to remove.
bool rememberPending(PendingName& pending, int folder, const std::string& name) noexcept {
    if (name.size() >= kNameRoom) return false;
    for (PendingSlot& slot : pendingSlots) {
        bool free = false;
        if (!slot.held.compare_exchange_strong(free, true)) continue;
        std::memcpy(slot.name, name.c_str(), name.size() + 1);
        slot.folder.store(folder);
        pending.slot = &slot;
        return true;
    }
    return false;
}

void forgetPending(PendingName& pending) noexcept {
    if (pending.slot == nullptr) return;
    pending.slot->folder.store(-1);
    pending.slot->held.store(false);
    pending.slot = nullptr;
}

extern "C" void removePendingAndEnd(int signal) {
    stopSignalled.store(true);
    while (namingSections.load() != 0) {
        // A writer on another thread is making a name: it ends its section in a moment.
    }
    for (PendingSlot& slot : pendingSlots) {
        const int folder = slot.folder.load();
        if (slot.held.load() && folder >= 0) ::unlinkat(folder, slot.name, 0);
    }
    // Ends the program as the signal would have: it is delivered again, by default, on return.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// Once per process, before the first file: interrupting signals remove hidden names first, and a
// write past the file-size limit fails with EFBIG (reported like any other failed write) instead of
// ending the program without a word. A disposition the program has set itself is left alone.
void prepareSignals() {
    static const bool prepared = [] {
        const auto isDefault = [](int signal) {
            struct sigaction current {};
            return ::sigaction(signal, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL;
        };
        if (isDefault(SIGXFSZ)) ::signal(SIGXFSZ, SIG_IGN);
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
            if (!isDefault(signal)) continue;
            struct sigaction cleanup {};
            cleanup.sa_handler = removePendingAndEnd;
            cleanup.sa_mask = stopSignals();  // one handler at a time on a thread
            ::sigaction(signal, &cleanup, nullptr);
        }
        return true;
    }();
    (void)prepared;
}

#ifdef O_TMPFILE
// Whether /proc/self/fd can name an open file: without /proc the unnamed file could not be linked.
bool procNamesOpenFiles() {
    static const bool available = ::access("/proc/self/fd", X_OK) == 0;
    return available;
}
#endif

// A file system without Unix modes (vfat, exfat) refuses a change of them: the file keeps what
// the mount gives it, and the write goes on.
bool modesRefused(int error) { return error == EPERM || error == EOPNOTSUPP || error == ENOTSUP; }

mode_t modeOf(std::filesystem::perms permissions) { return static_cast<mode_t>(permissions) & kPermissionBits; }

}  // namespace

AtomicFileWriter::AtomicFileWriter(std::filesystem::path target, WriteOptions options)
    : target_(std::move(target)), pending_(std::make_unique<PendingName>()) {
    prepareSignals();
    TargetPlace place;
    try {
        place = placeOf(target_, options, true);
    } catch (const Refusal& refusal) {
        throw FileError(target_, refusal);
    }
    folder_ = place.folder;
    name_ = place.name;
    if (place.standing == Standing::stream) {
        // Written as it goes: no temporary, no rename, no change of owner or mode.
        fd_ = place.stream.release();
        stream_ = true;
        return;
    }
    replacesExisting_ = place.standing != Standing::nothing;

    const mode_t mode = options.sourcePermissions ? modeOf(*options.sourcePermissions) : kNewFileMode;
#ifdef O_TMPFILE
    if (procNamesOpenFiles()) {
        fd_ = ::openat(folder_->fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        // Refused by the file system (EOPNOTSUPP) or unknown to the kernel (EISDIR): a named file.
        if (fd_ < 0 && errno != EOPNOTSUPP && errno != EISDIR) throw FileError(target_, systemReason(errno));
    }
#endif
    for (unsigned attempt = 0; fd_ < 0; ++attempt) {
        const std::string name = temporaryNameFor(name_, attempt);
        const NamingSection section;
        rememberPending(*pending_, folder_->fd, name);
        fd_ = ::openat(folder_->fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd_ < 0) {
            const int error = errno;
            forgetPending(*pending_);  // not ours: never unlink a name we did not create
            if (error != EEXIST || attempt + 1 == kAttempts) throw FileError(target_, systemReason(error));
        } else {
            temporary_ = name;
        }
    }

    if (place.standing != Standing::regularFile) return;
    const struct stat& existing = place.existing;
    // Root replacing another user's file keeps its owner and group. Where the file system has no
    // owners of its own (FAT), the change is refused and the file is the writer's, as any new one.
    if (::geteuid() == 0 && (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid())) {
        [[maybe_unused]] const int refusedWhereNoOwners = ::fchown(fd_, existing.st_uid, existing.st_gid);
    }
    // Only the permission bits, and of a copy only those its source has too.
    const mode_t kept = existing.st_mode & (options.sourcePermissions ? modeOf(*options.sourcePermissions) : kPermissionBits);
    if (::fchmod(fd_, kept) != 0 && !modesRefused(errno)) {
        const int error = errno;
        discard();
        throw FileError(target_, systemReason(error));
    }
}

AtomicFileWriter::~AtomicFileWriter() { discard(); }

void AtomicFileWriter::write(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0) throw FileError(target_, systemReason(EBADF));  // a failed write already discarded it
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            const int error = written < 0 ? errno : EIO;
            discard();
            throw FileError(target_, systemReason(error));
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
}

AtomicFileWriter::AtomicFileWriter(AtomicFileWriter&& other) noexcept  // where PendingName is complete
    : target_(std::move(other.target_)),
      folder_(std::move(other.folder_)),
      name_(std::move(other.name_)),
      temporary_(std::exchange(other.temporary_, {})),
      fd_(std::exchange(other.fd_, -1)),
      replacesExisting_(other.replacesExisting_),
      stream_(other.stream_),
      pending_(std::move(other.pending_)) {}

void AtomicFileWriter::commit() {
    if (fd_ < 0) throw FileError(target_, systemReason(EBADF));  // a failed write already discarded it
    if (stream_) {
        const int fd = std::exchange(fd_, -1);
        if (::close(fd) != 0) throw FileError(target_, systemReason(errno));
        return;
    }
    if (ReplacementHold::handOver(*this)) return;
    // A new file needs no sync: it replaces nothing, and a sync per file would make a batch of
    // thousands many times slower.
    if (replacesExisting_) sync();
    place();
}

void AtomicFileWriter::startSync() noexcept {
#ifdef SYNC_FILE_RANGE_WRITE
    // Only a start: sync() waits, and says what failed.
    ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

void AtomicFileWriter::sync() {
    // The data and what the system needs to read it back (the size, where the blocks lie): an
    // existing file is only replaced once the new one is on the disk.
    if (::fdatasync(fd_) != 0) {
        const int error = errno;
        discard();
        throw FileError(target_, systemReason(error));
    }
}

void AtomicFileWriter::place() {
    const auto fail = [this](int error) {
        discard();
        throw FileError(target_, systemReason(error));
    };
    if (temporary_.empty()) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        // Nothing was at the target: the complete file gets its name in one step.
        if (!replacesExisting_) {
            if (::linkat(AT_FDCWD, self.c_str(), folder_->fd, name_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                const int fd = std::exchange(fd_, -1);
                if (::close(fd) != 0) {
                    const int error = errno;
                    ::unlinkat(folder_->fd, name_.c_str(), 0);  // the name this writer just made
                    fail(error);
                }
                return;
            }
            if (errno != EEXIST) fail(errno);
            // A file has come there since: it is replaced like any other, once this one is on the disk.
            replacesExisting_ = true;
            sync();
        }
        for (unsigned attempt = 0; temporary_.empty(); ++attempt) {
            const std::string name = temporaryNameFor(name_, attempt);
            const NamingSection section;
            rememberPending(*pending_, folder_->fd, name);
            if (::linkat(AT_FDCWD, self.c_str(), folder_->fd, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                temporary_ = name;
            } else {
                const int error = errno;
                forgetPending(*pending_);  // not ours: never unlink a name we did not create
                if (error != EEXIST || attempt + 1 == kAttempts) fail(error);
            }
        }
    }
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) fail(errno);
    if (::renameat(folder_->fd, temporary_.c_str(), folder_->fd, name_.c_str()) != 0) fail(errno);
    forgetPending(*pending_);
    temporary_.clear();
}

void AtomicFileWriter::discard() noexcept {
    if (fd_ >= 0) {
        ::close(fd_);  // an unnamed file is gone with its last descriptor
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlinkat(folder_->fd, temporary_.c_str(), 0);
        forgetPending(*pending_);
        temporary_.clear();
    }
}

std::optional<Refusal> untrustedLinkTo(const std::filesystem::path& folder) {
    try {
        Walk walk;
        walk.folder(openPath(AT_FDCWD, ".", O_DIRECTORY), "", fromFsPath(folder));
    } catch (const Refusal& refusal) {
        if (refusal.kind == RefusalKind::untrustedLink) return refusal;
        // A folder the job will make is not there yet: the way to it is what counts.
        if (refusal.text == systemReason(ENOENT) && !folder.parent_path().empty() && folder.parent_path() != folder) {
            return untrustedLinkTo(folder.parent_path());
        }
    }
    return std::nullopt;
}

void makeOutputFolder(const std::filesystem::path& folder) {
    const std::string name = fromFsPath(folder.filename());
    const std::string text = fromFsPath(folder);
    try {
        if (name.empty() || name == "." || name == "..") {
            openFolder(text);
            return;
        }
        const std::shared_ptr<OutputFolder> parent = openFolder(folderText(folder));
        const int made = ::mkdirat(parent->fd, name.c_str(), 0777) == 0 ? 0 : errno;
        if (made != 0 && made != EEXIST) refuse(made);
        HeldFolders& held = heldFolders();
        std::lock_guard guard(held.lock);
        try {
            Walk walk;
            Descriptor start(::fcntl(parent->fd, F_DUPFD_CLOEXEC, 0));
            Descriptor fd = walk.folder(std::move(start), parent->shown, name);
            if (held.scopes > 0) held.byPath.insert_or_assign(text, std::make_shared<OutputFolder>(fd.release(), text));
        } catch (const Refusal& refusal) {
            // What stood there is no folder: a file, or a link to nothing.
            if (refusal.text == systemReason(ENOTDIR) || refusal.text == systemReason(ENOENT)) refuse(EEXIST);
            throw;
        }
    } catch (const Refusal& refusal) {
        throw FileError(folder, refusal, kCannotMakeFolder);
    }
}

void removeLeftoverTemporaries(const std::filesystem::path& folder) noexcept {
    try {
        const std::shared_ptr<OutputFolder> held = openFolder(fromFsPath(folder));
        const int listed = ::openat(held->fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (listed < 0) return;
        DIR* entries = ::fdopendir(listed);
        if (entries == nullptr) {
            ::close(listed);
            return;
        }
        std::vector<std::string> leftovers;
        while (const dirent* entry = ::readdir(entries)) {
            const std::optional<pid_t> maker = temporaryNameMaker(entry->d_name);
            // A process that still runs may be writing it; one whose id is ours is this run.
            if (!maker || *maker == ::getpid() || ::kill(*maker, 0) == 0 || errno != ESRCH) continue;
            struct stat status {};
            if (::fstatat(held->fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode)) leftovers.emplace_back(entry->d_name);
        }
        ::closedir(entries);
        for (const std::string& name : leftovers) ::unlinkat(held->fd, name.c_str(), 0);
    } catch (...) {
        // A folder that cannot be opened or listed keeps what it holds.
    }
}

OutputFolderScope::OutputFolderScope() {
    HeldFolders& held = heldFolders();
    std::lock_guard guard(held.lock);
    ++held.scopes;
}

OutputFolderScope::~OutputFolderScope() {
    HeldFolders& held = heldFolders();
    std::lock_guard guard(held.lock);
    if (--held.scopes == 0) held.byPath.clear();
}

}  // namespace tembrola
