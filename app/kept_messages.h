#pragma once
// A converter's messages, kept for the one message that ends a desktop conversion.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "jobui/job_ui.h"

namespace tembrola {

// The converter's messages, kept for the end message: a box for each would hold the conversion
// until it was answered. Everything else reaches the user's interface.
class KeptMessages final : public JobUi {
public:
    explicit KeptMessages(JobUi& ui) : ui_(ui) {}

    void showMessage(std::string_view text) override { kept_.emplace_back(text); }
    bool askYesNo(std::string_view question) override { return ui_.askYesNo(question); }
    void drainMessages() override { ui_.drainMessages(); }
    bool cancelRequested() override { return ui_.cancelRequested(); }
    std::optional<std::string> chooseFolder(std::string_view title, std::string_view initialFolder) override {
        return ui_.chooseFolder(title, initialFolder);
    }
    std::optional<std::vector<std::string>> chooseFiles(std::string_view filter) override { return ui_.chooseFiles(filter); }
    void showDone() override { ui_.showDone(); }
    void showProgress(const ConversionProgress& progress) override { ui_.showProgress(progress); }
    void showReport(const ConversionReport& report) override { ui_.showReport(report); }

    // The messages kept since the last call.
    std::vector<std::string> take() { return std::exchange(kept_, {}); }

private:
    JobUi& ui_;
    std::vector<std::string> kept_;
};

}  // namespace tembrola
