#pragma once
// Helpers for tests on the real widgets: waiting for the display, simulated input (XTest), runs of
// modal dialogs, and wx's dialog hook answering message boxes.

#define wxTEST_DIALOG_HOOK_CLASS tembrola::testing::FailingModalHook

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/dnd.h>
#include <wx/evtloop.h>
#include <wx/msgdlg.h>
#include <wx/stopwatch.h>
#include <wx/testing.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "app/report_window.h"
#include "jobui/job_ui.h"

#include <wx/slider.h>
#include <wx/textctrl.h>

#ifdef __WXMSW__
#include <wx/msw/wrapcctl.h>
#else
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#endif

namespace tembrola::testing {

// A dialog that nobody expected fails the test instead of waiting for an answer.
class FailingModalHook : public wxTestingModalHook {
public:
    FailingModalHook(const char* file, int line, const char* function) : wxTestingModalHook(file, line, function) {}

protected:
    void ReportFailure(const wxString& message) override { throw std::runtime_error(message.utf8_string()); }
};

// Answers a message box with OK, keeping its text.
class ExpectMessage : public wxExpectModalBase<wxMessageDialog, ExpectMessage> {
public:
    explicit ExpectMessage(std::vector<std::string>& seen) : seen_(&seen) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override {
        seen_->push_back(dialog->GetMessage().utf8_string());
        return wxID_OK;
    }

private:
    std::vector<std::string>* seen_;
};

// Answers a conversion's report window with OK, keeping its text as one message (joinedReport).
class ExpectReport : public wxExpectModalBase<ReportWindow, ExpectReport> {
public:
    explicit ExpectReport(std::vector<std::string>& seen) : seen_(&seen) {}

protected:
    int OnInvoked(ReportWindow* window) const override {
        const LongText& text = window->text();
        seen_->push_back(joinedReport({text.heading, text.lead, text.details}));
        return wxID_OK;
    }

private:
    std::vector<std::string>* seen_;
};

// Answers a question box with Yes or No, keeping its text; a box without Yes and No fails.
class AnswerQuestion : public wxExpectModalBase<wxMessageDialog, AnswerQuestion> {
public:
    AnswerQuestion(std::vector<std::string>& seen, int answer) : seen_(&seen), answer_(answer) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override {
        if ((dialog->GetMessageDialogStyle() & wxYES_NO) != wxYES_NO) throw std::runtime_error("not a yes/no question");
        seen_->push_back(dialog->GetMessage().utf8_string());
        return answer_;
    }

private:
    std::vector<std::string>* seen_;
    int answer_;
};

// One round of the event loop. On X the round trip to the server first makes sure that the events
// of simulated input sent so far, and those the server made in answer to the program's requests,
// have arrived. true when events were waiting: input, the display's, the program's own (timers
// due are not counted, so that a running timer does not keep a wait going).
inline bool runPendingEvents() {
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
#ifdef __WXMSW__
    bool waiting = loop != nullptr && loop->Pending();
#else
    ::Display* display = wxGetX11Display();
    XSync(display, False);
    bool waiting = XEventsQueued(display, QueuedAlready) > 0;
#endif
    waiting = waiting || (wxTheApp != nullptr && wxTheApp->HasPendingEvents());
    if (loop != nullptr) loop->YieldFor(wxEVT_CATEGORY_ALL);
    return waiting;
}

// How long a test waits for what it waits for before it fails: far beyond what a loaded machine
// needs, and short enough that a test that waits in vain ends in seconds.
inline constexpr long kPatienceMilliseconds = 10'000;

// Runs events until condition holds; false when it still does not hold at the deadline.
inline bool waitFor(const std::function<bool()>& condition, long deadlineMilliseconds = kPatienceMilliseconds) {
    wxStopWatch watch;
    for (;;) {
        runPendingEvents();
        if (condition()) return true;
        if (watch.Time() >= deadlineMilliseconds) return false;
        wxMilliSleep(1);
    }
}

// Runs every pending event and those they cause, until nothing has come for a few rounds.
inline void settle() {
    constexpr int kQuietRounds = 3;
    wxStopWatch watch;
    for (int quiet = 0; quiet < kQuietRounds && watch.Time() < kPatienceMilliseconds;) {
        quiet = runPendingEvents() ? 0 : quiet + 1;
        wxMilliSleep(1);
    }
}

// The track bar's position as the system's control holds it: from the left, or from the top of a
// vertical one, whatever number the program reads from it.
inline int trackPosition(wxSlider* slider) {
#ifdef __WXMSW__
    return static_cast<int>(::SendMessage(static_cast<HWND>(slider->GetHWND()), TBM_GETPOS, 0, 0));
#else
    GtkRange* range = GTK_RANGE(slider->m_scale);
    GtkAdjustment* adjustment = gtk_range_get_adjustment(range);
    const double value = gtk_range_get_value(range);
    const double lower = gtk_adjustment_get_lower(adjustment), upper = gtk_adjustment_get_upper(adjustment);
    // An inverted GTK range has its lowest value at the bottom (or the right).
    return static_cast<int>(gtk_range_get_inverted(range) ? lower + upper - value : value);
#endif
}

#ifndef __WXMSW__
// A GTK scale fills its bar from where its lowest value is: the bottom, or the right, when inverted.
inline bool fillsFromTheEnd(wxSlider* slider) {
    GtkRange* range = GTK_RANGE(slider->m_scale);
    return gtk_scale_get_has_origin(GTK_SCALE(range)) && gtk_range_get_inverted(range);
}
#endif

// Files dropped on window, as its drop target receives them from the desktop.
inline void dropFiles(wxWindow& window, const std::vector<std::string>& paths) {
    wxArrayString names;
    for (const std::string& path : paths) names.push_back(wxString::FromUTF8(path));
    auto* target = dynamic_cast<wxFileDropTarget*>(window.GetDropTarget());
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(target->OnDropFiles(0, 0, names));
    settle();
}

#ifndef __WXMSW__
// Asks a top-level window to close as a window manager's close box does (WM_DELETE_WINDOW).
inline void pressCloseBox(wxWindow& window) {
    ::Display* display = wxGetX11Display();
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = GDK_WINDOW_XID(gtk_widget_get_window(window.m_widget));
    close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, close.xclient.window, False, NoEventMask, &close);
    XSync(display, False);  // in the program's queue when this returns
}
#endif

inline wxPoint centreOf(wxWindow* window) {
    const wxRect rect = window->GetScreenRect();
    return rect.GetPosition() + wxSize(rect.width / 2, rect.height / 2);
}

// A real click: move, press, release, each handled before the next.
inline void clickAt(wxPoint where) {
    wxUIActionSimulator input;
    input.MouseMove(where);
    settle();
    input.MouseDown();
    settle();
    input.MouseUp();
    settle();
}

inline void clickOn(wxWindow* window) { clickAt(centreOf(window)); }

// A click put in the queue from inside a handler or a timer, and not handled here: the job's next
// drain of events meets it. It is in the program's queue when this returns.
inline void queueClick(wxPoint where) {
    wxUIActionSimulator input;
    input.MouseMove(where);
    input.MouseDown();
    input.MouseUp();
#ifdef __WXMSW__
    wxMilliSleep(50);  // the system's input thread hands it on
#else
    XSync(wxGetX11Display(), False);
#endif
}

// Keys go to the window under the pointer: there is no window manager to give the focus.
inline void pointInto(wxWindow& window) {
    wxUIActionSimulator input;
    input.MouseMove(window.GetScreenRect().GetPosition() + wxSize(4, 4));
    settle();
}

inline void pressKey(int key) {
    wxUIActionSimulator input;
    input.Char(key);
    settle();
}

// Replaces a field's text by typing, key by key.
inline void typeInto(wxWindow* field, const char* text) {
    clickOn(field);
    wxUIActionSimulator input;
#ifdef __WXMSW__
    static_cast<wxTextCtrl*>(field)->SelectAll();  // the system's edit fields know no Ctrl+A here
#else
    input.Char('a', wxMOD_CONTROL);  // select all: the typed text replaces it
#endif
    settle();
    input.Text(text);
    settle();
}

// Runs steps once a dialog runs modally (find returns it then, and null before); fires
// repeatedly until then.
class WhenModal : public wxTimer {
public:
    WhenModal(std::function<wxDialog*()> find, std::function<void(wxDialog&)> steps) : find_(std::move(find)), steps_(std::move(steps)) {
        Start(20);
    }
    bool ran() const { return ran_; }

    void Notify() override {
        wxDialog* dialog = ran_ ? nullptr : find_();
        if (dialog == nullptr) return;
        Stop();
        ran_ = true;
        settle();  // let it finish appearing
        pointInto(*dialog);
        // A run that was told to end keeps running until its loop gets control back (on Windows
        // IsModal() stays true until then): the return code tells an ended run.
        dialog->SetReturnCode(kStillRunning);
        try {
            steps_(*dialog);
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
        // A button pressed from the keyboard shows itself pressed for a moment before it acts.
        const auto leftOpen = [dialog] { return dialog->IsModal() && dialog->GetReturnCode() == kStillRunning; };
        if (!waitFor([&leftOpen] { return !leftOpen(); })) {
            ADD_FAILURE() << "the dialog was left open";
            dialog->EndModal(wxID_ABORT);
        }
    }

private:
    static constexpr int kStillRunning = -1;
    std::function<wxDialog*()> find_;
    std::function<void(wxDialog&)> steps_;
    bool ran_ = false;
};

// The first top-level window of type T that runs modally, or null.
template <class T>
T* modalWindow() {
    for (wxWindow* window : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<T*>(window);
        if (dialog != nullptr && dialog->IsModal()) return dialog;
    }
    return nullptr;
}

// Shows the dialog modally and runs steps inside its run; steps must end it. A run that steps
// left open is ended, and the test fails.
inline int showModalWith(wxDialog& dialog, std::function<void()> steps) {
    WhenModal answer([&dialog] { return dialog.IsModal() && dialog.IsShown() ? &dialog : nullptr; },
                     [steps](wxDialog&) { steps(); });
    return dialog.ShowModal();
}

#ifndef __WXMSW__
// How the user stops a conversion: Quit, or the progress window's close box, with the main window
// shown, or run modally as the program runs it.
struct StopWay {
    const char* name;
    bool quit, modal;
};
inline constexpr StopWay kStopWays[] = {
    {"Quit", true, false},
    {"close box", false, false},
    {"Quit, main window modal", true, true},
    {"close box, main window modal", false, true},
};

// Runs the conversion, inside the main window's modal run where the way asks for it. Quit ends
// that run; the close box leaves it running, and the test ends it.
inline void runStopWay(const StopWay& way, wxDialog& mainWindow, const std::function<void()>& conversion) {
    if (!way.modal) {
        conversion();
        return;
    }
    showModalWith(mainWindow, [&] {
        conversion();
        EXPECT_EQ(mainWindow.IsModal(), !way.quit) << "Quit ends the main window's run, the close box does not";
        if (mainWindow.IsModal()) mainWindow.EndModal(wxID_CANCEL);
    });
}
#endif

// A click delivered straight to the button's handlers, for steps whose message box the test hook
// answers (an exception must not pass through GTK).
inline void pressButton(wxWindow* button) {
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}

}  // namespace tembrola::testing
