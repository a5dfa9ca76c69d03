#include "app/gui_job_ui.h"

#include <cctype>
#include <functional>
#include <string>
#include <utility>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/dirdlg.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#ifdef __WXMSW__
#include <wx/msw/wrapwin.h>
#include <shlobj.h>
#else
#include <X11/Xlib.h>
#include <gtk/gtk.h>
#endif

#include "app/key_map_window.h"
#include "app/message_box.h"
#include "app/model_dialog.h"
#include "app/report_window.h"

namespace tembrola {
namespace {

constexpr unsigned long kDoneMilliseconds = 500;
constexpr unsigned long kPaintSlice = 20;  // milliseconds between the paints of a pause
constexpr char kDoneCaption[] = "Done";
constexpr char kReportFileName[] = "Tembrola report.txt";
constexpr int kProgressWidth = 180;  // dialog units: "Writing wave 341 of 793: " and a sample name

wxString fromUtf8(std::string_view text) { return wxString::FromUTF8(text.data(), text.size()); }

// Every waiting event, clicks included: a job's window paints, and Quit or a close box is heard,
// while the job runs. (Yielding only to paint events loses the clicks: GTK gives them back after
// the yield, where a message box that follows holds them off; Windows drops them. wxSafeYield
// drops them too.) The window is busy meanwhile: its buttons and its drop target take nothing.
void runWaitingEvents() {
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->YieldFor(wxEVT_CATEGORY_ALL);
}

// Paints the window at once and waits until the display has drawn it: a pause that follows must
// not keep what was painted from the screen.
void paintOnScreenNow(wxWindow& window) {
    window.Refresh();
    runWaitingEvents();
    window.Update();  // what the yield left to the next frame, such as a chooser's uncovered place
#ifdef __WXMSW__
    ::GdiFlush();
#else
    if (::Display* display = wxGetX11Display()) XSync(display, False);  // none on Wayland
#endif
}

// The system's choosers match the filter's patterns in every letter case, as Windows does:
// GTK's patterns are case-sensitive, so each letter of a pattern becomes a class of both of its
// cases. The filter is description|patterns pairs ("Wav Files (*.wav)|*.wav|..."), patterns
// separated by ';': the descriptions, every other field, are shown as they stand.
wxString chooserWildcard(std::string_view filter) {
#ifdef __WXGTK__
    std::string wildcard;
    bool inPatterns = false;
    for (const char c : filter) {
        if (c == '|') inPatterns = !inPatterns;
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!inPatterns || !letter) {
            wildcard += c;
            continue;
        }
        const char lower = static_cast<char>(c | 0x20);
        wildcard += {'[', lower, static_cast<char>(lower - 'a' + 'A'), ']'};
    }
    return fromUtf8(wildcard);
#else
    return fromUtf8(filter);
#endif
}

}  // namespace

ProgressWords awaveProgressWords() { return {"Awave conversion", "Listing", "Reading the listing", "Copying wave"}; }

ProgressWords instrumentProgressWords(const InstrumentWords& words) {
    std::string file(words.one);
    if (!file.empty()) file[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(file[0])));
    return {std::string(words.caption), file, "Reading the " + std::string(words.one), "Writing wave"};
}

namespace {

// A plain window beside the main window, neither modal nor disabling anything, so a click on
// Quit still reaches the main window while the conversion drains its events. Its close box asks
// the conversion to stop; once the conversion has ended, it closes the window.
class ProgressWindow : public wxDialog {
public:
    ProgressWindow(wxWindow* parent, std::function<void()> onStop)
        : wxDialog(parent, wxID_ANY, fromUtf8(awaveProgressWords().caption), wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
          onStop_(std::move(onStop)) {
        auto* column = new wxBoxSizer(wxVERTICAL);
        listing_ = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE);
        wave_ = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE);
        gauge_ = new wxGauge(this, wxID_ANY, 1, wxDefaultPosition, ConvertDialogToPixels(wxSize(kProgressWidth, 10)));
        column->Add(listing_, wxSizerFlags().Border(wxLEFT | wxRIGHT | wxTOP).Expand());
        column->Add(wave_, wxSizerFlags().Border(wxLEFT | wxRIGHT | wxTOP).Expand());
        column->Add(gauge_, wxSizerFlags().Border().Expand());
        SetSizerAndFit(column);
#ifdef __WXGTK__
        // A window group of its own: the grab of the main window, which the program runs modally,
        // then holds back none of this window's events, and its close box is heard.
        GtkWindowGroup* group = gtk_window_group_new();
        gtk_window_group_add_window(group, GTK_WINDOW(m_widget));
        g_object_unref(group);
#endif
        if (parent != nullptr) Move(parent->GetScreenRect().GetTopRight() + wxPoint(ConvertDialogToPixels(wxSize(8, 0)).x, 0));
        Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
            if (running_) {
                onStop_();
            } else {
                Hide();
            }
        });
    }

    void show(const ProgressWords& words, const ConversionProgress& progress) {
        running_ = true;
        SetTitle(fromUtf8(words.caption));
        listing_->SetLabel(fromUtf8(words.file) + wxString::Format(" %zu of %zu", progress.input, progress.inputCount));
        setStepLabel(words, progress);
        gauge_->SetRange(static_cast<int>(progress.waveCount == 0 ? 1 : progress.waveCount));
        gauge_->SetValue(static_cast<int>(progress.wave));
        // Not activated: the main window keeps its look (and its painted captions) and its keys.
        if (!IsShown()) ShowWithoutActivating();
        paintOnScreenNow(*this);
    }

    // The conversion's end: "Done" where the step was, painted at once.
    void showDone() {
        wave_->SetLabel(kDoneCaption);
        gauge_->SetValue(gauge_->GetRange());
        paintOnScreenNow(*this);
    }

    void ended() {
        running_ = false;
        Hide();
    }

private:
    // The count stays whole; the name is shortened to the line.
    void setStepLabel(const ProgressWords& words, const ConversionProgress& progress) {
        wxString item = fromUtf8(progress.item);
        const int width = wave_->GetClientSize().x;
        switch (progress.step) {
        case ConversionStep::copyingWave:
            wave_->SetLabelText(fittedLabel(*wave_, fromUtf8(words.wave) + wxString::Format(" %zu of %zu: ", progress.wave, progress.waveCount),
                                            item.Trim(), width, LabelCut::atEnd));  // a sample name's padding
            return;
        case ConversionStep::writingProgram:
            wave_->SetLabelText(fittedLabel(*wave_, "Writing ", item, width, LabelCut::inMiddle));  // a path: its file name stays
            return;
        case ConversionStep::readingInput:
            break;
        }
        wave_->SetLabelText(fromUtf8(words.reading));
    }

    std::function<void()> onStop_;
    wxStaticText* listing_;
    wxStaticText* wave_;
    wxGauge* gauge_;
    bool running_ = false;
};

}  // namespace

wxString fittedLabel(const wxWindow& window, const wxString& kept, const wxString& name, int width, LabelCut cut) {
    const wxString ellipsis = wxString::FromUTF8("\u2026");
    const auto fits = [&](const wxString& text) { return window.GetTextExtent(text).x <= width; };
    if (fits(kept + name)) return kept + name;
    wxString head = cut == LabelCut::atEnd ? name : name.Left(name.length() / 2);
    wxString tail = cut == LabelCut::atEnd ? wxString() : name.Mid(name.length() / 2);
    while (!head.empty() || !tail.empty()) {
        // From the end of the name, or by turns from both sides of its middle.
        if (cut == LabelCut::atEnd || head.length() >= tail.length()) {
            head.RemoveLast();
        } else {
            tail.Remove(0, 1);
        }
        if (fits(kept + head + ellipsis + tail)) break;
    }
    return kept + head + ellipsis + tail;
}

wxString folderChooserTitle(std::string_view title) {
#ifdef __WXMSW__
    return fromUtf8(title);
#else
    // A window title has one line: GTK shows a line break as a box.
    wxString text = fromUtf8(title);
    text.Replace("\n", " - ");
    return text;
#endif
}

#ifdef __WXMSW__
namespace {

// The folder browser opens at the initial folder once it is up.
int CALLBACK selectInitialFolder(HWND browser, UINT message, LPARAM, LPARAM initialFolder) {
    if (message == BFFM_INITIALIZED && initialFolder != 0) ::SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, initialFolder);
    return 0;
}

}  // namespace

// The system's folder browser, which shows the title as a text of several lines above the folders
// (the newer chooser that wxDirDialog opens shows its own caption instead).
std::optional<std::string> SystemChoosers::chooseFolder(wxWindow* parent, std::string_view title, std::string_view initialFolder) {
    const wxString text = folderChooserTitle(title);
    const wxString initial = fromUtf8(initialFolder);
    BROWSEINFOW browse{};
    browse.hwndOwner = parent != nullptr ? static_cast<HWND>(parent->GetHWND()) : nullptr;
    browse.lpszTitle = text.wc_str();
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    browse.lpfn = selectInitialFolder;
    browse.lParam = initial.empty() ? 0 : reinterpret_cast<LPARAM>(initial.wc_str());
    PIDLIST_ABSOLUTE chosen = ::SHBrowseForFolderW(&browse);
    if (chosen == nullptr) return std::nullopt;
    wchar_t path[MAX_PATH] = {};
    const bool named = ::SHGetPathFromIDListW(chosen, path);
    ::CoTaskMemFree(chosen);
    if (!named) return std::string();  // an item with no file-system path
    return wxString(path).utf8_string();
}
#else
std::optional<std::string> SystemChoosers::chooseFolder(wxWindow* parent, std::string_view title, std::string_view initialFolder) {
    wxDirDialog dialog(parent, folderChooserTitle(title), fromUtf8(initialFolder), wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    return dialog.GetPath().utf8_string();
}
#endif

std::unique_ptr<wxFileDialog> makeFileChooser(wxWindow* parent, std::string_view filter) {
    return std::make_unique<wxFileDialog>(parent, "Open", wxEmptyString, wxEmptyString, chooserWildcard(filter),
                                          wxFD_OPEN | wxFD_MULTIPLE | wxFD_FILE_MUST_EXIST);
}

std::optional<std::vector<std::string>> SystemChoosers::chooseFiles(wxWindow* parent, std::string_view filter) {
    const std::unique_ptr<wxFileDialog> dialog = makeFileChooser(parent, filter);
    if (dialog->ShowModal() != wxID_OK) return std::nullopt;
    wxArrayString paths;
    dialog->GetPaths(paths);
    std::vector<std::string> result;
    for (const wxString& path : paths) result.push_back(path.utf8_string());
    return result;
}

std::optional<std::string> SystemChoosers::chooseSaveFile(wxWindow* parent, std::string_view suggestedName) {
    wxFileDialog dialog(parent, "Save Report", wxEmptyString, fromUtf8(suggestedName), "Text Files (*.txt)|*.txt",
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    return dialog.GetPath().utf8_string();
}

void GuiJobUi::showMessage(std::string_view text) { showMessageBox(windows_.owner, text); }

bool GuiJobUi::askYesNo(std::string_view question) { return askYesNoBox(windows_.owner, question); }

void GuiJobUi::drainMessages() { runWaitingEvents(); }

std::optional<std::string> GuiJobUi::chooseFolder(std::string_view title, std::string_view initialFolder) {
    return choosers_.chooseFolder(windows_.owner, title, initialFolder);
}

std::optional<std::vector<std::string>> GuiJobUi::chooseFiles(std::string_view filter) {
    return choosers_.chooseFiles(windows_.owner, filter);
}

void GuiJobUi::showDone() {
    if (progress_ != nullptr && progress_->IsShown()) static_cast<ProgressWindow*>(progress_)->showDone();
    wxButton* control = doneButton_;
    if (control == nullptr) return;
    const wxString label = control->GetLabel();  // the button's fixed label: only "Done" changes it, and only here
    control->SetLabel(kDoneCaption);
    paintOnScreenNow(*control);
    // The pause lets events through: a window that could not paint at once (one just uncovered, or
    // restyled as another window came or went) paints the caption as soon as it can, and a Quit
    // clicked now ends the program once the job is over.
    const wxStopWatch pause;
    while (pause.Time() < static_cast<long>(kDoneMilliseconds)) {
        wxMilliSleep(kPaintSlice);
        paintOnScreenNow(*control);
    }
    control->SetLabel(label);
}

void GuiJobUi::showProgress(const ConversionProgress& progress) {
    if (windows_.owner == nullptr) return;
    if (progress_ == nullptr) progress_ = new ProgressWindow(windows_.owner, [this] { requestCancel(); });
    static_cast<ProgressWindow*>(progress_)->show(progressWords_, progress);
}

void GuiJobUi::showReport(const ConversionReport& report) {
    if (report.complete && progress_ != nullptr && progress_->IsShown()) static_cast<ProgressWindow*>(progress_)->showDone();
    // A click that came while the conversion ended (Quit) is taken before the window holds the program.
    drainMessages();
    ReportWindow window(windows_.owner, LongText{report.heading, report.summary, report.details, {}}, LongTextButtons::saveAndOk,
                        [this](wxWindow* parent) { return choosers_.chooseSaveFile(parent, kReportFileName); },
                        WrittenPrograms{report.programs, [this](wxWindow* parent, const std::string& path) { showKeyMapOf(parent, *this, path); }});
    window.ShowModal();
}

void GuiJobUi::hideProgress() {
    if (progress_ != nullptr) static_cast<ProgressWindow*>(progress_)->ended();
}

std::optional<ModelSettings> ModelDialogChooser::runModelDialog() {
    dialog_.settings.model = static_cast<std::int32_t>(ModelKind::simple);
    dialog_.CentreOnParent();
    if (dialog_.ShowModal() != wxID_OK) return std::nullopt;
    return dialog_.settings;
}

}  // namespace tembrola
