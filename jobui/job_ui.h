#pragma once
// How a job reaches the user. The desktop application, the batch tool and the tests each
// implement this; the jobs themselves never touch a window.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tembrola {

// What a long conversion does now.
enum class ConversionStep { readingInput, copyingWave, writingProgram };

// Where a long conversion stands: input k of n (a listing, a bank, a kit, an instrument, as
// inputNoun says), wave i of m (all 1-based; 0 waves while an input is being read), and what it
// does: the wave copied or the program written is named (its name in the input, or the
// program's path).
struct ConversionProgress {
    std::string_view inputNoun;  // one input, as a count names it: "listing", "bank"
    std::size_t input = 0, inputCount = 0;
    std::size_t wave = 0, waveCount = 0;
    ConversionStep step = ConversionStep::readingInput;
    std::string item;
};

// What a conversion says at its end.
struct ConversionReport {
    std::string heading;  // what was converted, where, how many
    std::string summary;  // a line for each input
    std::string details;  // what the inputs reported: thousands of lines for a large bank
    bool complete = false;  // every input was converted: the conversion's progress ends with "Done"
    std::vector<std::string> programs{};  // the program files written, in the order written
};

// The report as one message: the heading, then the summary and the details, with a blank line
// after the heading.
inline std::string joinedReport(const ConversionReport& report) {
    std::string text = report.heading;
    if (!report.summary.empty() || !report.details.empty()) text += "\n";
    for (const std::string* part : {&report.summary, &report.details}) {
        if (!part->empty()) text += "\n" + *part;
    }
    return text;
}

class JobUi {
public:
    virtual ~JobUi() = default;

    // A modal message with a single OK; returns once the user has closed it.
    virtual void showMessage(std::string_view text) = 0;
    // A modal question with Yes and No; true for Yes.
    virtual bool askYesNo(std::string_view question) = 0;
    // Lets pending window events run (repaints, queued clicks).
    virtual void drainMessages() = 0;
    // Whether the user has asked the running job to stop (during a drain). A job that can stop
    // asks after its drains, keeps what it has written and starts nothing more.
    virtual bool cancelRequested() = 0;
    // The folder browser. nullopt: cancelled. An empty text: an item with no file-system path.
    virtual std::optional<std::string> chooseFolder(std::string_view title, std::string_view initialFolder) = 0;
    // The open-file dialog with multiple selection. filter is "Description (*.ext)|*.ext".
    // nullopt: cancelled or failed.
    virtual std::optional<std::vector<std::string>> chooseFiles(std::string_view filter) = 0;
    // The job has ended with everything it was asked for done. The client shows it where its
    // user looks for the job's end (the desktop: "Done" on the button that started the job for
    // 500 ms, and in the conversion's progress, where it is shown).
    virtual void showDone() = 0;
    virtual void showProgress(const ConversionProgress& progress) = 0;
    // The report a conversion ends with, modal as a message; where no window shows it, one message
    // (joinedReport).
    virtual void showReport(const ConversionReport& report) { showMessage(joinedReport(report)); }
};

}  // namespace tembrola
