#pragma once
// The one write path for every file the program writes. A file is written to a temporary file
// beside its target (unnamed until complete, where the system allows) and put in place under its
// name only when every write and the close succeeded, so a failure or an interruption never
// leaves a half-written file or damages an existing one.
//
// The way to the target's folder is walked one name at a time. A link on it is followed only when
// it belongs to the user running the program, to root, or to the owner of what it points to: a
// link that someone else planted in a folder of theirs cannot send a program run by root (or by
// another user) somewhere that user could not write himself. Each folder is opened once while an
// OutputFolderScope lives, and its files are made relative to that handle, so a folder swapped for
// a link during a run changes nothing.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "files/file_error.h"
#include "files/target_check.h"

namespace tembrola {

// Who chose the target's name (TargetNaming, files/target_check.h). A name the user gave
// (keymap -o) may be a stream: a FIFO or a character device, also behind a link (/dev/stdout), or
// a descriptor of the program's own (/dev/fd/N); it is written to directly. A name the program
// made up (NAME.s3p, a copy) must be a regular file or nothing yet; anything else there is refused
// as not a regular file.
struct WriteOptions {
    TargetNaming naming = TargetNaming::derived;
    // A copy: the permission bits of its source, which the new file gets at its creation (less the
    // umask; never set-user-id, set-group-id or sticky), so a copy is never more readable.
    std::optional<std::filesystem::perms> sourcePermissions;

    static WriteOptions namedByUser() { return {TargetNaming::user, std::nullopt}; }
    static WriteOptions copyOf(std::optional<std::filesystem::perms> permissions) { return {TargetNaming::derived, permissions}; }
};

struct OutputFolder;  // an output folder the writer holds open
struct PendingName;   // a hidden name for an interrupting signal to remove

// Streams a new file into place. Nothing is visible at the target until commit(); destroying the
// writer without commit() removes the temporary file. Of what it replaces, the new file keeps only
// a regular file's permission bits (a copy: only those its source has too) and, written by root,
// its owner and group; a link at the target is replaced as a new file would be, never written
// through (but see TargetNaming). A folder at the target, or a file the user may not write, is
// refused and stays as it is.
//
// A file that replaces another is on the disk before it takes the other's place, so that a crash
// never leaves an empty or partly written file under the target's name. One at a time, that is a
// wait for the disk per file; while a ReplacementHold lives on the thread, commit() hands such a
// file over complete instead, to be put in place later (placeHeld) with its data long on its way.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(std::filesystem::path target, WriteOptions options = {});  // throws FileError
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
    ~AtomicFileWriter();

    void write(std::span<const std::uint8_t> bytes);  // throws FileError
    void commit();                                    // throws FileError

    const std::filesystem::path& target() const noexcept { return target_; }
    int descriptor() const noexcept { return fd_; }  // for kernel-side copies into the file
    // Written straight into a stream the user named: no file was made or replaced.
    bool isStream() const noexcept { return stream_; }

private:
    friend class ReplacementHold;
    friend void placeHeld(AtomicFileWriter& file);

    AtomicFileWriter(AtomicFileWriter&& other) noexcept;  // only to hand a complete file over
    void startSync() noexcept;  // asks the system to start writing the file's data out, without waiting
    void sync();                // waits until the data and what finds it are on the disk; throws FileError
    void place();               // puts the file under its target's name; throws FileError
    void discard() noexcept;

    std::filesystem::path target_;
    std::shared_ptr<OutputFolder> folder_;
    std::string name_;       // the target's name in its folder
    std::string temporary_;  // a hidden name in the folder, while one exists
    int fd_ = -1;
    bool replacesExisting_ = false;
    bool stream_ = false;
    std::unique_ptr<PendingName> pending_;  // what an interrupting signal removes
};

// While one lives, a commit() on its thread of a file that replaces an existing one neither syncs
// nor renames: the complete file goes to take, its target still as it was, until placeHeld() puts
// it in place. A file that replaces nothing is put in place by commit() as ever: a crash before its
// name is made leaves nothing there, which is no harm to anybody's file.
class ReplacementHold {
public:
    using Take = std::function<void(std::unique_ptr<AtomicFileWriter> complete)>;
    explicit ReplacementHold(Take take);
    ReplacementHold(const ReplacementHold&) = delete;
    ReplacementHold& operator=(const ReplacementHold&) = delete;
    ~ReplacementHold();

    // Whether commit() hands writer's file over rather than putting it in place; then it does.
    static bool handOver(AtomicFileWriter& writer);

private:
    Take take_;
    ReplacementHold* outer_;
};

// Puts a complete file held back from its target in place: once its data is on the disk, under its
// target's name. Throws FileError; the file is then discarded and its target stays as it was. The
// program's writers (files/parallel_writes) hold files back in batches of kReplacementBatch and
// place a batch only once it is complete, so that the data of its files has long gone out to the
// disk by then and the system's waits for the disk, several at once, are short.
void placeHeld(AtomicFileWriter& file);
inline constexpr std::size_t kReplacementBatch = 64;
// Files held back at once, at most, by the program's writers: a batch filling, two being placed,
// and a file more for each writer that completes a batch while two are placed.
inline constexpr std::size_t kMostHeldReplacements = 3 * kReplacementBatch + 8;

// Writes the whole of bytes to target atomically. Throws FileError.
void writeFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes, WriteOptions options = {});

// The link rule for the look before writing (files/target_check): why a link on the way to
// folder, or at it, may not be followed, naming the link; nullopt when none stands in the way.
// What else stops the way (a name missing, a file where a folder goes) is for the look to say in
// its own words. Windows has no owners to compare: always nullopt there.
std::optional<Refusal> untrustedLinkTo(const std::filesystem::path& folder);

// Removes from folder the hidden temporary files that an earlier run of the program left there
// when it was killed outright (SIGKILL, a crash, a lost power): names of the program's own
// pattern, of regular files, made by a process that no longer runs. What cannot be removed stays;
// nothing is reported. Does nothing on Windows, whose temporary files a run removes itself.
void removeLeftoverTemporaries(const std::filesystem::path& folder) noexcept;

// While one of these lives, each output folder is opened once and held (on Windows, so that it
// cannot be deleted or renamed); without one, each writer opens its folder afresh. A command or a
// job from the user holds one for its whole run.
class OutputFolderScope {
public:
    OutputFolderScope();
    OutputFolderScope(const OutputFolderScope&) = delete;
    OutputFolderScope& operator=(const OutputFolderScope&) = delete;
    ~OutputFolderScope();
};

}  // namespace tembrola
