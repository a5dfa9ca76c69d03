/*
 * Each call first records what it was asked, then returns whatever a replaceable function gives,
 * so a test sets the answers before the job and reads the requests after it.
 */
#pragma once
// Choosers that answer from the test, since GTK's own cannot be answered by simulated input.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/gui_job_ui.h"

namespace tembrola::testing {

class FakeChoosers : public Choosers {
public:
    struct FolderRequest {
        std::string title, initialFolder;
    };
    // Owned strings, because the views passed in need not outlive the call.
    std::vector<FolderRequest> folderRequests;
    std::vector<std::string> fileFilters;
    std::vector<std::string> saveSuggestions;

    // Runs inside the chooser call, so it may show a window of its own first; nullopt until
    // replaced.
    std::function<std::optional<std::string>()> folderAnswer = [] { return std::nullopt; };
    std::function<std::optional<std::vector<std::string>>(const std::string& filter)> filesAnswer = [](const std::string&) {
        return std::nullopt;
    };

    std::optional<std::string> chooseFolder(wxWindow*, std::string_view title, std::string_view initialFolder) override {
        folderRequests.push_back({std::string(title), std::string(initialFolder)});
        return folderAnswer();
    }
    std::optional<std::vector<std::string>> chooseFiles(wxWindow*, std::string_view filter) override {
        fileFilters.emplace_back(filter);
        // The filter refers into fileFilters: a nested chooseFiles call may reallocate the vector
        // and leave it dangling.
        return filesAnswer(fileFilters.back());
    }
    std::function<std::optional<std::string>()> saveAnswer = [] { return std::nullopt; };
    std::optional<std::string> chooseSaveFile(wxWindow*, std::string_view suggestedName) override {
        saveSuggestions.emplace_back(suggestedName);
        return saveAnswer();
    }
};

}  // namespace tembrola::testing
