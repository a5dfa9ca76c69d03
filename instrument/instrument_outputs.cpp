#include "instrument/instrument_outputs.h"

#include <vector>

#include "files/atomic_file.h"
#include "files/file_error.h"
#include "files/messages.h"
#include "files/path_text.h"
#include "files/target_check.h"

namespace tembrola {
namespace fs = std::filesystem;

std::optional<std::string> InstrumentOutputs::takeFolder(const std::string& input, const std::string& folder) {
    if (const std::optional<Refusal> earlier = outputFolders_.refusal(toFsPath(folder))) return listingFolderTaken(input, folder, earlier->text);
    if (const std::optional<Refusal> read = files_.refusal(toFsPath(folder))) return failedOn(kCannotMakeFolder, folder, read->text);
    outputFolders_.add(toFsPath(folder), folderAlreadyTakenBy(input));
    return std::nullopt;
}

std::optional<std::string> InstrumentOutputs::claimAndLook(const std::string& input, const std::string& outer, const std::string& folder,
                                                           std::span<const std::string> paths) {
    // Every output is claimed before the first is written: an instrument that would write over an
    // input or over a file written for another writes nothing.
    for (const std::string& path : paths) {
        if (const std::optional<Refusal> refusal = files_.claimOutput(toFsPath(path), input)) return failedOn(kCannotWrite, path, refusal->text);
    }
    // The folders, then every file. Inside an output folder still to be made only the names can be looked at.
    if (const std::optional<JobFolderRefusal> refusal = jobFolderRefusal(toFsPath(outer), toFsPath(folder))) {
        return refusal->folderIsThere ? folderCannotBeWritten(input, folder, refusal->reason) : folderCannotBeMade(input, folder, refusal->reason);
    }
    std::vector<fs::path> targets;
    targets.reserve(paths.size());
    for (const std::string& path : paths) targets.push_back(toFsPath(path));
    if (std::optional<TargetRefusal> refusal = firstTargetRefusal(targets, TargetNaming::derived, TargetFolder::madeByTheJob)) {
        throw FileError(targets[refusal->target], std::move(refusal->refusal));
    }
    return std::nullopt;
}

void showReports(JobUi& ui, const std::vector<ReportLine>& reports) {
    std::string text;
    for (const ReportLine& line : heardLines(reports)) text += (text.empty() ? "" : "\n") + line.text;
    if (text.empty()) return;
    ui.showMessage(text);
}

bool makeInstrumentFolder(JobUi& ui, const std::string& input, const std::string& outer, const std::string& folder) {
    if (!outer.empty()) makeOutputFolder(toFsPath(outer));
    try {
        makeOutputFolder(toFsPath(folder));
        removeLeftoverTemporaries(toFsPath(folder));  // of a run that was killed
    } catch (const FileError& error) {
        if (error.kind() != RefusalKind::permission) throw;
        ui.showMessage(folderCannotBeMade(input, folder, error.reason()));
        return false;
    }
    return true;
}

}  // namespace tembrola
