// The target check on POSIX systems: what lstat, stat, faccessat and pathconf show, in the order
// the atomic writer meets it (the target itself, then its folder, then the name at the rename).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "files/atomic_file.h"
#include "files/input_file.h"
#include "files/messages.h"
#include "files/path_text.h"
#include "files/target_check.h"

namespace tembrola {
namespace fs = std::filesystem;
namespace {

fs::path folderOf(const fs::path& path) {
    const fs::path folder = path.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

// What a look at one folder shows, taken once for all the targets in it.
struct FolderLook {
    fs::path folder;
    std::optional<Refusal> link;       // a link on the way that the writer would refuse
    bool there = false;                // the folder stands (else the job makes it: only names count)
    std::optional<Refusal> entry;      // why no new name can be made in it
    fs::path limitFolder;              // the folder whose file system sets the name limit
    long nameMax = -1;                 // asked for only when a name is longer than every system takes
};

// The nearest folder on the way to path that is there: the file system a folder not yet made will be on.
fs::path nearestExistingFolder(fs::path path) {
    struct stat status {};
    while (::stat(path.c_str(), &status) != 0 && path != path.parent_path() && path != ".") path = folderOf(path);
    return path;
}

FolderLook lookAtFolder(const fs::path& folder) {
    FolderLook look;
    look.folder = folder;
    // The writer walks its way to the folder first: a link it would refuse comes before all else.
    look.link = untrustedLinkTo(folder);
    struct stat status {};
    look.there = ::stat(folder.c_str(), &status) == 0 || errno != ENOENT;
    // "FOLDER/." is reached only through a folder: a file there gives ENOTDIR, as the writer's open
    // in it would, and one call tells that and whether the user may make names there.
    if (::faccessat(AT_FDCWD, (folder / ".").c_str(), W_OK | X_OK, AT_EACCESS) != 0) look.entry = systemRefusal(errno);
    look.limitFolder = look.there ? folder : nearestExistingFolder(folder);
    return look;
}

// The name against the limit of the file system the folder is on, and the whole path against the system's.
std::optional<Refusal> nameLengthRefusal(FolderLook& look, const fs::path& entry) {
    if (entry.native().size() >= PATH_MAX) return systemRefusal(ENAMETOOLONG);
    const std::size_t nameLength = entry.filename().native().size();
    if (nameLength <= _POSIX_NAME_MAX) return std::nullopt;  // every file system takes as much, without asking
    if (look.nameMax < 0) look.nameMax = ::pathconf(look.limitFolder.c_str(), _PC_NAME_MAX);
    if (look.nameMax > 0 && nameLength > static_cast<std::size_t>(look.nameMax)) return systemRefusal(ENAMETOOLONG);
    return std::nullopt;
}

std::optional<Refusal> targetRefusalIn(FolderLook& look, const fs::path& target, TargetNaming naming, TargetFolder folder) {
    if (look.link) return look.link;
    struct stat status {};
    // A derived target's link is replaced, never written through; a name the user gave is followed.
    const int looked = naming == TargetNaming::user ? ::stat(target.c_str(), &status) : ::lstat(target.c_str(), &status);
    if (looked == 0) {
        if (S_ISDIR(status.st_mode)) return systemRefusal(EISDIR);
        if (S_ISREG(status.st_mode)) {
            if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return systemRefusal(errno);
        } else if (naming == TargetNaming::user && (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode))) {
            return std::nullopt;  // a stream: nothing is made beside it
        } else if (!S_ISLNK(status.st_mode)) {
            return Refusal{RefusalKind::notRegularFile, std::string(kNotARegularFile)};
        }
    }
    if (folder == TargetFolder::madeByTheJob && !look.there) return nameLengthRefusal(look, target);
    if (look.entry) return look.entry;
    return nameLengthRefusal(look, target);
}

}  // namespace

std::optional<Refusal> newEntryRefusal(const fs::path& entry) {
    FolderLook look = lookAtFolder(folderOf(entry));
    if (look.entry) return look.entry;
    return nameLengthRefusal(look, entry);
}

std::optional<TargetRefusal> firstTargetRefusal(std::span<const fs::path> targets, TargetNaming naming, TargetFolder folder) {
    std::optional<FolderLook> look;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const fs::path folderPath = folderOf(targets[i]);
        if (!look || look->folder != folderPath) look = lookAtFolder(folderPath);
        if (std::optional<Refusal> refusal = targetRefusalIn(*look, targets[i], naming, folder)) return TargetRefusal{i, std::move(*refusal)};
    }
    return std::nullopt;
}

std::optional<Refusal> copySourceRefusal(const fs::path& source) {
    const RegularFile file = openRegularFile(source);
    if (file.fd < 0) return Refusal{RefusalKind::unreadable, unreadableSource(fromFsPath(source), file.failure)};
    ::close(file.fd);
    return std::nullopt;
}

}  // namespace tembrola
