#pragma once
// Template 100, the About box: the program's name, version and date, and an OK button.

#include <wx/dialog.h>

namespace tembrola {

// String 101: the text of the menu item that opens the About box.
inline constexpr char kAboutItemText[] = "&A propos de Tembrola...";

class AboutBox : public wxDialog {
public:
    explicit AboutBox(wxWindow* parent);
};

}  // namespace tembrola
