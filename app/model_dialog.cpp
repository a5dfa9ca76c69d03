#include "app/model_dialog.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include "app/dialog_units.h"
#include "app/message_box.h"

namespace tembrola {
namespace {

using Box = DialogBox;

// The ids of the envelope controls, 1047 to 1091, stand directly in kValuePairs. An id must stay
// unique within the dialog, since FindWindow and the event table know the controls by nothing
// else.
enum ControlId : int {
    kOk = 1,
    kDialog = 145,
    kSimple = 1014,
    kMoogBass = 1015,
    kPad = 1016,
    kCustom = 1018,
    kPortamentoTrack = 1025,
    kPortamentoList = 1026,
    kPortamentoField = 1028,
    kPortamentoBox = 1031,
    kFilterBox = 1033,
    kModeField = 1036,
    kResonanceTrack = 1037,
    kResonanceField = 1039,
    kResonanceLabel = 1038,
    kCutOffTrack = 1032,
    kCutOffLabel = 1034,
    kCutOffField = 1035,
    kLegato = 1040,
    kAmplitudeBox = 1042,
    kFilterEnvelopeBox = 1046,
    // Marks a pair without a label: Create then makes no static text and ignores the pair's
    // caption and labelBox.
    kNoLabel = 0,
};

constexpr Box kDialogSize{0, 0, 302, 200};
constexpr int kFieldLimit = 2;  // characters in a value field

enum class Axis { horizontal, vertical };

// One value (its text, number and maximum in kValueFields): a track bar and its edit field, with
// the label above where there is one. A vertical track bar has its position 0 at the top and its
// field shows the maximum minus the position: it is made inverted, so that its value is the number
// shown and its bar fills from the bottom.
struct ValuePair {
    int trackBar, field, label;
    const char* caption;
    Axis axis;
    const ValueField& value;
    Box labelBox, trackBox, fieldBox;
};

constexpr Box kNoBox{0, 0, 0, 0};

// The amplitude envelope's columns and the filter envelope's two rows of columns.
constexpr int amplitudeColumn(int i) { return 92 + 26 * i; }
// The last column, i = 3, starts at 211 + 57 = 268 and its 17 wide field ends at 285, inside the
// group box that ends at 290.
constexpr int envelopeColumn(int i) { return 211 + 19 * i; }
constexpr Box amplitudeLabel(int i) { return {amplitudeColumn(i), 92, 20, 8}; }
constexpr Box amplitudeTrack(int i) { return {amplitudeColumn(i) + 2, 101, 16, 52}; }
constexpr Box amplitudeField(int i) { return {amplitudeColumn(i), 156, 20, 14}; }
// A row is 75 high. Row 0 has its labels at 21, track bars from 30 to 72 and fields from 73 to 87;
// row 1 has them at 96, from 105 to 147 and from 148 to 162.
constexpr Box envelopeLabel(int i, int row) { return {envelopeColumn(i), 21 + 75 * row, 17, 8}; }
constexpr Box envelopeTrack(int i, int row) { return {envelopeColumn(i) + 1, 30 + 75 * row, 15, 42}; }
constexpr Box envelopeField(int i, int row) { return {envelopeColumn(i), 73 + 75 * row, 17, 14}; }

// Alt and a label's underlined letter go to its track bar (the control made after the label). Each
// letter is the dialog's only one: the envelope's A, D, S and R their own letters (so Simple takes
// its I), R1..R4 their digits; L1..L4 have none, every character of theirs being another's.
constexpr std::array<ValuePair, 15> kValuePairs{{
    {kPortamentoTrack, kPortamentoField, kNoLabel, "", Axis::horizontal, valueField(&ModelValues::portamentoValue), kNoBox,
     {10, 120, 60, 14}, {12, 139, 20, 14}},
    {kCutOffTrack, kCutOffField, kCutOffLabel, "C&utOff", Axis::horizontal, valueField(&ModelValues::cutOff),
     {92, 22, 60, 8}, {90, 31, 72, 14}, {166, 31, 22, 14}},
    {kResonanceTrack, kResonanceField, kResonanceLabel, "R&esonance", Axis::horizontal, valueField(&ModelValues::resonance),
     {92, 49, 60, 8}, {90, 58, 72, 14}, {166, 58, 22, 14}},
    {1047, 1049, 1048, "&A", Axis::vertical, valueField(&ModelValues::ampA), amplitudeLabel(0),
     amplitudeTrack(0), amplitudeField(0)},
    {1050, 1052, 1051, "&D", Axis::vertical, valueField(&ModelValues::ampD), amplitudeLabel(1),
     amplitudeTrack(1), amplitudeField(1)},
    {1053, 1055, 1054, "&S", Axis::vertical, valueField(&ModelValues::ampS), amplitudeLabel(2),
     amplitudeTrack(2), amplitudeField(2)},
    {1056, 1058, 1057, "&R", Axis::vertical, valueField(&ModelValues::ampR), amplitudeLabel(3),
     amplitudeTrack(3), amplitudeField(3)},
    {1059, 1061, 1060, "R&1", Axis::vertical, valueField(&ModelValues::r1), envelopeLabel(0, 0),
     envelopeTrack(0, 0), envelopeField(0, 0)},
    {1071, 1073, 1072, "R&2", Axis::vertical, valueField(&ModelValues::r2), envelopeLabel(1, 0),
     envelopeTrack(1, 0), envelopeField(1, 0)},
    {1074, 1076, 1075, "R&3", Axis::vertical, valueField(&ModelValues::r3), envelopeLabel(2, 0),
     envelopeTrack(2, 0), envelopeField(2, 0)},
    {1077, 1079, 1078, "R&4", Axis::vertical, valueField(&ModelValues::r4), envelopeLabel(3, 0),
     envelopeTrack(3, 0), envelopeField(3, 0)},
    {1080, 1082, 1081, "L1", Axis::vertical, valueField(&ModelValues::l1), envelopeLabel(0, 1),
     envelopeTrack(0, 1), envelopeField(0, 1)},
    {1083, 1085, 1084, "L2", Axis::vertical, valueField(&ModelValues::l2), envelopeLabel(1, 1),
     envelopeTrack(1, 1), envelopeField(1, 1)},
    {1086, 1088, 1087, "L3", Axis::vertical, valueField(&ModelValues::l3), envelopeLabel(2, 1),
     envelopeTrack(2, 1), envelopeField(2, 1)},
    {1089, 1091, 1090, "L4", Axis::vertical, valueField(&ModelValues::l4), envelopeLabel(3, 1),
     envelopeTrack(3, 1), envelopeField(3, 1)},
}};

struct GroupBox {
    // wxID_ANY for a box that is never looked up again, as the Model box, which stays enabled
    // whatever the model.
    int id;
    const char* caption;
    Box box;
};

constexpr GroupBox kGroupBoxes[] = {
    {wxID_ANY, "Model", {5, 10, 70, 75}},
    {kPortamentoBox, "Portamento", {5, 90, 70, 85}},
    {kFilterBox, "Filter", {85, 10, 110, 65}},
    {kAmplitudeBox, "Amplitude envelope", {85, 80, 110, 95}},
    {kFilterEnvelopeBox, "Filter envelope", {205, 10, 85, 165}},
};

// The model radio buttons in group order; the index is the ModelKind.
struct ModelButton {
    int id;
    const char* caption;
    // OnOk stores this value, while OnInitDialog ticks the button whose index equals the stored
    // number, so the two must agree.
    ModelKind model;
    Box box;
};

constexpr ModelButton kModelButtons[] = {
    {kSimple, "S&imple", ModelKind::simple, {13, 23, 58, 12}},
    {kMoogBass, "&Moog Bass", ModelKind::moogBass, {13, 37, 58, 12}},
    {kPad, "&Pad", ModelKind::pad, {13, 51, 58, 12}},
    {kCustom, "&Custom", ModelKind::custom, {13, 65, 58, 12}},
};

// The same index serves as list selection, as PortamentoMode and as the source of the mode field's
// text, which OnOk stores in the settings. Reordering or renaming an item therefore changes what
// is stored.
constexpr const char* kPortamentoItems[] = {"Off", "Time", "Rate"};  // the list's order is the mode

constexpr Box kPortamentoListBox{12, 101, 56, 14};
constexpr Box kModeFieldBox{36, 139, 32, 14};
constexpr Box kLegatoBox{12, 158, 56, 12};
constexpr Box kOkBox{130, 180, 45, 14};

// setEditable's two passes, in their order; the Off rule runs between them.
constexpr int kEditableBeforeOffRule[] = {
    kPortamentoField, kPortamentoTrack, kPortamentoBox, kPortamentoList, kCutOffLabel,   kCutOffField,
    kCutOffTrack,     kFilterBox,       kModeField,     kResonanceTrack, kResonanceField, kResonanceLabel,
};
// The Off rule touches none of these, so they simply follow the flag.
constexpr int kEditableAfterOffRule[] = {kLegato, kAmplitudeBox, kFilterEnvelopeBox};

// The pair whose control (ValuePair::field or ValuePair::trackBar) has this id, or null.
const ValuePair* pairWith(int ValuePair::*control, int id) {
    // The caller picks which id is compared: &ValuePair::trackBar for slider events,
    // &ValuePair::field for text events.
    const auto found = std::find_if(kValuePairs.begin(), kValuePairs.end(), [&](const ValuePair& p) { return p.*control == id; });
    return found == kValuePairs.end() ? nullptr : &*found;
}

}  // namespace

// The two ranges run from the portamento track bar, 1025, to the field of L4, 1091, and also cover
// controls that belong to no pair. The read-only mode field, 1036, sends text events too; the
// handlers skip those.
wxBEGIN_EVENT_TABLE(ModelDialog, wxDialog)
    EVT_INIT_DIALOG(ModelDialog::OnInitDialog)
    EVT_RADIOBUTTON(kSimple, ModelDialog::OnModelButton)
    EVT_RADIOBUTTON(kMoogBass, ModelDialog::OnModelButton)
    EVT_RADIOBUTTON(kPad, ModelDialog::OnModelButton)
    EVT_RADIOBUTTON(kCustom, ModelDialog::OnModelButton)
    EVT_CHOICE(kPortamentoList, ModelDialog::OnPortamentoMode)
    EVT_COMMAND_RANGE(kPortamentoTrack, 1091, wxEVT_SLIDER, ModelDialog::OnTrackBar)
    EVT_COMMAND_RANGE(kPortamentoTrack, 1091, wxEVT_TEXT, ModelDialog::OnValueText)
    EVT_BUTTON(kOk, ModelDialog::OnOk)
    EVT_CHAR_HOOK(ModelDialog::OnCharHook)
    EVT_CLOSE(ModelDialog::OnClose)
wxEND_EVENT_TABLE()

bool ModelDialog::Create(wxWindow* parent) {
    if (!wxDialog::Create(parent, kDialog, "Generate simple program", wxDefaultPosition, wxDefaultSize,
                          wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)) {
        return false;
    }
    const auto pos = [this](const Box& box) { return dialogPosition(*this, box); };
    const auto size = [this](const Box& box) { return dialogSize(*this, box); };

    // Group boxes first, so that the controls drawn inside them stay in front.
    for (const GroupBox& group : kGroupBoxes) new wxStaticBox(this, group.id, group.caption, pos(group.box), size(group.box));

    for (const ModelButton& button : kModelButtons) {
        new wxRadioButton(this, button.id, button.caption, pos(button.box), size(button.box),
                          button.id == kModelButtons[0].id ? wxRB_GROUP : 0);
    }
    new wxChoice(this, kPortamentoList, pos(kPortamentoListBox), size(kPortamentoListBox));
    for (const ValuePair& pair : kValuePairs) {
        if (pair.label != kNoLabel) {
            new wxStaticText(this, pair.label, pair.caption, pos(pair.labelBox), size(pair.labelBox), wxALIGN_CENTRE_HORIZONTAL);
        }
        new wxSlider(this, pair.trackBar, 0, 0, pair.value.maximum, pos(pair.trackBox), size(pair.trackBox),
                     pair.axis == Axis::horizontal ? wxSL_HORIZONTAL : wxSL_VERTICAL | wxSL_INVERSE);
        auto* field = new wxTextCtrl(this, pair.field, wxEmptyString, pos(pair.fieldBox), size(pair.fieldBox));
        // Only the portamento value refuses typed non-digits; the other fields take any character.
        if (pair.field == kPortamentoField) field->SetValidator(wxTextValidator(wxFILTER_DIGITS));
    }
    new wxTextCtrl(this, kModeField, wxEmptyString, pos(kModeFieldBox), size(kModeFieldBox), wxTE_READONLY);
    new wxCheckBox(this, kLegato, "&Legato", pos(kLegatoBox), size(kLegatoBox));
    auto* ok = new wxButton(this, kOk, "OK", pos(kOkBox), size(kOkBox));
    ok->SetDefault();
#ifdef __WXMSW__
    // The list's first drawing in a run of the program, made while the dialog appears, can be a
    // black box (seen under Wine): it is drawn again once the dialog is on the screen.
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        if (event.IsShown()) CallAfter([this] { FindWindow(kPortamentoList)->Refresh(); });
    });
#endif

    SetClientSize(size(kDialogSize));
    return true;
}

void ModelDialog::OnInitDialog(wxInitDialogEvent&) {
    // A stored model outside the table still ticks a button: -1 gives the first, Simple, and 7
    // gives the last, Custom.
    const auto ticked = std::clamp<std::int32_t>(settings.model, 0, std::size(kModelButtons) - 1);
    for (std::size_t i = 0; i < std::size(kModelButtons); ++i) {
        static_cast<wxRadioButton*>(FindWindow(kModelButtons[i].id))->SetValue(static_cast<std::int32_t>(i) == ticked);
    }
    auto* list = static_cast<wxChoice*>(FindWindow(kPortamentoList));
    // The same dialog can be shown again; without the clearing, the three items would be added a
    // second time.
    list->Clear();
    for (const char* item : kPortamentoItems) list->Append(item);
    // Needs the filled list, since it selects an item by index. setEditable comes after it because
    // it reads that selection.
    resetDefaults();
    setEditable(false);
}

void ModelDialog::resetDefaults() {
    for (const ValuePair& pair : kValuePairs) static_cast<wxSlider*>(FindWindow(pair.trackBar))->SetRange(0, pair.value.maximum);
    showModelValues(presetValues(ModelKind::simple));
    for (const ValuePair& pair : kValuePairs) static_cast<wxTextCtrl*>(FindWindow(pair.field))->SetMaxLength(kFieldLimit);
}

// Sets the texts through SetValue, whose change event places each paired track bar.
void ModelDialog::showModelValues(const ModelValues& values) {
    static_cast<wxChoice*>(FindWindow(kPortamentoList))->SetSelection(static_cast<int>(values.portamento));
    const auto mode = static_cast<std::size_t>(values.portamento);
    static_cast<wxTextCtrl*>(FindWindow(kModeField))
        ->SetValue(values.portamento == PortamentoMode::off ? wxString() : wxString(kPortamentoItems[mode]));
    for (const ValuePair& pair : kValuePairs) {
        static_cast<wxTextCtrl*>(FindWindow(pair.field))->SetValue(std::to_string(values.*pair.value.value));
    }
    static_cast<wxCheckBox*>(FindWindow(kLegato))->SetValue(values.legato);
}

// Locks or unlocks everything a preset determines. The model buttons and OK are not in the lists
// and stay usable. With the flag true and the mode Off, the first loop enables the portamento
// field and track bar and applyOffRule disables them again; the other way round, they would end up
// enabled.
void ModelDialog::setEditable(bool flag) {
    for (int id : kEditableBeforeOffRule) FindWindow(id)->Enable(flag);
    if (static_cast<wxChoice*>(FindWindow(kPortamentoList))->GetSelection() == static_cast<int>(PortamentoMode::off)) {
        applyOffRule();
    }
    for (int id : kEditableAfterOffRule) FindWindow(id)->Enable(flag);
    for (const ValuePair& pair : kValuePairs) {
        // The horizontal pairs are already handled by kEditableBeforeOffRule; enabling them here
        // would undo the Off rule for the portamento value.
        if (pair.axis != Axis::vertical) continue;
        FindWindow(pair.trackBar)->Enable(flag);
        FindWindow(pair.field)->Enable(flag);
        FindWindow(pair.label)->Enable(flag);
    }
#ifdef __WXMSW__
    // The system keeps a disabled group box's caption black (seen under Wine) while its contents
    // turn grey: the caption takes the grey of disabled text itself.
    for (const GroupBox& group : kGroupBoxes) {
        if (group.id == wxID_ANY) continue;
        wxWindow* box = FindWindow(group.id);
        // wxNullColour gives the caption its default colour back once the box is enabled again.
        box->SetForegroundColour(box->IsEnabled() ? wxNullColour : wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
        box->Refresh();
    }
#endif
}

// Without portamento there is no value to edit: it becomes 0 and its controls are disabled. The
// field gets "0" rather than nothing because OnOk refuses empty fields. The mode field may be
// empty, and OnOk reads that as "Off".
void ModelDialog::applyOffRule() {
    auto* field = FindWindow(kPortamentoField);
    field->Enable(false);
    static_cast<wxTextCtrl*>(field)->SetValue("0");
    auto* track = static_cast<wxSlider*>(FindWindow(kPortamentoTrack));
    track->SetValue(0);
    track->Enable(false);
    static_cast<wxTextCtrl*>(FindWindow(kModeField))->SetValue(wxString());
}

void ModelDialog::OnModelButton(wxCommandEvent& event) {
    const auto button = std::find_if(std::begin(kModelButtons), std::end(kModelButtons),
                                     [&](const ModelButton& b) { return b.id == event.GetId(); });
    // The search needs no check for failure: the event table sends just the four ids of
    // kModelButtons here.
    if (button->model == ModelKind::custom) {
        setEditable(true);  // Custom starts from whatever is shown
        return;
    }
    resetDefaults();
    // resetDefaults has already shown Simple's values, so only the other presets need a second
    // pass.
    if (button->model != ModelKind::simple) showModelValues(presetValues(button->model));
    // Last, because the Off rule must see the portamento mode of the preset just shown.
    setEditable(false);
}

void ModelDialog::OnPortamentoMode(wxCommandEvent& event) {
    const int selection = event.GetSelection();
    if (selection == static_cast<int>(PortamentoMode::off)) {
        applyOffRule();
        return;
    }
    // After Off, the value starts from the 0 that applyOffRule left. Selection 1 puts "Time" in
    // the mode field, 2 puts "Rate".
    FindWindow(kPortamentoField)->Enable(true);
    FindWindow(kPortamentoTrack)->Enable(true);
    static_cast<wxTextCtrl*>(FindWindow(kModeField))->SetValue(kPortamentoItems[selection]);
}

void ModelDialog::OnTrackBar(wxCommandEvent& event) {
    const ValuePair* pair = pairWith(&ValuePair::trackBar, event.GetId());
    if (pair == nullptr) {
        event.Skip();
        return;
    }
    // Dragging to 40 writes "40" into the field, and OnValueText sets the track bar to 40 again.
    // The exchange ends there, since setting a slider by program sends no slider event.
    const int shown = static_cast<wxSlider*>(FindWindow(pair->trackBar))->GetValue();
    static_cast<wxTextCtrl*>(FindWindow(pair->field))->SetValue(std::to_string(shown));
}

void ModelDialog::OnValueText(wxCommandEvent& event) {
    const ValuePair* pair = pairWith(&ValuePair::field, event.GetId());
    if (pair == nullptr) {
        event.Skip();
        return;
    }
    auto* field = static_cast<wxTextCtrl*>(FindWindow(pair->field));
    const std::int64_t number = parseDecimal(field->GetValue().utf8_string());
    if (pair->field == kResonanceField && number > kResonanceMaximum) {
        // Right after this event: Windows' fields take no new text while reporting a change. Its
        // own change event moves the track bar.
        CallAfter([field] { field->SetValue(std::to_string(kResonanceMaximum)); });
        return;
    }
    static_cast<wxSlider*>(FindWindow(pair->trackBar))->SetValue(static_cast<int>(std::clamp<std::int64_t>(number, 0, pair->value.maximum)));
}

void ModelDialog::OnOk(wxCommandEvent&) {
    const bool anyEmpty = std::any_of(kValuePairs.begin(), kValuePairs.end(), [this](const ValuePair& pair) {
        return static_cast<wxTextCtrl*>(FindWindow(pair.field))->IsEmpty();
    });
    if (anyEmpty) {
        showMessageBox(this, "Fill all fields");
        return;
    }
    for (const ValuePair& pair : kValuePairs) {
        settings.*pair.value.text = static_cast<wxTextCtrl*>(FindWindow(pair.field))->GetValue().utf8_string();
    }
    const wxString mode = static_cast<wxTextCtrl*>(FindWindow(kModeField))->GetValue();
    settings.portamentoMode = mode.empty() ? std::string("Off") : mode.utf8_string();
    settings.legato = static_cast<wxCheckBox*>(FindWindow(kLegato))->GetValue() ? 1 : 0;
    for (const ModelButton& button : kModelButtons) {
        if (static_cast<wxRadioButton*>(FindWindow(button.id))->GetValue()) settings.model = static_cast<std::int32_t>(button.model);
    }
    EndModal(wxID_OK);
}

void ModelDialog::OnCharHook(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE) {
        cancel();
        return;
    }
    // Any other key must go on to the focused control; without this, typing in the fields would
    // stop working.
    event.Skip();
}

// The close box and Escape cancel; the dialog has no Cancel button for wx to find.
void ModelDialog::OnClose(wxCloseEvent&) { cancel(); }

// EndModal is valid only during a modal run; a dialog shown without one is just hidden. The
// settings keep their earlier values, as the controls are copied into them by OnOk alone.
void ModelDialog::cancel() {
    if (IsModal()) {
        EndModal(wxID_CANCEL);
    } else {
        Hide();
    }
}

}  // namespace tembrola
