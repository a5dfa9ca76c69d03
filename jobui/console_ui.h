#pragma once
// The job seam on a console (the batch tool, the desktop program without a display): messages go
// to stderr as they stand, nothing is chosen interactively, questions are answered from the
// command's options without being shown, and progress is a single line that only a terminal sees.

#include <ostream>

#include "jobui/job_ui.h"

namespace tembrola {

class ConsoleUi : public JobUi {
public:
    // answer: the answer to every question.
    ConsoleUi(std::ostream& err, bool errIsTerminal, bool answer = false) : err_(err), errIsTerminal_(errIsTerminal), answer_(answer) {}
    ~ConsoleUi() override;

    void showMessage(std::string_view text) override;
    bool askYesNo(std::string_view) override { return answer_; }
    void drainMessages() override {}
    bool cancelRequested() override { return false; }  // an interrupt ends the process instead
    std::optional<std::string> chooseFolder(std::string_view, std::string_view) override { return std::nullopt; }
    std::optional<std::vector<std::string>> chooseFiles(std::string_view) override { return std::nullopt; }
    void showDone() override {}
    void showProgress(const ConversionProgress& progress) override;
    // Removes the progress line, so that other output can start on a clean line.
    void clearProgressLine();

private:
    std::ostream& err_;
    bool errIsTerminal_;
    bool answer_;
    bool progressShown_ = false;
};

}  // namespace tembrola
