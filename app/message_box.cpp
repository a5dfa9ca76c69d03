#include "app/message_box.h"

#include <wx/msgdlg.h>

namespace tembrola {

void showMessageBox(wxWindow* parent, std::string_view text) {
    wxMessageDialog box(parent, wxString::FromUTF8(text.data(), text.size()), kProgramTitle, wxOK | wxICON_NONE);
    box.ShowModal();
}

bool askYesNoBox(wxWindow* parent, std::string_view question) {
    wxMessageDialog box(parent, wxString::FromUTF8(question.data(), question.size()), kProgramTitle, wxYES_NO | wxICON_QUESTION);
    return box.ShowModal() == wxID_YES;
}

}  // namespace tembrola
