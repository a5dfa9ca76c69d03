#pragma once
// Template 100, the About box: the program's name, version and date, and an OK button.

#include <wx/dialog.h>

#include "resources/resource_ids.h"

namespace tembrola {

// String 101: the text of the menu item that opens the About box.
inline constexpr char kAboutItemText[] = TEMBROLA_ABOUT_ITEM_TEXT;

class AboutBox : public wxDialog {
public:
    explicit AboutBox(wxWindow* parent);
};

}  // namespace tembrola
