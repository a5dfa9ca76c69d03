#include "app/message_box.h"

#include <algorithm>

#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#ifdef __WXMSW__
#include <wx/msw/wrapwin.h>
#endif

#include "app/report_window.h"

namespace tembrola {
namespace {

#ifdef __WXMSW__
// The system's message box opens in the middle of the screen: as it is activated, it is moved over
// its owner, within the owner's screen.
HWND centringOwner = nullptr;
HHOOK centringHook = nullptr;

LRESULT CALLBACK centreOnOwner(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && centringHook != nullptr) {
        HWND box = reinterpret_cast<HWND>(wParam);
        RECT boxRect{}, ownerRect{};
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        if (::GetWindowRect(box, &boxRect) && ::GetWindowRect(centringOwner, &ownerRect) &&
            ::GetMonitorInfoW(::MonitorFromWindow(centringOwner, MONITOR_DEFAULTTONEAREST), &monitor)) {
            const LONG width = boxRect.right - boxRect.left, height = boxRect.bottom - boxRect.top;
            const RECT& work = monitor.rcWork;
            const LONG x = std::clamp((ownerRect.left + ownerRect.right - width) / 2, work.left, std::max(work.left, work.right - width));
            const LONG y = std::clamp((ownerRect.top + ownerRect.bottom - height) / 2, work.top, std::max(work.top, work.bottom - height));
            ::SetWindowPos(box, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        ::UnhookWindowsHookEx(centringHook);
        centringHook = nullptr;
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}
#endif

// The program's message box. A text that would not fit the screen in one (a list of many files, a
// file name wider than the screen) is shown in the report window instead, its list scrolling, its
// buttons in view. The test hook answers either, as a message box.
class ProgramBox : public wxMessageDialog {
public:
    using wxMessageDialog::wxMessageDialog;

    int ShowModal() override {
        WX_HOOK_MODAL_DIALOG();
        const long style = GetMessageDialogStyle();
        const bool question = (style & wxYES_NO) == wxYES_NO;
        const std::string text = GetMessage().utf8_string();
        if (!fitsMessageBox(GetParent(), text)) {
            ReportWindow window(GetParent(), longTextOf(text), question ? LongTextButtons::yesNo : LongTextButtons::ok);
            return window.ShowModal();
        }
#ifdef __WXMSW__
        // On Windows the system's own message box: it shows the question's icon, and the system
        // keeps it on the screen. (wxMessageDialog shows a task dialog there, which has no question
        // icon and is centred on its owner even where that puts it partly off the screen.)
        UINT type = question ? MB_YESNO : MB_OK;
        if (style & wxICON_QUESTION) type |= MB_ICONQUESTION;
        HWND owner = GetParent() != nullptr ? static_cast<HWND>(GetParent()->GetHWND()) : nullptr;
        if (owner != nullptr) {
            centringOwner = owner;
            centringHook = ::SetWindowsHookExW(WH_CBT, centreOnOwner, nullptr, ::GetCurrentThreadId());
        }
        const int answer = ::MessageBoxW(owner, GetMessage().wc_str(), GetTitle().wc_str(), type);
        if (centringHook != nullptr) {
            ::UnhookWindowsHookEx(centringHook);
            centringHook = nullptr;
        }
        switch (answer) {
        case IDYES:
            return wxID_YES;
        case IDNO:
            return wxID_NO;
        default:
            return wxID_OK;
        }
#else
        return wxMessageDialog::ShowModal();
#endif
    }
};

}  // namespace

void showMessageBox(wxWindow* parent, std::string_view text) {
    ProgramBox box(parent, wxString::FromUTF8(text.data(), text.size()), kProgramTitle, wxOK | wxICON_NONE);
    box.ShowModal();
}

bool askYesNoBox(wxWindow* parent, std::string_view question) {
    ProgramBox box(parent, wxString::FromUTF8(question.data(), question.size()), kProgramTitle, wxYES_NO | wxICON_QUESTION);
    return box.ShowModal() == wxID_YES;
}

}  // namespace tembrola
