#pragma once
// The desktop program's conversion of instruments of one format (banks, kits, instrument files):
// the inputs chosen or dropped become their folders as the batch tool's command makes them, in
// the progress window. The inputs whose folder cannot be made beside them (a shared folder the
// user may not write) go into a folder the user chooses, asked once before anything is written;
// the others stay beside themselves. The conversion's messages are kept rather than shown one by
// one, and the job ends with one report: the summary of what the inputs reported (their details
// are in each folder's REPORT.txt) and what became of each input. Plain C++ over the job seam.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/folder_beside.h"
#include "app/instrument_drop.h"
#include "app/kept_messages.h"
#include "files/file_error.h"
#include "instrument/instrument_conversion.h"
#include "jobui/job_ui.h"

namespace tembrola {

// The message a desktop conversion ends with: its first line, then a line for each input, the
// input's own messages (what it reported, why it was refused) indented under it.
class InstrumentJobEnd {
public:
    InstrumentJobEnd(const InstrumentWords& words, std::size_t inputs) : words_(words), inputs_(inputs) {}

    void converted(const std::string& input, const std::string& folder, const std::vector<std::string>& messages);
    void stopped(const std::string& input, const std::string& folder, const std::vector<std::string>& messages);
    void notConverted(const std::string& input, const std::vector<std::string>& messages = {});
    // Told of every file the conversion writes: the programs are the report's, for the user to open.
    void fileWritten(const std::string& path);

    // What the inputs converted reported, a line per kind, and where the details are.
    void summarise(std::string summary) { summary_ = std::move(summary); }

    bool allConverted() const { return !stopped_ && converted_ == inputs_; }
    // The heading (how many were converted, or the stop), the summary of what they reported, then
    // for each input where it went, with its messages (why it was refused) indented under it.
    ConversionReport report() const;

private:
    const InstrumentWords& words_;
    std::size_t inputs_;
    std::size_t converted_ = 0;
    bool stopped_ = false;
    std::string summary_;
    std::vector<std::string> lines_;
    std::vector<std::string> programs_;
};

// Converts the inputs; initialFolder is where the output folder chooser opens. A cancelled chooser
// converts nothing. Shows the end report rather than throwing a file's FileError; the job is done
// (JobUi::showDone) once every input is converted.
template <typename Format>
void runInstrumentJob(JobUi& ui, std::span<const std::string> inputs, std::string_view initialFolder) {
    KeptMessages kept(ui);
    InstrumentJobEnd end(Format::kWords, inputs.size());
    InstrumentConversion<Format> conversion(kept, typename Format::Options{}, inputs, [&end](const std::string& path) { end.fileWritten(path); });
    const std::optional<std::vector<std::string>> outputFolders =
        outputFoldersFor(ui, inputs, [&conversion](std::size_t i) { return conversion.outputFolderOf(i, {}); }, Format::kWords, initialFolder);
    if (!outputFolders) return;

    bool ended = false;  // by a stop, or by a file that could not be written
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (ended) {
            end.notConverted(inputs[i]);
            continue;
        }
        conversion.setOutputFolder((*outputFolders)[i]);
        bool converted = false;
        try {
            converted = conversion.convert(i);
        } catch (const FileError& error) {
            kept.showMessage(error.what());
            ended = true;
        }
        const std::string folder = conversion.outputFolderOf(i, (*outputFolders)[i]);
        if (conversion.stopped()) {
            end.stopped(inputs[i], folder, kept.take());
        } else if (converted) {
            end.converted(inputs[i], folder, kept.take());
        } else {
            end.notConverted(inputs[i], kept.take());
        }
        ended = ended || conversion.stopped();
    }
    end.summarise(conversion.summaryText());
    if (end.allConverted()) ui.showDone();
    ui.showReport(end.report());
}

}  // namespace tembrola
