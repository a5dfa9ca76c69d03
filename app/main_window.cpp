#include "app/main_window.h"

#include <exception>
#include <string>
#include <system_error>
#include <utility>

#include <wx/button.h>
#include <wx/dnd.h>
#include <wx/menu.h>
#include <wx/utils.h>

#ifdef __WXMSW__
#include <wx/msw/wrapwin.h>
#endif

#include "app/about_box.h"
#include "app/desktop_words.h"
#include "app/dialog_units.h"
#include "app/instrument_drop.h"
#include "app/instrument_job.h"
#include "app/key_map_window.h"
#include "app/settings_file.h"
#include "automakit/automakit.h"
#include "automakit/kit_batch.h"
#include "awave/awave_converter.h"
#include "files/atomic_file.h"
#include "files/distinct_inputs.h"
#include "files/messages.h"
#include "files/path_text.h"
#include "formats/instrument_formats.h"
#include "topmodel/top_model.h"
#include "wave/sound_file.h"

#ifndef __WXMSW__
#include "resources/tembrola.xpm"  // on Windows, the icon is a resource of the program
#endif

namespace tembrola {
namespace {

constexpr int kTemplate = 102;
constexpr int kQuit = 1;
constexpr int kAwave = 1000;
constexpr int kTopModel = 1004;
constexpr int kAutomaKit = 1005;
constexpr int kSoundFont = 1006;
constexpr int kNoButton = wxID_NONE;

struct ButtonTemplate {
    int id;
    const char* caption;
    DialogBox box;
};

// The template's three buttons, with Awave and then SoundFont added above Quit and the window grown
// by a row for each. From top to bottom: the order of creation is the order of the Tab key. Alt and
// the underlined letter press a button.
constexpr ButtonTemplate kButtons[] = {
    {kAutomaKit, "&AutomaKit", {10, 10, 70, 15}},
    {kTopModel, "&Top Model", {10, 35, 70, 15}},
    {kAwave, "A&wave", {10, 60, 70, 15}},
    {kSoundFont, "&SoundFont", {10, 85, 70, 15}},
    {kQuit, "&Quit", {10, 110, 70, 15}},
};
constexpr DialogBox kClient{0, 0, 92, 135};

enum class DropKind { folder, sound, listing, instrument, program, unusable };

// What a dropped path is to the window. The letter case of an extension does not matter.
DropKind dropKindOf(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(toFsPath(path), error)) return DropKind::folder;
    if (isSoundName(path)) return DropKind::sound;
    if (hasExtension(path, ".txt")) return DropKind::listing;
    if (hasExtension(path, kProgramFileExtension)) return DropKind::program;
    bool instrument = false;
    InstrumentFormats::forEach([&]<typename Format>() {
        if constexpr (requires { Format::kExtensions; }) {
            for (std::string_view extension : Format::kExtensions) instrument = instrument || hasExtension(path, extension);
        }
    });
    return instrument ? DropKind::instrument : DropKind::unusable;
}

// Where "Done" shows once every input of a format is converted: on the SoundFont button for banks,
// on AutomaKit's for kits.
template <typename Format>
int doneButtonOf() {
    if constexpr (std::is_same_v<Format, SoundFontFormat>) return kSoundFont;
    if constexpr (std::is_same_v<Format, HydrogenFormat>) return kAutomaKit;
    return kNoButton;
}

class FileDrop : public wxFileDropTarget {
public:
    explicit FileDrop(MainWindow& window) : window_(window) {}

    // A busy window tells the drag source at once that it takes nothing.
    wxDragResult OnEnter(wxCoord x, wxCoord y, wxDragResult proposed) override { return OnDragOver(x, y, proposed); }
    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult proposed) override {
        return window_.busy() ? wxDragNone : wxFileDropTarget::OnDragOver(x, y, proposed);
    }
    bool OnDrop(wxCoord, wxCoord) override { return !window_.busy(); }

    // A drop of nothing the window can use is refused: the drag source learns it, and a message
    // says why.
    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& names) override {
        if (window_.busy()) return false;
        std::vector<std::string> paths;
        bool usable = false;
        for (const wxString& name : names) {
            paths.push_back(name.utf8_string());
            usable = usable || dropKindOf(paths.back()) != DropKind::unusable;
        }
        window_.acceptDrop(std::move(paths));
        return usable;
    }

private:
    MainWindow& window_;
};

}  // namespace

wxBEGIN_EVENT_TABLE(MainWindow, wxDialog)
    EVT_INIT_DIALOG(MainWindow::OnInitDialog)
    EVT_BUTTON(kAwave, MainWindow::OnAwave)
    EVT_BUTTON(kAutomaKit, MainWindow::OnAutomaKit)
    EVT_BUTTON(kTopModel, MainWindow::OnTopModel)
    EVT_BUTTON(kSoundFont, MainWindow::OnSoundFont)
    EVT_BUTTON(kQuit, MainWindow::OnQuit)
#ifndef __WXMSW__
    EVT_MENU(kAboutCommand, MainWindow::OnAbout)
    EVT_CONTEXT_MENU(MainWindow::OnContextMenu)
    EVT_CHAR_HOOK(MainWindow::OnCharHook)
#endif
wxEND_EVENT_TABLE()

MainWindow::MainWindow(std::filesystem::path settingsFile, Choosers& choosers)
    : settingsFile_(std::move(settingsFile)), choosers_(choosers), icon_(wxICON(tembrola)) {}

MainWindow::~MainWindow() { saveSettings(settingsFile_, SettingsFile{kitFolder, reservedText}); }

bool MainWindow::create() {
    if (!wxDialog::Create(nullptr, kTemplate, "Tembrola", wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)) {
        return false;
    }
    for (const ButtonTemplate& button : kButtons) {
        new wxButton(this, button.id, button.caption, dialogPosition(*this, button.box), dialogSize(*this, button.box));
    }
    // Quit ends the run; Escape and the close box press it too (wx's own dialog handling).
    SetAffirmativeId(kQuit);
    SetClientSize(dialogSize(*this, kClient));
    SetDropTarget(new FileDrop(*this));
    ui_ = std::make_unique<GuiJobUi>(JobWindows{this}, choosers_);
    return modelDialog_.Create(this);
}

void MainWindow::OnInitDialog(wxInitDialogEvent&) {
#ifdef __WXMSW__
    // The item's text is string 101 of the program's resources; without it, there is no item.
    const wchar_t* itemText = nullptr;
    const int length = ::LoadStringW(::GetModuleHandleW(nullptr), TEMBROLA_ABOUT_ITEM, reinterpret_cast<LPWSTR>(&itemText), 0);
    HMENU menu = ::GetSystemMenu(static_cast<HWND>(GetHWND()), FALSE);
    if (menu != nullptr && length > 0) {
        ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        ::AppendMenuW(menu, MF_STRING, kAboutCommand, std::wstring(itemText, static_cast<std::size_t>(length)).c_str());
    }
#endif
    SetIcon(icon_);
    // A missing or damaged file gives empty texts.
    const SettingsFile settings = loadSettings(settingsFile_);
    kitFolder = settings.kitFolder;
    reservedText = settings.reservedText;
}

MainWindow::Running::Running(MainWindow& window) : window_(window) {
    if (window_.running_++ == 0) window_.ui_->clearCancel();
}

MainWindow::Running::~Running() {
    if (--window_.running_ == 0 && std::exchange(window_.quitPending_, false)) window_.close();
}

// What wx does for the affirmative button when nothing runs: the modal run ends, or the window hides.
void MainWindow::close() {
    if (IsModal()) {
        EndModal(kQuit);
    } else {
        Hide();
    }
}

void MainWindow::acceptDrop(std::vector<std::string> paths) {
    // The jobs run after the drop has been answered: a job with dialogs must not run inside the
    // drag-and-drop exchange.
    dropPending_ = true;
    CallAfter([this, paths = std::move(paths)] {
        dropPending_ = false;
        runDroppedFiles(paths);
    });
}

// A file that cannot be written ends the job; the user learns which file and why. Anything else
// that goes wrong ends the job the same way, never the program.
template <class Job>
void MainWindow::dispatch(int doneButton, Job job) {
    ui_->doneOn(jobButton(doneButton));
    const OutputFolderScope folders;  // each output folder is opened once for the job
    try {
        job();
    } catch (const std::exception& error) {
        ui_->showMessage(error.what());
    }
}

template <class Job>
void MainWindow::convert(ProgressWords words, int doneButton, Job job) {
    ui_->startProgress(std::move(words));
    dispatch(doneButton, job);
    ui_->hideProgress();
}

wxButton* MainWindow::jobButton(int id) { return id == kNoButton ? nullptr : static_cast<wxButton*>(FindWindow(id)); }

void MainWindow::OnAwave(wxCommandEvent&) {
    if (busy()) return;
    const Running running(*this);
    convert(awaveProgressWords(), kAwave, [this] { runAwaveConversion(*ui_); });
}

void MainWindow::OnSoundFont(wxCommandEvent&) {
    if (busy()) return;
    const Running running(*this);
    convert(instrumentProgressWords(SoundFontFormat::kWords), doneButtonOf<SoundFontFormat>(), [this] {
        const std::optional<std::vector<std::string>> banks = ui_->chooseFiles(kSoundFontFileFilter);
        if (banks) runInstrumentJob<SoundFontFormat>(*ui_, *banks, wxGetHomeDir().utf8_string());
    });
}

void MainWindow::OnAutomaKit(wxCommandEvent&) {
    if (busy()) return;
    const Running running(*this);
    dispatch(kAutomaKit, [this] { runAutomaKit(*ui_, kitFolder, true, SharedNameChoice::offerCopies, KitSounds::ask); });
}

void MainWindow::OnTopModel(wxCommandEvent&) {
    if (busy()) return;
    const Running running(*this);
    dispatch(kTopModel, [this] { runTopModel(*ui_, models_); });
}

// Quit, Escape and the close box: wx's own handling ends the run, unless a job runs; that one is
// asked to stop, and the run ends after it.
void MainWindow::OnQuit(wxCommandEvent& event) {
    if (running_ == 0) {
        event.Skip();
        return;
    }
    ui_->requestCancel();
    quitPending_ = true;
}

void MainWindow::runDroppedFiles(const std::vector<std::string>& paths) {
    const Running running(*this);
    KitBatch kits(*ui_, SharedNameChoice::offerCopies, {}, KitSounds::ask);
    InstrumentDrop<InstrumentFormats> instruments;
    std::vector<std::string> sounds, listings, programs, unusable;
    const auto ask = [this](std::string_view question) { return ui_->askYesNo(question); };
    // A file or folder dropped under two names is meant once, as the batch tool takes it.
    const DistinctInputs distinct = distinctInputs(paths);
    for (const std::string& note : distinct.notes) ui_->showMessage(note);
    for (const std::string& path : distinct.inputs) {
        switch (dropKindOf(path)) {
        case DropKind::folder:
            if (instruments.take(path, true, ask)) break;
            kitFolder = path;
            ui_->doneOn(jobButton(kAutomaKit));
            if (kits.run(path)) ui_->showDone();
            break;
        case DropKind::sound:
            sounds.push_back(path);
            break;
        case DropKind::listing:
            listings.push_back(path);
            break;
        case DropKind::instrument:
            instruments.take(path, false, ask);
            break;
        case DropKind::program:
            programs.push_back(path);
            break;
        case DropKind::unusable:
            unusable.push_back(path);
            break;
        }
    }
    if (!unusable.empty()) ui_->showMessage(unusableDropText(unusable));
    if (!sounds.empty()) dispatch(kTopModel, [&] { runTopModelOnFiles(*ui_, models_, sounds); });
    if (!listings.empty()) convert(awaveProgressWords(), kAwave, [&] { runAwaveListings(*ui_, listings); });
    instruments.run([&]<typename Format>(const std::vector<std::string>& inputs) {
        convert(instrumentProgressWords(Format::kWords), doneButtonOf<Format>(), [&] { runInstrumentJob<Format>(*ui_, inputs, wxGetHomeDir().utf8_string()); });
    });
    for (const std::string& program : programs) showKeyMapOf(this, *ui_, program);
}

void MainWindow::showAbout() {
    if (busy()) return;
    const Running running(*this);
    AboutBox about(this);
    about.CentreOnParent();
    about.ShowModal();
}

#ifdef __WXMSW__
// System commands 16 to 31 open the About box (the system keeps the low four bits of a command for
// itself); the others keep their default meaning.
WXLRESULT MainWindow::MSWWindowProc(WXUINT message, WXWPARAM wParam, WXLPARAM lParam) {
    constexpr WXWPARAM kSystemBits = 0xF;
    if (message == WM_SYSCOMMAND && (wParam & ~kSystemBits) == static_cast<WXWPARAM>(kAboutCommand)) {
        showAbout();
        return 0;
    }
    return wxDialog::MSWWindowProc(message, wParam, lParam);
}
#else
void MainWindow::OnAbout(wxCommandEvent&) { showAbout(); }

// GTK windows have no system menu: the About item lives in a context menu and on F1.
void MainWindow::OnContextMenu(wxContextMenuEvent&) {
    wxMenu menu;
    menu.Append(kAboutCommand, kAboutItemText);
    PopupMenu(&menu);
}

void MainWindow::OnCharHook(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_F1) {
        showAbout();
        return;
    }
    event.Skip();
}
#endif

}  // namespace tembrola
