#pragma once
// The key map of a program dropped on the main window, drawn with wx's graphics context from the
// same layout that tembrola-cli keymap writes as SVG.

#include <string>

#include <wx/dialog.h>

#include "keymap/key_map.h"

class wxGraphicsContext;

namespace tembrola {

class JobUi;

// Draws the layout's shapes and texts, in its order, at its natural size.
void drawKeyMap(wxGraphicsContext& gc, const KeyMap& map);

class KeyMapWindow : public wxDialog {
public:
    KeyMapWindow(wxWindow* parent, const std::string& programPath, KeyMap map);

    const KeyMap& keyMap() const { return map_; }
    wxWindow* canvas() const;

private:
    KeyMap map_;
    wxWindow* canvas_;
};

// Reads the program and shows its key map until the user closes it; a file that cannot be read,
// or is no program file, is reported through ui instead.
void showKeyMapOf(wxWindow* parent, JobUi& ui, const std::string& programPath);

}  // namespace tembrola
