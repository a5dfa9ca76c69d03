#pragma once
// Template 102, the main window: the AutomaKit, Top Model, Awave and SoundFont buttons and Quit. It owns the
// model dialog, the GUI side of the job seam (made with the window), the remembered folder and the
// settings file, which it loads when its window is initialised and saves when the object is destroyed.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/icon.h>

#include "app/gui_job_ui.h"
#include "app/model_dialog.h"

class wxButton;
class wxContextMenuEvent;
class wxInitDialogEvent;
class wxKeyEvent;

namespace tembrola {

inline constexpr int kAboutCommand = 16;

class MainWindow : public wxDialog {
public:
    // The object only; create() makes the window. settingsFile is where the settings live
    // (the program passes "Tembrola.ini", in the current folder).
    MainWindow(std::filesystem::path settingsFile, Choosers& choosers);
    ~MainWindow() override;  // saves the settings

    // The window from the template, not shown, with the GUI side of the job seam on it. Showing
    // it, or InitDialog(), loads the settings.
    bool create();

    // Runs the jobs of a drop onto the window: the folders as one kit batch, each remembered as
    // the kit folder in its turn (unless one holds an instrument format's file and the user says
    // it is read so), the ".wav" files as one Top Model run, the ".txt" files as one Awave
    // conversion, the files (and folders) of each instrument format as one conversion, then each
    // ".s3p" program's key map in a window of its own.
    void runDroppedFiles(const std::vector<std::string>& paths);

    // While a job runs (its dialogs, choosers and messages included), a drop is waiting to run or
    // the About box is open, the job buttons, the About item and the drop target refuse: a job
    // never starts inside another, nor behind a modal window. Quit then asks the job to stop and
    // ends the program once it has.
    bool busy() const { return running_ > 0 || dropPending_; }
    // A drop accepted now runs once the drop has been answered; until then the window is busy.
    void acceptDrop(std::vector<std::string> paths);

    ModelDialog& modelDialog() { return modelDialog_; }

    std::string kitFolder;
    std::string reservedText;

private:
    void OnInitDialog(wxInitDialogEvent& event);
    void OnAwave(wxCommandEvent& event);
    void OnAutomaKit(wxCommandEvent& event);
    void OnTopModel(wxCommandEvent& event);
    void OnSoundFont(wxCommandEvent& event);
    void OnQuit(wxCommandEvent& event);
#ifdef __WXMSW__
    WXLRESULT MSWWindowProc(WXUINT message, WXWPARAM wParam, WXLPARAM lParam) override;
#else
    void OnAbout(wxCommandEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnCharHook(wxKeyEvent& event);
#endif

    // Marks the window busy while it lives; the last one to end carries out a Quit pressed meanwhile.
    class Running {
    public:
        explicit Running(MainWindow& window);
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

    private:
        MainWindow& window_;
    };

    // The job, whose "Done" shows on the button doneButton (kNoButton: none).
    template <class Job>
    void dispatch(int doneButton, Job job);
    // The job in the progress window, which is hidden once it has ended.
    template <class Job>
    void convert(ProgressWords words, int doneButton, Job job);
    wxButton* jobButton(int id);
    void showAbout();
    void close();

    ModelDialog modelDialog_;
    ModelDialogChooser models_{modelDialog_};
    std::filesystem::path settingsFile_;
    Choosers& choosers_;
    std::unique_ptr<GuiJobUi> ui_;  // made with the window
    wxIcon icon_;
    int running_ = 0;
    bool dropPending_ = false;
    bool quitPending_ = false;

    wxDECLARE_EVENT_TABLE();
};

}  // namespace tembrola
