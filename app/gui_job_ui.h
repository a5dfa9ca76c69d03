#pragma once
// The desktop application's side of the job seam: modal message boxes, event draining that lets
// queued clicks run, the system's folder and file choosers, the model dialog, the "Done" caption
// and a progress window for long Awave conversions.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/job_ui.h"

class wxDialog;
class wxWindow;

namespace tembrola {

class MainWindow;

// The folder and file choosers. They sit behind this interface because GTK's choosers cannot be
// answered from a test; the program uses SystemChoosers.
class Choosers {
public:
    virtual ~Choosers() = default;
    // nullopt: cancelled.
    virtual std::optional<std::string> chooseFolder(wxWindow* parent, std::string_view title, std::string_view initialFolder) = 0;
    // Full paths; nullopt: cancelled. filter is "Description (*.ext)|*.ext".
    virtual std::optional<std::vector<std::string>> chooseFiles(wxWindow* parent, std::string_view filter) = 0;
};

class SystemChoosers final : public Choosers {
public:
    std::optional<std::string> chooseFolder(wxWindow* parent, std::string_view title, std::string_view initialFolder) override;
    std::optional<std::vector<std::string>> chooseFiles(wxWindow* parent, std::string_view filter) override;
};

class GuiJobUi final : public JobUi {
public:
    GuiJobUi(MainWindow& window, Choosers& choosers) : window_(window), choosers_(choosers) {}

    void showMessage(std::string_view text) override;
    void drainMessages() override;
    std::optional<std::string> chooseFolder(std::string_view title, std::string_view initialFolder) override;
    std::optional<std::vector<std::string>> chooseFiles(std::string_view filter) override;
    std::optional<ModelSettings> runModelDialog() override;
    void showDoneCaption(JobButton button) override;
    void showProgress(const ConversionProgress& progress) override;

    // Called when a conversion has ended.
    void hideProgress();

private:
    wxWindow* owner();

    MainWindow& window_;
    Choosers& choosers_;
    wxDialog* progress_ = nullptr;  // a child of the main window, made on first use
};

}  // namespace tembrola
