// The desktop program. A command line without arguments runs the main window; any other is the
// folder of a kit built without showing a window (or asks for the help or the version). Without a
// display the kit is still built, its messages going to stderr. A run that writes no kit ends with 1.

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#ifdef __WXMSW__
#include <wx/msw/wrapwin.h>
#endif

#include "app/command_line.h"
#include "app/gui_job_ui.h"
#include "app/main_window.h"
#include "app/settings_file.h"
#include "automakit/automakit.h"
#include "files/atomic_file.h"
#include "files/process_signals.h"
#include "jobui/console_ui.h"

namespace tembrola {
namespace {

// The kit of a command-line run. False when no kit was written: a folder that cannot be read or
// holds no sounds, or a file that could not be written (after saying so).
bool buildCommandLineKit(JobUi& ui, std::string& kitFolder) {
    const OutputFolderScope folders;
    try {
        return runAutomaKit(ui, kitFolder, false, SharedNameChoice::warn).has_value();  // asks nothing, warns only
    } catch (const std::exception& error) {  // a file that cannot be written, or anything else
        ui.showMessage(error.what());
        return false;
    }
}

class TembrolaApp : public wxApp {
public:
    void setCommandLineText(std::optional<std::string> text) { commandLineText_ = std::move(text); }

    // wx's own option parsing is left out: the whole command line is one folder.
    bool OnInit() override { return true; }

    int OnRun() override {
        SystemChoosers choosers;
        MainWindow window(kSettingsFileName, choosers);
        SetTopWindow(&window);
        if (!commandLineText_) {
            if (!window.create()) return 1;
            window.ShowModal();
            return 0;
        }
        // The kit comes before the window: its messages have no owner.
        GuiJobUi ui(JobWindows{}, choosers);
        window.kitFolder = commandLineFolder(*commandLineText_);
        const bool built = buildCommandLineKit(ui, window.kitFolder);
        // The window is made, never shown, so that its initialisation loads the settings over the
        // folder of this run; the object's end saves them.
        if (!window.create()) return 1;
        window.InitDialog();
        window.Hide();
        return built ? 0 : 1;
    }

private:
    std::optional<std::string> commandLineText_;
};

int runWithoutDisplay(const std::optional<std::string>& commandLineText) {
    if (!commandLineText) {
        std::cerr << "tembrola: the main window needs a display, and none could be opened (is DISPLAY set?).\n"
                     "To build a kit without a window, name its folder: tembrola FOLDER\n";
        return 1;
    }
    ConsoleUi ui(std::cerr, false);  // a kit shows no progress
    std::string kitFolder = commandLineFolder(*commandLineText);
    const bool built = buildCommandLineKit(ui, kitFolder);
    saveSettings(kSettingsFileName, loadSettings(kSettingsFileName));
    return built ? 0 : 1;
}

// The help or the version, where the user reads it. A window program on Windows has no console of
// its own: the text goes where its standard output was sent, else to the console of the program
// that started it, else into a box. False when it could not be written.
bool printAnswer(const std::string& text) {
#ifdef __WXMSW__
    HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if ((out == nullptr || out == INVALID_HANDLE_VALUE) && ::AttachConsole(ATTACH_PARENT_PROCESS)) {
        out = ::CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    }
    DWORD written = 0;
    if (out != nullptr && out != INVALID_HANDLE_VALUE && ::WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) return true;
    return ::MessageBoxW(nullptr, wxString::FromUTF8(text).wc_str(), L"Tembrola", MB_OK | MB_ICONINFORMATION) != 0;
#else
    std::cout << text << std::flush;
    return static_cast<bool>(std::cout);
#endif
}

}  // namespace
}  // namespace tembrola

wxIMPLEMENT_APP_NO_MAIN(tembrola::TembrolaApp);

int main([[maybe_unused]] int argc, char** argv) {  // on Windows, the wide command line is read instead
    tembrola::reportFailedWritesAsErrors();
#ifdef __WXMSW__
    // The command line as typed, in every character: the C runtime's argv would split it and lose
    // what the system's code page cannot hold.
    const std::optional<std::string> text = tembrola::commandLineTextOfLine(wxString(::GetCommandLineW()).utf8_string());
#else
    const std::optional<std::string> text = tembrola::commandLineText(std::span<const char* const>(argv + 1, argv + argc));
#endif

    if (text) {
        const tembrola::CommandLineRequest request = tembrola::commandLineRequest(tembrola::commandLineFolder(*text));
        if (request != tembrola::CommandLineRequest::kit) {
            return tembrola::printAnswer(tembrola::commandLineAnswer(request)) ? 0 : 1;
        }
    }

    // A failure to open the display must not wait in a GUI log target, which would abort the
    // process when it is shown later.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    // GTK sees only the program's path: the folder text is never taken for one of its options.
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    bool display = false;
    {
        wxLogNull quiet;
        display = wxEntryStart(wxArgc, wxArgv);
    }
    if (!display) return tembrola::runWithoutDisplay(text);

    auto& app = static_cast<tembrola::TembrolaApp&>(*wxTheApp);
    app.setCommandLineText(text);
    int status = 1;
    if (app.CallOnInit()) {
        status = app.OnRun();
        app.OnExit();
    }
    wxEntryCleanup();
    return status;
}
