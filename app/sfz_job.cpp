/*
 * Converts a list of SFZ instruments in one call and reports the outcome in a single message. One
 * output folder is settled for the whole list before converting starts; the converter then talks
 * to a KeptMessages, whose texts are collected and appended under the final heading.
 */
#include "app/sfz_job.h"

#include <cstddef>
#include <vector>

#include "app/folder_beside.h"
#include "app/kept_messages.h"
#include "files/file_error.h"
#include "files/messages.h"
#include "instrument/instrument_plan.h"
#include "sfz/sfz_conversion.h"

namespace tembrola {

void runSfzInstruments(JobUi& ui, std::span<const std::string> instrumentPaths, std::string_view initialFolder) {
    SfzOptions options;
    const std::optional<std::string> folder =
        folderForAll(ui, instrumentPaths, "instrument", [](const std::string& path) { return instrumentOutputFolder(path, {}); }, initialFolder);
    if (!folder) return;
    options.outputFolder = *folder;
    KeptMessages kept(ui);
    std::size_t refused = instrumentPaths.size();
    bool ended = false;  // by a file that could not be written: the instruments after it are not converted
    try {
        refused = convertSfzInstruments(kept, instrumentPaths, options);
    } catch (const FileError& error) {
        kept.showMessage(error.what());
        ended = true;
    }
    // After a FileError the heading is kSfzConversionEnded, which carries no count. Otherwise 5
    // instruments with 2 refused give 3 of 5.
    const std::size_t converted = ended ? 0 : instrumentPaths.size() - refused;
    std::string text = ended ? std::string(kSfzConversionEnded) : sfzDoneHeading(converted, instrumentPaths.size());
    for (const std::string& message : kept.take()) text += "\n\n" + message;
    ui.showMessage(text);
}

}  // namespace tembrola
