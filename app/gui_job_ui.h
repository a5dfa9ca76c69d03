#pragma once
// The desktop application's side of the job seam: modal message boxes, event draining that lets
// queued clicks run, the system's folder and file choosers, the model dialog, the "Done" caption
// and a progress window for long conversions (Awave listings, SoundFont banks).

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "instrument/instrument_conversion.h"
#include "jobui/job_ui.h"
#include "topmodel/top_model.h"

class wxButton;
class wxDialog;
class wxFileDialog;
class wxWindow;
class wxString;

namespace tembrola {

class ModelDialog;

// The window the GUI side of the seam shows on: the owner of its messages, choosers and progress
// window. It may be null: the command-line run shows no window, and its messages then have no
// owner.
struct JobWindows {
    wxWindow* owner = nullptr;
};

// The folder and file choosers. They sit behind this interface because GTK's choosers cannot be
// answered from a test; the program uses SystemChoosers.
class Choosers {
public:
    virtual ~Choosers() = default;
    // nullopt: cancelled.
    virtual std::optional<std::string> chooseFolder(wxWindow* parent, std::string_view title, std::string_view initialFolder) = 0;
    // Full paths; nullopt: cancelled. filter is "Description (*.ext)|*.ext".
    virtual std::optional<std::vector<std::string>> chooseFiles(wxWindow* parent, std::string_view filter) = 0;
    // Where a report is saved, suggestedName first; nullopt: cancelled.
    virtual std::optional<std::string> chooseSaveFile(wxWindow* parent, std::string_view suggestedName) = 0;
};

// A progress line: kept whole, then as much of name as fits width on window's font, shortened at
// its end or in its middle with an ellipsis.
enum class LabelCut { atEnd, inMiddle };
wxString fittedLabel(const wxWindow& window, const wxString& kept, const wxString& name, int width, LabelCut cut);

// The folder chooser's title as the system's chooser shows it readably: on Windows the whole text,
// above the folders; on GTK one line, a window title (its line breaks become " - ").
wxString folderChooserTitle(std::string_view title);

// The system's multi-select file chooser for a filter as Choosers::chooseFiles takes it.
std::unique_ptr<wxFileDialog> makeFileChooser(wxWindow* parent, std::string_view filter);

class SystemChoosers final : public Choosers {
public:
    std::optional<std::string> chooseFolder(wxWindow* parent, std::string_view title, std::string_view initialFolder) override;
    std::optional<std::vector<std::string>> chooseFiles(wxWindow* parent, std::string_view filter) override;
    std::optional<std::string> chooseSaveFile(wxWindow* parent, std::string_view suggestedName) override;
};

// What the progress window says of a conversion: its caption, the noun of the file converted
// (before "k of n"), the step that reads a file, and the words before "i of m: " and a wave's name.
struct ProgressWords {
    std::string caption;
    std::string file;
    std::string reading;
    std::string wave;
};
ProgressWords awaveProgressWords();
// An instrument format's, from its words.
ProgressWords instrumentProgressWords(const InstrumentWords& words);

class GuiJobUi final : public JobUi {
public:
    GuiJobUi(JobWindows windows, Choosers& choosers) : windows_(windows), choosers_(choosers) {}

    void showMessage(std::string_view text) override;
    bool askYesNo(std::string_view question) override;
    void drainMessages() override;
    bool cancelRequested() override { return cancelRequested_; }
    std::optional<std::string> chooseFolder(std::string_view title, std::string_view initialFolder) override;
    std::optional<std::vector<std::string>> chooseFiles(std::string_view filter) override;
    // "Done" on the job's button (doneOn), then its fixed label; and in the progress window.
    void showDone() override;
    void showProgress(const ConversionProgress& progress) override;
    // In the report window, with "Save Report...".
    void showReport(const ConversionReport& report) override;

    // Called before a job starts: the button that shows its "Done" (null: none).
    void doneOn(wxButton* button) { doneButton_ = button; }
    // Called before a conversion starts, and when it has ended.
    void startProgress(ProgressWords words) { progressWords_ = std::move(words); }
    void hideProgress();
    // Quit, or the progress window's close box, while a job runs; cleared as the next job starts.
    void requestCancel() { cancelRequested_ = true; }
    void clearCancel() { cancelRequested_ = false; }

private:
    JobWindows windows_;
    wxButton* doneButton_ = nullptr;
    Choosers& choosers_;
    wxDialog* progress_ = nullptr;  // a child of the owner, made on first use
    ProgressWords progressWords_ = awaveProgressWords();
    bool cancelRequested_ = false;
};

// Top Model's settings from the model dialog, opened on Simple. The dialog stays its owner's.
class ModelDialogChooser final : public ModelChooser {
public:
    explicit ModelDialogChooser(ModelDialog& dialog) : dialog_(dialog) {}

    std::optional<ModelSettings> runModelDialog() override;

private:
    ModelDialog& dialog_;
};

}  // namespace tembrola
