#pragma once
// Dialog 145, "Generate simple program": the model choice and the fifteen values of a Top Model
// run. Each value is a track bar paired with a two-character edit field; the fixed models fill
// and lock them, "Custom" unlocks them. OK copies what the dialog shows into `settings`.

#include <wx/dialog.h>

#include "topmodel/model_settings.h"

class wxCloseEvent;
class wxInitDialogEvent;
class wxKeyEvent;

namespace tembrola {

class ModelDialog : public wxDialog {
public:
    ModelDialog() = default;  // the object only; Create makes the window
    bool Create(wxWindow* parent);

    // The caller sets settings.model to the model ticked on opening and shows the dialog
    // modally. An accepted OK (wxID_OK) overwrites every field; a cancel (wxID_CANCEL) leaves it.
    ModelSettings settings;

private:
    void OnInitDialog(wxInitDialogEvent& event);
    void OnModelButton(wxCommandEvent& event);
    void OnPortamentoMode(wxCommandEvent& event);
    void OnTrackBar(wxCommandEvent& event);
    void OnValueText(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnClose(wxCloseEvent& event);

    void resetDefaults();
    void setEditable(bool flag);
    void applyOffRule();
    void showModelValues(const ModelValues& values);
    void cancel();

    wxDECLARE_EVENT_TABLE();
};

}  // namespace tembrola
