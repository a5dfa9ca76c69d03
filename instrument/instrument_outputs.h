#pragma once
// What one command of instrument conversions (banks, kits, SFZ files) reads and writes, and the
// look at each instrument's places before any of its files is written: no output replaces an input
// or a file written earlier for another instrument, an instrument whose folder the user may not
// make or write is refused in words that name -o, and the dry run refuses what the real run does.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "files/command_files.h"
#include "jobui/job_ui.h"

namespace tembrola {

class InstrumentOutputs {
public:
    // A file the command reads.
    void addInput(const std::filesystem::path& path) { files_.addInput(path); }

    // The output folder taken for input; otherwise the message that refuses input.
    std::optional<std::string> takeFolder(const std::string& input, const std::string& folder);

    // Every path claimed for input, then the folder (inside outer when the user named one) and
    // every path looked at: the message that refuses input, or nullopt. Throws FileError for a
    // place that ends the whole command.
    std::optional<std::string> claimAndLook(const std::string& input, const std::string& outer, const std::string& folder,
                                            std::span<const std::string> paths);

private:
    CommandFiles files_;
    CommandFiles outputFolders_;
};

// The reports of one instrument in one message, a line each; nothing when there are none.
void showReports(JobUi& ui, const std::vector<std::string>& reports);

// Makes outer (when named) and folder; false after the message naming -o when the user may not
// make folder. Throws FileError for anything else.
bool makeInstrumentFolder(JobUi& ui, const std::string& input, const std::string& outer, const std::string& folder);

}  // namespace tembrola
