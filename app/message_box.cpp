#include "app/message_box.h"

#include <wx/msgdlg.h>

namespace tembrola {

void showMessageBox(wxWindow* parent, std::string_view text) {
    wxMessageDialog box(parent, wxString::FromUTF8(text.data(), text.size()), kProgramTitle, wxOK | wxICON_NONE);
    box.ShowModal();
}

}  // namespace tembrola
