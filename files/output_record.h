#pragma once
// The record a conversion keeps in its folder of outputs, a hidden file of the program's own: each
// file it wrote there, with its size, its modification time and the input it was made from. A run
// replaces a file there only when the record lists it for the same input and unchanged since; the
// user's own file, one changed since, or another input's is refused, and so is every file already
// there in a folder without a record. Before its first file a run lists its names as being written
// in a second hidden file, made new beside the record and removed once the record is written at
// the end, so that the files of a run that was killed stay known as its own: the next run of that
// input replaces them, or removes those it no longer writes, as it does the files listed unchanged.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/atomic_file.h"

namespace tembrola {

inline constexpr std::string_view kOutputRecordName = ".tembrola-written";
inline constexpr std::string_view kBeingWrittenName = ".tembrola-writing";

struct RecordedFile {
    std::string name;   // in the folder
    std::string input;  // what it is made from, as recordedInput names it
    bool beingWritten = false;  // listed before it was written: what it is now is not known
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // the file system's time, in its own units
    std::uint64_t device = 0, index = 0;
};

// One run of input writing its files into folder, as the folder's record sees it.
class RecordedRun {
public:
    // Reads the record of folder (none: it has no record, or one the program cannot read).
    // paths: the files the run writes, all in folder.
    RecordedRun(std::filesystem::path folder, const std::string& input, std::span<const std::string> paths);

    // The first of the run's paths that it may not write, with why and what to do (fix): a regular
    // file there that the record does not list for this input unchanged or being written. What is
    // not a regular file is left to the look at the targets.
    struct Refused {
        std::string path;
        std::string reason;
    };
    std::optional<Refused> refusal(std::string_view fix) const;

    // The record's own files in the folder, for a run that fails to take away when it made them.
    std::vector<std::string> ownFiles() const;

    // Lists the run's files as being written. Once the folder is made, before the first file.
    // Throws FileError.
    void begin(const WriteOptions& options) const;

    // After the run's last file: removes the files the record listed for this input that the run
    // no longer writes (unless changed since), then writes the record of the files there now.
    // written: the run's files that are complete. Throws FileError.
    void finish(std::span<const std::string> written, const WriteOptions& options) const;

    // After a run that ended before its last file (a stop, a failure, what made the run undone):
    // the record of what is there now, the files of this input the run no longer writes kept for
    // the next run. Without anything to list in a folder that had no record, no record is written.
    // Never throws: the failure that ended the run is the one to tell.
    void end(std::span<const std::string> written, const WriteOptions& options) const noexcept;

private:
    std::vector<RecordedFile> after(std::span<const std::string> written, bool complete) const;
    void write(std::string_view name, const std::vector<RecordedFile>& files, const WriteOptions& options) const;
    void record(const std::vector<RecordedFile>& files, const WriteOptions& options) const;

    std::filesystem::path folder_;
    std::string input_;  // as recordedInput names it
    std::vector<std::string> names_;  // of the run's files
    bool hadRecord_ = false;
    std::vector<RecordedFile> recorded_;  // of the record, the names being written in their place
    std::vector<RecordedFile> beingWritten_;  // as a killed run left them
};

// The input as the record of folder names it: relative to folder, so that a tree moved as a whole
// keeps its records, after links are resolved.
std::string recordedInput(const std::filesystem::path& input, const std::filesystem::path& folder);

// The record of folder (name: kOutputRecordName, or kBeingWrittenName for the names being
// written): nullopt when it has none or one the program cannot read.
std::optional<std::vector<RecordedFile>> readOutputRecord(const std::filesystem::path& folder, std::string_view name = kOutputRecordName);

}  // namespace tembrola
