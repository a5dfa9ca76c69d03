#pragma once
// A JobUi for tests: records what a job shows and answers its questions from prepared values.

#include <optional>
#include <string>
#include <vector>

#include "jobui/job_ui.h"

namespace tembrola::testing {

class RecordingUi : public JobUi {
public:
    std::vector<std::string> messages;
    int jobsDone = 0;  // the jobs that ended with everything done
    std::vector<ConversionProgress> progress;
    std::vector<std::vector<std::string>> reportedPrograms;  // of each report, which is one of the messages too
    int drains = 0;
    int cancelAfterDrains = -1;  // the user asks to stop at this drain; never when negative

    std::optional<std::string> folderAnswer;                 // nullopt: the user cancels
    std::optional<std::vector<std::string>> filesAnswer;     // nullopt: the user cancels
    std::vector<std::string> folderRequests;                 // initial folders asked with
    std::vector<std::string> folderTitles;                   // the choosers' titles
    std::vector<std::string> fileFilters;                    // filters asked with
    std::vector<std::string> questions;
    bool yesAnswer = false;

    void showMessage(std::string_view text) override { messages.emplace_back(text); }
    bool askYesNo(std::string_view question) override {
        questions.emplace_back(question);
        return yesAnswer;
    }
    void drainMessages() override { ++drains; }
    bool cancelRequested() override { return cancelAfterDrains >= 0 && drains >= cancelAfterDrains; }
    std::optional<std::string> chooseFolder(std::string_view title, std::string_view initialFolder) override {
        folderTitles.emplace_back(title);
        folderRequests.emplace_back(initialFolder);
        return folderAnswer;
    }
    std::optional<std::vector<std::string>> chooseFiles(std::string_view filter) override {
        fileFilters.emplace_back(filter);
        return filesAnswer;
    }
    void showDone() override { ++jobsDone; }
    void showProgress(const ConversionProgress& p) override { progress.push_back(p); }
    void showReport(const ConversionReport& report) override {
        reportedPrograms.push_back(report.programs);
        JobUi::showReport(report);
    }
};

}  // namespace tembrola::testing
