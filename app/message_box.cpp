#include "app/message_box.h"

#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#ifdef __WXMSW__
#include <wx/msw/wrapwin.h>
#endif

namespace tembrola {
namespace {

#ifdef __WXMSW__
// On Windows the system's own message box: it shows the question's icon, and the system keeps it
// on the screen. (wxMessageDialog shows a task dialog there, which has no question icon and is
// centred on its owner even where that puts it partly off the screen.) The test hook still answers it.
class ProgramBox : public wxMessageDialog {
public:
    using wxMessageDialog::wxMessageDialog;

    int ShowModal() override {
        WX_HOOK_MODAL_DIALOG();
        const long style = GetMessageDialogStyle();
        UINT type = (style & wxYES_NO) == wxYES_NO ? MB_YESNO : MB_OK;
        if (style & wxICON_QUESTION) type |= MB_ICONQUESTION;
        HWND owner = GetParent() != nullptr ? static_cast<HWND>(GetParent()->GetHWND()) : nullptr;
        switch (::MessageBoxW(owner, GetMessage().wc_str(), GetTitle().wc_str(), type)) {
        case IDYES:
            return wxID_YES;
        case IDNO:
            return wxID_NO;
        default:
            return wxID_OK;
        }
    }
};
#else
using ProgramBox = wxMessageDialog;
#endif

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
