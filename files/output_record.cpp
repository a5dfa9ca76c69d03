#include "files/output_record.h"

#include <algorithm>
#include <sstream>
#include <system_error>

#include "files/input_file.h"
#include "files/messages.h"
#include "files/path_text.h"
#include "files/text_encoding.h"

namespace tembrola {
namespace {

namespace fs = std::filesystem;

// A line for each file. Names and inputs as hex, so that any byte of theirs (a line break, a blank)
// reads back as it was.
//   tembrola output record 1
//   file SIZE MODIFIED DEVICE INDEX NAME INPUT
//   writing NAME INPUT
constexpr std::string_view kHeading = "tembrola output record 1";
constexpr std::string_view kFileWord = "file";
constexpr std::string_view kWritingWord = "writing";
constexpr std::size_t kMostRecordBytes = 16 * 1024 * 1024;

std::optional<std::string> fromHex(std::string_view hex) {
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    if (hex.size() % 2 != 0) return std::nullopt;
    std::string bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = digit(hex[i]), low = digit(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes += static_cast<char>(high << 4 | low);
    }
    return bytes;
}

// A name the record may list: one file right in the folder, never the record's own.
bool isPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name != kOutputRecordName && name != kBeingWrittenName &&
           name.find_first_of("/\\") == std::string::npos;
}

bool isRegularFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(fs::symlink_status(path, error));
}

// The regular file at path as the record lists it; nullopt when none is there.
std::optional<RecordedFile> stateOf(const fs::path& path, const std::string& input) {
    if (!isRegularFile(path)) return std::nullopt;
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    if (error) return std::nullopt;
    const fs::file_time_type modified = fs::last_write_time(path, error);
    if (error) return std::nullopt;
    const std::optional<FileIdentity> identity = fileIdentity(path);
    if (!identity) return std::nullopt;
    return RecordedFile{fromFsPath(path.filename()), input, false, size, static_cast<std::int64_t>(modified.time_since_epoch().count()),
                        identity->device, identity->index};
}

// Whether the file the record lists is there as the program left it: as it was written, or, being
// written when the run ended, whatever it is (a regular file still).
bool isAsLeft(const RecordedFile& file, const fs::path& folder) {
    const fs::path path = folder / toFsPath(file.name);
    if (file.beingWritten) return isRegularFile(path);
    const std::optional<RecordedFile> now = stateOf(path, file.input);
    return now && now->size == file.size && now->modified == file.modified && now->device == file.device && now->index == file.index;
}

const RecordedFile* listed(const std::vector<RecordedFile>& files, const std::string& name) {
    const auto found = std::find_if(files.begin(), files.end(), [&name](const RecordedFile& file) { return file.name == name; });
    return found == files.end() ? nullptr : &*found;
}

bool contains(std::span<const std::string> names, const std::string& name) { return std::find(names.begin(), names.end(), name) != names.end(); }

std::vector<std::string> namesOf(std::span<const std::string> paths) {
    std::vector<std::string> names;
    for (const std::string& path : paths) names.push_back(fromFsPath(toFsPath(path).filename()));
    return names;
}

}  // namespace

std::string recordedInput(const fs::path& input, const fs::path& folder) {
    std::error_code error;
    fs::path from = fs::weakly_canonical(input, error);
    if (error) from = fs::absolute(input, error).lexically_normal();
    fs::path at = fs::weakly_canonical(folder, error);
    if (error) at = fs::absolute(folder, error).lexically_normal();
    const fs::path relative = from.lexically_relative(at);
    return fromFsPath(relative.empty() ? from : relative);  // another drive has no way there
}

std::optional<std::vector<RecordedFile>> readOutputRecord(const fs::path& folder, std::string_view name) {
    const InputBytes bytes = readRegularFile(folder / toFsPath(name), kMostRecordBytes);
    if (!bytes.failure.empty()) return std::nullopt;
    std::istringstream text(std::string(bytes.bytes.begin(), bytes.bytes.end()));
    std::string line;
    if (!std::getline(text, line) || line != kHeading) return std::nullopt;
    std::vector<RecordedFile> files;
    while (std::getline(text, line)) {
        std::istringstream fields(line);
        std::string word, hexName, hexInput;
        RecordedFile file;
        fields >> word;
        if (word == kFileWord) {
            fields >> file.size >> file.modified >> file.device >> file.index;
        } else if (word == kWritingWord) {
            file.beingWritten = true;
        } else {
            return std::nullopt;
        }
        std::string rest;
        if (!(fields >> hexName >> hexInput) || fields >> rest) return std::nullopt;
        std::optional<std::string> decodedName = fromHex(hexName), decodedInput = fromHex(hexInput);
        if (!decodedName || !decodedInput || !isPlainName(*decodedName) || listed(files, *decodedName)) return std::nullopt;
        file.name = std::move(*decodedName);
        file.input = std::move(*decodedInput);
        files.push_back(std::move(file));
    }
    return files;
}

RecordedRun::RecordedRun(fs::path folder, const std::string& input, std::span<const std::string> paths)
    : folder_(std::move(folder)), input_(recordedInput(toFsPath(input), folder_)), names_(namesOf(paths)) {
    std::optional<std::vector<RecordedFile>> record = readOutputRecord(folder_);
    std::optional<std::vector<RecordedFile>> writing = readOutputRecord(folder_, kBeingWrittenName);
    hadRecord_ = record || writing;
    if (record) recorded_ = std::move(*record);
    if (writing) beingWritten_ = std::move(*writing);
    for (const RecordedFile& file : beingWritten_) {
        std::erase_if(recorded_, [&file](const RecordedFile& earlier) { return earlier.name == file.name; });
        recorded_.push_back(RecordedFile{file.name, file.input, true});
    }
}

std::vector<std::string> RecordedRun::ownFiles() const {
    return {fromFsPath(folder_ / toFsPath(kOutputRecordName)), fromFsPath(folder_ / toFsPath(kBeingWrittenName))};
}

std::optional<RecordedRun::Refused> RecordedRun::refusal(std::string_view fix) const {
    for (const std::string& name : names_) {
        const fs::path path = folder_ / toFsPath(name);
        if (!isRegularFile(path)) continue;
        const RecordedFile* recorded = listed(recorded_, name);
        std::optional<UnrecordedFile> why;
        if (!hadRecord_) {
            why = UnrecordedFile::noRecord;
        } else if (!recorded) {
            why = UnrecordedFile::notListed;
        } else if (recorded->input != input_) {
            why = UnrecordedFile::otherInput;
        } else if (!isAsLeft(*recorded, folder_)) {
            why = UnrecordedFile::changed;
        }
        if (why) {
            const std::string otherInput = recorded ? fromFsPath((folder_ / toFsPath(recorded->input)).lexically_normal()) : std::string();
            return Refused{fromFsPath(path), fileThereAlready(*why, otherInput, fix)};
        }
    }
    return std::nullopt;
}

std::vector<RecordedFile> RecordedRun::after(std::span<const std::string> written, bool complete) const {
    const std::vector<std::string> writtenNames = namesOf(written);
    std::vector<RecordedFile> files;
    for (const RecordedFile& file : recorded_) {
        if (file.input != input_) {
            files.push_back(file);  // another input's, which this run does not touch
        } else if (!contains(names_, file.name) && isAsLeft(file, folder_)) {
            // A file this input no longer gives: it goes once the run is complete.
            if (!complete) files.push_back(file);
        }
    }
    for (const std::string& name : names_) {
        const fs::path path = folder_ / toFsPath(name);
        const RecordedFile* recorded = listed(recorded_, name);
        if (contains(writtenNames, name)) {
            if (std::optional<RecordedFile> now = stateOf(path, input_)) files.push_back(std::move(*now));
        } else if (recorded && recorded->input == input_ && !recorded->beingWritten && isAsLeft(*recorded, folder_)) {
            files.push_back(*recorded);  // not reached by the run: as it was
        } else if (isRegularFile(path)) {
            // Written, or being written, when the run ended: this input's, in a state not known.
            files.push_back(RecordedFile{name, input_, true});
        }
    }
    return files;
}

void RecordedRun::write(std::string_view name, const std::vector<RecordedFile>& files, const WriteOptions& options) const {
    std::string text = std::string(kHeading) + "\n";
    for (const RecordedFile& file : files) {
        if (file.beingWritten) {
            text += std::string(kWritingWord);
        } else {
            text += std::string(kFileWord) + " " + std::to_string(file.size) + " " + std::to_string(file.modified) + " " + std::to_string(file.device) +
                    " " + std::to_string(file.index);
        }
        text += " " + hexBytes(file.name) + " " + hexBytes(file.input) + "\n";
    }
    writeFileAtomically(folder_ / toFsPath(name), std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), options);
}

// The record as the run leaves it; then the names being written have no more to say.
void RecordedRun::record(const std::vector<RecordedFile>& files, const WriteOptions& options) const {
    write(kOutputRecordName, files, options);
    std::error_code error;
    if (isRegularFile(folder_ / toFsPath(kBeingWrittenName))) fs::remove(folder_ / toFsPath(kBeingWrittenName), error);
}

// Made new where no run was killed: the record itself is replaced only once the run's files are written.
void RecordedRun::begin(const WriteOptions& options) const {
    std::vector<RecordedFile> files;
    for (const RecordedFile& file : beingWritten_) {
        if (!contains(names_, file.name)) files.push_back(file);
    }
    for (const std::string& name : names_) files.push_back(RecordedFile{name, input_, true});
    write(kBeingWrittenName, files, options);
}

void RecordedRun::finish(std::span<const std::string> written, const WriteOptions& options) const {
    for (const RecordedFile& file : recorded_) {
        if (file.input == input_ && !contains(names_, file.name) && isAsLeft(file, folder_)) {
            std::error_code error;
            fs::remove(folder_ / toFsPath(file.name), error);  // one that cannot be removed stays, unlisted
        }
    }
    record(after(written, true), options);
}

void RecordedRun::end(std::span<const std::string> written, const WriteOptions& options) const noexcept {
    try {
        const std::vector<RecordedFile> files = after(written, false);
        if (!hadRecord_ && files.empty()) {
            for (const std::string& own : ownFiles()) {
                std::error_code error;
                if (isRegularFile(toFsPath(own))) fs::remove(toFsPath(own), error);
            }
            return;
        }
        record(files, options);
    } catch (...) {
        // The names being written stay listed as the run began them.
    }
}

}  // namespace tembrola
