#pragma once
// Layouts are given in dialog units, as the dialog templates state them; the window's font turns
// them into pixels.

#include <wx/gdicmn.h>
#include <wx/window.h>

namespace tembrola {

struct DialogBox {
    int x, y, width, height;
};

inline wxPoint dialogPosition(wxWindow& window, const DialogBox& box) {
    return window.ConvertDialogToPixels(wxPoint(box.x, box.y));
}

inline wxSize dialogSize(wxWindow& window, const DialogBox& box) {
    return window.ConvertDialogToPixels(wxSize(box.width, box.height));
}

}  // namespace tembrola
