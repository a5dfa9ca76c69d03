#pragma once
// What a look at the places a job writes shows before anything is written: a folder where a file
// goes, a file where a folder goes, a name longer than its folder allows, a file or a folder the
// user may not write, a source that cannot be read. Each job's plan asks here for every file it
// will write, and the real run and the dry run both follow the plan: the dry run refuses what the
// real run would, in the same words, and a job whose files belong together (a kit) is refused
// before any of them is written. The writer still stops what changes after the look.

#include <filesystem>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "files/refusal.h"

namespace tembrola {

// Who chose a target's name.
enum class TargetNaming {
    user,     // named by the user: followed through links; a FIFO or a character device is written as a stream
    derived,  // made by the program from its inputs (NAME.s3p, copies, Awave outputs): only a regular file is replaced
};

// Where a target's folder stands.
enum class TargetFolder {
    existing,      // the folder is expected to be there
    madeByTheJob,  // the job makes it first (outputFolderRefusal has passed it): while it is not there, only the name's length counts
};

// Why a file cannot be written at target, in the system's words as the writer gives them ("Is a
// directory", "Not a directory", "File name too long", "Permission denied", kNotARegularFile, a
// link the link rule refuses); nullopt when nothing a look shows stands in the way.
std::optional<Refusal> targetRefusal(const std::filesystem::path& target, TargetNaming naming,
                                         TargetFolder folder = TargetFolder::existing);

// The first of targets that cannot be written, and why, as targetRefusal gives it. A job's plan
// asks here for all its files at once: each folder is looked at once, not once per file.
struct TargetRefusal {
    std::size_t target = 0;  // into targets
    Refusal refusal;
};
std::optional<TargetRefusal> firstTargetRefusal(std::span<const std::filesystem::path> targets, TargetNaming naming,
                                                TargetFolder folder = TargetFolder::existing);

// Why folder can neither be made nor taken where it stands as the folder of a job's outputs
// ("File exists" for a file or a dangling link there, "Too many levels of symbolic links", ...).
std::optional<Refusal> outputFolderRefusal(const std::filesystem::path& folder);

// Why no new file can be made in folder ("Permission denied", "Read-only file system", ...).
std::optional<Refusal> folderWriteRefusal(const std::filesystem::path& folder);

// The look at a job's own output folder before anything is written: inside outer when the user
// named one (empty: beside the input). A folder the user may not make or write there is returned,
// (RefusalKind::permission, as in a shared sound folder), for the job to refuse that input naming
// -o; anything else that stands in the way is thrown as a FileError (kCannotMakeFolder). nullopt:
// the job may go on.
struct JobFolderRefusal {
    std::string reason;
    bool folderIsThere = false;  // it stands, but takes no new files
};
std::optional<JobFolderRefusal> jobFolderRefusal(const std::filesystem::path& outer, const std::filesystem::path& folder);

// Makes folder, or takes the folder that is there, through the atomic writer's walk (the link
// rule, files/atomic_file.h; on Windows a junction or a link there is refused and the folder held
// open). Throws FileError (kCannotMakeFolder) with the system's reason, so that the message names
// the folder and not the first file written into it.
void makeOutputFolder(const std::filesystem::path& folder);

// Why the regular file source cannot be copied to target, as the copy's FileError gives it
// ("cannot read SOURCE: Permission denied", RefusalKind::unreadable); nullopt when it opens for reading.
std::optional<Refusal> copySourceRefusal(const std::filesystem::path& source);

}  // namespace tembrola
