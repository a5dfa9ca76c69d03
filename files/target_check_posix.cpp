// The target check on POSIX systems: what lstat, stat, faccessat and pathconf show, in the order
// the atomic writer meets it (the target itself, then its folder, then the name at the rename).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "files/atomic_file.h"
#include "files/input_file.h"
#include "files/messages.h"
#include "files/path_text.h"
#include "files/target_check.h"

namespace tembrola {
namespace fs = std::filesystem;
namespace {

std::string systemReason(int error) { return std::strerror(error); }

fs::path folderOf(const fs::path& path) {
    const fs::path folder = path.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

// The name against the limit of the file system that folder is on, and the whole path against the system's.
std::optional<std::string> nameLengthRefusal(const fs::path& folder, const fs::path& entry) {
    if (entry.native().size() >= PATH_MAX) return systemReason(ENAMETOOLONG);
    const std::size_t nameLength = entry.filename().native().size();
    if (nameLength <= _POSIX_NAME_MAX) return std::nullopt;  // every file system takes as much, without asking
    const long nameMax = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    if (nameMax > 0 && nameLength > static_cast<std::size_t>(nameMax)) return systemReason(ENAMETOOLONG);
    return std::nullopt;
}

// The nearest folder on the way to path that is there: the file system a folder not yet made will be on.
fs::path nearestExistingFolder(fs::path path) {
    struct stat status {};
    do {
        path = folderOf(path);
    } while (::stat(path.c_str(), &status) != 0 && path != path.parent_path() && path != ".");
    return path;
}

}  // namespace

std::optional<std::string> newEntryRefusal(const fs::path& entry) {
    const fs::path folder = folderOf(entry);
    // "FOLDER/." is reached only through a folder: a file there gives ENOTDIR, as the writer's open
    // in it would, and one call tells that and whether the user may make names there.
    if (::faccessat(AT_FDCWD, (folder / ".").c_str(), W_OK | X_OK, AT_EACCESS) != 0) return systemReason(errno);
    return nameLengthRefusal(folder, entry);
}

std::optional<std::string> targetRefusal(const fs::path& target, TargetNaming naming, TargetFolder folder) {
    // The writer walks its way to the folder first: a link it would refuse comes before all else.
    if (std::optional<std::string> link = untrustedLinkTo(folderOf(target))) return link;
    struct stat status {};
    // A derived target's link is replaced, never written through; a name the user gave is followed.
    const int looked = naming == TargetNaming::user ? ::stat(target.c_str(), &status) : ::lstat(target.c_str(), &status);
    if (looked == 0) {
        if (S_ISDIR(status.st_mode)) return systemReason(EISDIR);
        if (S_ISREG(status.st_mode)) {
            if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return systemReason(errno);
        } else if (naming == TargetNaming::user && (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode))) {
            return std::nullopt;  // a stream: nothing is made beside it
        } else if (!S_ISLNK(status.st_mode)) {
            return std::string(kNotARegularFile);
        }
    }
    if (folder == TargetFolder::madeByTheJob) {
        struct stat folderStatus {};
        if (::stat(folderOf(target).c_str(), &folderStatus) != 0 && errno == ENOENT) return nameLengthRefusal(nearestExistingFolder(target), target);
    }
    return newEntryRefusal(target);
}

std::optional<std::string> copySourceRefusal(const fs::path& source) {
    const RegularFile file = openRegularFile(source);
    if (file.fd < 0) return unreadableSource(fromFsPath(source), file.failure);
    ::close(file.fd);
    return std::nullopt;
}

}  // namespace tembrola
