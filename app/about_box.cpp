#include "app/about_box.h"

#include <wx/button.h>
#include <wx/stattext.h>

#include "app/dialog_units.h"

namespace tembrola {
namespace {

constexpr int kOk = 1;
constexpr int kTemplate = 100;
constexpr DialogBox kClient{0, 0, 142, 50};

struct Line {
    const char* text;
    DialogBox box;
};

constexpr Line kLines[] = {
    {"Tembrola version 1.0", {10, 10, 80, 8}},
    {"Mai 2000", {10, 25, 80, 8}},
};

constexpr DialogBox kOkBox{100, 15, 32, 14};

}  // namespace

AboutBox::AboutBox(wxWindow* parent)
    : wxDialog(parent, kTemplate, "A propos de Tembrola", wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
    for (const Line& line : kLines) {
        new wxStaticText(this, wxID_ANY, line.text, dialogPosition(*this, line.box), dialogSize(*this, line.box),
                         wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    }
    auto* ok = new wxButton(this, kOk, "OK", dialogPosition(*this, kOkBox), dialogSize(*this, kOkBox));
    ok->SetDefault();
    ok->SetFocus();
    // OK ends the dialog, and Escape and the close box press it: wx's own dialog handling does both
    // once it knows the OK button's id.
    SetAffirmativeId(kOk);
    SetClientSize(dialogSize(*this, kClient));
}

}  // namespace tembrola
