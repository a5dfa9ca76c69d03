// The model dialog on real widgets: the pairing of track bars and fields, the fixed models, Custom,
// the Off rule, and what OK and Escape do to the record.

#include "app/model_dialog.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ostream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/uiaction.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include "tests/app/gui/gui_test_support.h"

namespace tembrola {
namespace {

using namespace tembrola::testing;

// Drives a ModelDialog with simulated mouse and keyboard input and compares its widgets and the
// record it fills with constant tables. The pair table ties each field to its track bar, and the
// values of the fixed models follow the same row order, so the two change together. A fixture owns
// one dialog per test. Tests of the widgets show it through open() and usually unlock it with
// editEverything(), while tests of OK, Enter and cancelling run their steps as a callback inside a
// modal showing. One parameterized suite repeats the track bar test for each pair.
constexpr int kOk = 1, kSimple = 1014, kMoogBass = 1015, kPad = 1016, kCustom = 1018;
constexpr int kList = 1026, kModeField = 1036, kLegato = 1040;
constexpr int kPortamentoTrack = 1025, kPortamentoField = 1028;

// The fifteen pairs: field, track bar, label (0: none), vertical, the track bar's maximum.
struct Pair {
    // Doubles as the suffix of the parameterized test's name, so it has to be unique and made of
    // letters, digits or underscores. Where there is a label, AltLettersAreEachTheDialogsOnlyOne
    // also takes it as the label's text, so it must then match what the dialog shows.
    const char* name;
    int field, track, label;
    bool vertical;
    int maximum;
};
// The row order is a contract: Shown::values is indexed by it, so inserting or moving a pair means
// doing the same in each Shown constant.
constexpr std::array<Pair, 15> kPairs{{
    {"portamento", 1028, 1025, 0, false, 99}, {"CutOff", 1035, 1032, 1034, false, 99}, {"Resonance", 1039, 1037, 1038, false, 15},
    {"A", 1049, 1047, 1048, true, 99},        {"D", 1052, 1050, 1051, true, 99},       {"S", 1055, 1053, 1054, true, 99},
    {"R", 1058, 1056, 1057, true, 99},        {"R1", 1061, 1059, 1060, true, 99},      {"R2", 1073, 1071, 1072, true, 99},
    {"R3", 1076, 1074, 1075, true, 99},       {"R4", 1079, 1077, 1078, true, 99},      {"L1", 1082, 1080, 1081, true, 99},
    {"L2", 1085, 1083, 1084, true, 99},       {"L3", 1088, 1086, 1087, true, 99},      {"L4", 1091, 1089, 1090, true, 99},
}};
// The caption test waits on the first entry to know that the boxes are painted and on the last one
// to see the captions turn dark.
constexpr std::array<int, 4> kGroupBoxes{1031, 1033, 1042, 1046};

// What a fixed model shows: the list's selection, the mode field, legato, then the fifteen values
// in the order of kPairs.
struct Shown {
    // Index into the portamento list: 0 is "Off", 1 "Time", 2 "Rate". At 0 the mode field is
    // expected to be empty, not "Off".
    int list;
    const char* mode;
    bool legato;
    // The numbers as the fields show them, not track bar positions; expectShown turns them over
    // for the vertical pairs.
    std::array<int, 15> values;
};
constexpr Shown kSimpleShown{0, "", false, {0, 99, 0, 0, 0, 99, 45, 0, 0, 0, 0, 0, 0, 0, 0}};
// Read against kPairs: portamento 17, D 60, R 60, R2 50, R4 50, L1 90, the rest 0.
// OkCopiesWhatTheDialogShows repeats most of these numbers as strings, so a change here has to be
// made there too.
constexpr Shown kMoogBassShown{1, "Time", false, {17, 0, 0, 0, 60, 0, 60, 0, 50, 0, 50, 90, 0, 0, 0}};
constexpr Shown kPadShown{0, "", false, {0, 99, 0, 80, 60, 99, 85, 0, 0, 0, 0, 0, 0, 0, 0}};

struct Preset {
    const char* name;
    int button;
    const Shown& shown;
};
const Preset kPresets[] = {{"Simple", kSimple, kSimpleShown}, {"Moog Bass", kMoogBass, kMoogBassShown}, {"Pad", kPad, kPadShown}};

class ModelDialogTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with a dialog
    // that was not created.
    void SetUp() override { ASSERT_TRUE(dialog.Create(nullptr)); }

    // Shows the dialog without a modal loop, so the call returns and the test body can drive the
    // widgets itself. The model is set before showing because the tests expect the opening to
    // start from Simple.
    void open() {
        dialog.settings.model = 0;
        dialog.Show();
        settle();
        pointInto(dialog);
    }

    // The cast gives null when the id is unknown or belongs to another widget class. The callers
    // use the result unchecked, so pass an id from the constants above that fits the accessor.
    wxTextCtrl* field(int id) { return dynamic_cast<wxTextCtrl*>(dialog.FindWindow(id)); }
    wxSlider* track(int id) { return dynamic_cast<wxSlider*>(dialog.FindWindow(id)); }
    wxRadioButton* radio(int id) { return dynamic_cast<wxRadioButton*>(dialog.FindWindow(id)); }
    wxChoice* list() { return dynamic_cast<wxChoice*>(dialog.FindWindow(kList)); }
    wxCheckBox* legato() { return dynamic_cast<wxCheckBox*>(dialog.FindWindow(kLegato)); }
    // Converts to a UTF-8 std::string so that the expectations can compare with plain literals and
    // std::to_string.
    std::string text(int id) { return field(id)->GetValue().utf8_string(); }
    // Looks the field up in kPairs, so the rows of the text tables must use field ids from there;
    // any other id gives null.
    wxSlider* trackOfField(int fieldId) {
        for (const Pair& pair : kPairs) {
            if (pair.field == fieldId) return track(pair.track);
        }
        return nullptr;
    }

    // With the arrow keys, as a keyboard user would: each step selects the next item.
    void pickPortamento(const char* item) {
        // FindString gives the item's index, which also tells the direction: from "Off" (0) to
        // "Rate" (2) takes Down twice and passes through "Time", while a target already selected
        // takes no key. The assertions here return from this helper, not from the calling test.
        const int target = list()->FindString(item);
        ASSERT_NE(target, wxNOT_FOUND);
        // Key presses go to the focused window, so the list must have the focus before the loop
        // starts.
        list()->SetFocus();
        settle();
        while (list()->GetSelection() != target) {
            const int before = list()->GetSelection();
            pressKey(target > before ? WXK_DOWN : WXK_UP);
            // Ends the loop when a key has no effect, for example on a locked list; without it the
            // loop would run forever.
            ASSERT_NE(list()->GetSelection(), before) << "the list did not move";
        }
    }

    // Custom with portamento Time: every value control enabled.
    void editEverything() {
        // Custom has to come first, since under a fixed model the list is locked and would not
        // take the arrow keys. Leaving "Off" is what then opens the portamento pair, the last part
        // still locked.
        clickOn(radio(kCustom));
        pickPortamento("Time");
        ASSERT_TRUE(field(kPortamentoField)->IsEnabled());
    }

    void expectShown(const Shown& shown) {
        EXPECT_EQ(list()->GetSelection(), shown.list);
        EXPECT_EQ(text(kModeField), shown.mode);
        EXPECT_EQ(legato()->GetValue(), shown.legato);
        for (std::size_t i = 0; i < kPairs.size(); ++i) {
            const Pair& pair = kPairs[i];
            SCOPED_TRACE(pair.name);
            EXPECT_EQ(text(pair.field), std::to_string(shown.values[i]));
            // A vertical bar has 0 at the top, so its position is 99 minus the number: R at 45
            // stands at 54, and S at 99 stands at 0. The literal 99 fits because each vertical
            // pair has that maximum.
            EXPECT_EQ(trackPosition(track(pair.track)), pair.vertical ? 99 - shown.values[i] : shown.values[i]);
        }
    }

    // Every value control enabled or not; the portamento value pair is checked on its own.
    void expectValuesEnabled(bool enabled, bool portamentoValueEnabled) {
        for (const Pair& pair : kPairs) {
            SCOPED_TRACE(pair.name);
            // The portamento pair needs both Custom and a list entry other than "Off", so it can
            // be locked while the other pairs are open.
            const bool expected = pair.field == kPortamentoField ? portamentoValueEnabled : enabled;
            EXPECT_EQ(field(pair.field)->IsEnabled(), expected);
            EXPECT_EQ(track(pair.track)->IsEnabled(), expected);
            // The portamento pair is the one without a label, so each label checked here follows
            // the general state.
            if (pair.label != 0) {
                EXPECT_EQ(dialog.FindWindow(pair.label)->IsEnabled(), enabled);
            }
        }
        for (int id : kGroupBoxes) EXPECT_EQ(dialog.FindWindow(id)->IsEnabled(), enabled) << id;
        EXPECT_EQ(list()->IsEnabled(), enabled);
        EXPECT_EQ(field(kModeField)->IsEnabled(), enabled);
        EXPECT_EQ(legato()->IsEnabled(), enabled);
        // The model buttons and OK are expected to stay enabled in both states; otherwise a locked
        // dialog could not be switched to Custom or accepted.
        for (int id : {kSimple, kMoogBass, kPad, kCustom, kOk}) EXPECT_TRUE(dialog.FindWindow(id)->IsEnabled()) << id;
    }

    // GoogleTest builds a new fixture for each test, so no edits carry over from one test to
    // another. Within a test the same dialog can be shown more than once.
    ModelDialog dialog;
};

TEST_F(ModelDialogTest, OpensOnSimpleWithEverythingLocked) {
    open();
    EXPECT_EQ(dialog.GetTitle(), "Generate simple program");
    EXPECT_TRUE(radio(kSimple)->GetValue());
    // Fatal, because the GetString calls below need three items to exist.
    ASSERT_EQ(list()->GetCount(), 3U);
    EXPECT_EQ(list()->GetString(0), "Off");
    EXPECT_EQ(list()->GetString(1), "Time");
    EXPECT_EQ(list()->GetString(2), "Rate");
    expectShown(kSimpleShown);
    expectValuesEnabled(false, false);
    // Compares the maxima in kPairs with the real widgets; MovedTrackBar then relies on them for
    // its end positions.
    for (const Pair& pair : kPairs) EXPECT_EQ(track(pair.track)->GetMax(), pair.maximum) << pair.name;
}

// The letter a control's label underlines, upper case, as the system's widget holds it; 0 without one.
wxUniChar underlinedLetter(wxWindow* control) {
#ifdef __WXMSW__
    const HWND window = static_cast<HWND>(control->GetHWND());
    // One more than the length, because GetWindowTextW also writes a terminating null. The resize
    // below cuts the string to the count it returns, which leaves the null out.
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    const wxString label(text);
    // Stops one short of the end, so a lone '&' as the last character has no letter to look at. In
    // "R && &B" the pair at 2 and 3 is stepped over and the '&' at 5 gives 'B'.
    for (std::size_t i = 0; i + 1 < label.length(); ++i) {
        if (label[i] == '&') {
            if (label[i + 1] != '&') return wxToupper(label[i + 1]);
            ++i;  // "&&" shows one '&'
        }
    }
    return 0;
#else
    GtkWidget* widget = control->m_widget;
    if (!GTK_IS_LABEL(widget)) widget = gtk_bin_get_child(GTK_BIN(widget));  // a radio button's or a check box's label
    const guint key = gtk_label_get_mnemonic_keyval(GTK_LABEL(widget));
    // GTK reports a missing mnemonic as VoidSymbol, which becomes 0. Other key values become
    // upper-case characters, so both platforms give letters in the same form.
    return key == GDK_KEY_VoidSymbol ? wxUniChar(0) : wxUniChar(wxToupper(static_cast<int>(gdk_keyval_to_unicode(key))));
#endif
}

// Every Alt letter is the dialog's only one: the models' and Legato's, and the value labels'. A
// label goes without one only where every character of it is another control's letter. Alt and a
// label's letter go to the track bar under it.
TEST_F(ModelDialogTest, AltLettersAreEachTheDialogsOnlyOne) {
    std::map<wxUniChar, wxString> owners;
    const auto take = [&owners](wxUniChar letter, const wxString& label) {
        // emplace leaves an existing entry alone. On a clash the second result is false and owner
        // points to the earlier holder, which the message can then name.
        const auto [owner, taken] = owners.emplace(letter, label);
        EXPECT_TRUE(taken) << label << " shares its letter with " << owner->second;
    };
    for (const int id : {kSimple, kMoogBass, kPad, kCustom, kLegato}) {
        const wxUniChar letter = underlinedLetter(dialog.FindWindow(id));
        // These five controls must have a letter; the value labels below may go without.
        ASSERT_NE(letter, 0) << dialog.FindWindow(id)->GetLabel();
        take(letter, wxControl::RemoveMnemonics(dialog.FindWindow(id)->GetLabel()));
    }
    // Pointers into kPairs, which lives as long as the program, so they stay valid in the loops
    // below.
    std::vector<const Pair*> lettered, letterless;
    for (const Pair& pair : kPairs) {
        if (pair.label == 0) continue;
        const wxUniChar letter = underlinedLetter(dialog.FindWindow(pair.label));
        if (letter == 0) {
            letterless.push_back(&pair);
            continue;
        }
        take(letter, pair.name);
        lettered.push_back(&pair);
    }
    // Runs after all letters are collected, because a later label may own a character of an
    // earlier one. A letterless "R1" would pass only with both 'R' and '1' among the owners.
    for (const Pair* pair : letterless) {
        for (const wxUniChar c : wxString(pair->name)) EXPECT_TRUE(owners.contains(wxToupper(c))) << pair->name << " could have its " << wxString(c);
    }

    open();
    editEverything();  // the track bars take the focus only when enabled
    for (const Pair* pair : lettered) {
        SCOPED_TRACE(pair->name);
        // Moves the focus away from the track bars first, so that the focus left by the previous
        // round cannot pass for an answer to this key.
        radio(kCustom)->SetFocus();
        settle();
        wxUIActionSimulator input;
        // Sent in lower case, so that Alt is the one modifier asked for.
        input.Char(wxTolower(underlinedLetter(dialog.FindWindow(pair->label))), wxMOD_ALT);
        EXPECT_TRUE(waitFor([&] { return wxWindow::FindFocus() == track(pair->track); }));
    }
}

// Each row sets a field's text, typed or from the program, and checks the text that stays and the
// track bar's position.
struct TextCase {
    const char* text;
    int field;
    const char* shown;
    // The track bar's own position, worked out from the number the text starts with. "4x" in S
    // (1055) counts as 4 and stands at 99 - 4 = 95; "x" in R (1058) counts as 0 and stands at 99;
    // "-1" in A (1049) keeps its text but stops at the 0 end, again 99.
    int position;
};

// Vertical pairs stand at 99 minus the number; out of range stops at the nearer end; Resonance
// above 15 becomes 15.
constexpr TextCase kSetTexts[] = {
    {"7", 1049, "7", 92},    {"99", 1049, "99", 0},   {"-1", 1049, "-1", 99}, {"x", 1058, "x", 99},   {"4x", 1055, "4x", 95},
    {"50", 1091, "50", 49},  {"0", 1061, "0", 99},    {"42", 1035, "42", 42}, {"-5", 1035, "-5", 0},  {" 7", 1035, " 7", 7},
    {"+8", 1035, "+8", 8},   {"20", 1039, "15", 15},  {"16", 1039, "15", 15}, {"15", 1039, "15", 15}, {"-3", 1039, "-3", 0},
    {"33", 1028, "33", 33},
};

#ifdef __WXMSW__
// The darkest pixel of a group box's caption on the screen, one of red, green and blue.
int darkestCaptionInk(wxWindow* box) {
    // Reads the real screen, not the window's own drawing, so the box has to be visible and
    // uncovered. The area is one character high and five average characters wide, starting 4
    // pixels in from the left edge.
    const wxRect rect = box->GetScreenRect();
    HDC screen = ::GetDC(nullptr);
    int darkest = 255;
    for (int y = rect.y; y < rect.y + box->GetCharHeight(); ++y) {
        for (int x = rect.x + 4; x < rect.x + 4 + 5 * box->GetCharWidth(); ++x) {
            const COLORREF pixel = ::GetPixel(screen, x, y);
            // Takes the lowest of the three channels, so coloured ink counts as dark too. A point
            // off the screen gives CLR_INVALID, whose channels read 255 and leave the result as it
            // is.
            darkest = std::min({darkest, static_cast<int>(GetRValue(pixel)), static_cast<int>(GetGValue(pixel)), static_cast<int>(GetBValue(pixel))});
        }
    }
    ::ReleaseDC(nullptr, screen);
    return darkest;
}

// A locked group box shows its caption grey like its contents; Custom makes it black again.
TEST_F(ModelDialogTest, LockedGroupBoxesHaveGreyCaptions) {
    open();
    constexpr int kGreyInk = 80;  // the system's grey text is about 109 to 128 of 255
    // Painted: some ink darker than the face, which is about 240.
    const auto painted = [this] { return darkestCaptionInk(dialog.FindWindow(kGroupBoxes[0])) < 200; };
    // Must come before the grey check: an unpainted caption shows just the light face, which would
    // pass "at least 80" without any text there.
    EXPECT_TRUE(waitFor(painted));
    for (int id : kGroupBoxes) EXPECT_GE(darkestCaptionInk(dialog.FindWindow(id)), kGreyInk) << id;
    clickOn(radio(kCustom));
    // The repaint comes some time after the click. The result of the wait is not checked, because
    // the loop below tests each box and names the one that fails.
    waitFor([this] { return darkestCaptionInk(dialog.FindWindow(kGroupBoxes.back())) < kGreyInk; });
    for (int id : kGroupBoxes) EXPECT_LT(darkestCaptionInk(dialog.FindWindow(id)), kGreyInk) << id;
}
#endif

TEST_F(ModelDialogTest, ProgramSetTextsPlaceTheirTrackBars) {
    open();
    editEverything();
    // The rows share one dialog, so a row that names the same field again starts from the text the
    // earlier row left there.
    for (const TextCase& row : kSetTexts) {
        SCOPED_TRACE(std::string(row.text) + " in " + std::to_string(row.field));
        // SetValue sends a text event as typing does, which is what lets the dialog react to a
        // text set by the program.
        field(row.field)->SetValue(row.text);
        settle();  // the dialog handles what the change asks for
        EXPECT_EQ(text(row.field), row.shown);
        EXPECT_EQ(trackPosition(trackOfField(row.field)), row.position);
    }
}

// Typed: at most two characters, and the portamento value takes digits only.
constexpr TextCase kTypedTexts[] = {
    {"7", 1049, "7", 92}, {"20", 1039, "15", 15}, {"-5", 1035, "-5", 0}, {"x1", 1058, "x1", 99}, {"123", 1082, "12", 87}, {"a5", 1028, "5", 5},
};

TEST_F(ModelDialogTest, TypedTextsPlaceTheirTrackBars) {
    open();
    editEverything();
    for (const TextCase& row : kTypedTexts) {
        SCOPED_TRACE(std::string(row.text) + " typed in " + std::to_string(row.field));
        // Typing passes the fields' input limits, unlike SetValue: "123" in L1 stops at "12", so
        // the bar stands at 99 - 12 = 87, and "a5" in the portamento field leaves "5".
        typeInto(field(row.field), row.text);
        EXPECT_EQ(text(row.field), row.shown);
        EXPECT_EQ(trackPosition(trackOfField(row.field)), row.position);
    }
}

// Moving a track bar writes its position into the field: the position itself for horizontal ones,
// 99 minus it for vertical ones (99 at the top). The keys move them as a mouse drag would; which
// end Home and End reach is the toolkit's choice. One case per track bar.
class MovedTrackBar : public ModelDialogTest, public ::testing::WithParamInterface<Pair> {};

TEST_P(MovedTrackBar, WritesItsField) {
    const Pair& pair = GetParam();
    open();
    editEverything();
    wxSlider* bar = track(pair.track);
    // The text expected for a position: a vertical bar of maximum 99 at position 0 shows "99", a
    // horizontal one shows "0".
    const auto shownAt = [&pair](int position) { return std::to_string(pair.vertical ? pair.maximum - position : position); };
    // Gives the bar the focus for the keys. Where the click leaves the thumb does not matter,
    // since End and Home move it to the ends next.
    clickOn(bar);
    EXPECT_EQ(wxWindow::FindFocus(), bar);
    std::vector<int> ends;
    for (int key : {WXK_END, WXK_HOME}) {
        pressKey(key);
        ends.push_back(trackPosition(bar));
        EXPECT_EQ(text(pair.field), shownAt(ends.back()));
    }
    // Sorted because it is open which key reached which end; together they must have reached 0 and
    // the maximum.
    std::sort(ends.begin(), ends.end());
    EXPECT_EQ(ends, (std::vector<int>{0, pair.maximum}));
    // One step away from the end: one of the two arrow keys leaves it.
    const int end = trackPosition(bar);
    // The bar still stands at the end Home chose. An arrow that points past that end moves
    // nothing, so the second one is tried; the loop stops at the first that moves, which keeps the
    // distance at one step.
    for (int key : pair.vertical ? std::vector<int>{WXK_DOWN, WXK_UP} : std::vector<int>{WXK_RIGHT, WXK_LEFT}) {
        pressKey(key);
        if (trackPosition(bar) != end) break;
    }
    EXPECT_EQ(std::abs(trackPosition(bar) - end), 1);
    EXPECT_EQ(text(pair.field), shownAt(trackPosition(bar)));
}

// Names each case after its pair, such as EachPair/MovedTrackBar.WritesItsField/CutOff, so a
// failure or a test filter tells which bar is meant.
INSTANTIATE_TEST_SUITE_P(EachPair, MovedTrackBar, ::testing::ValuesIn(kPairs), [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// The bar of a vertical track bar fills from the bottom, up to the number shown.
TEST_F(ModelDialogTest, VerticalTrackBarsFillFromTheBottom) {
#ifdef __WXMSW__
    GTEST_SKIP() << "Windows track bars draw no filled bar";
#else
    open();
    // A vertical bar holds 99 minus the number, so the stretch from its position to the far end is
    // as long as the number: at 99 the position is 0 and the whole bar is filled.
    for (const Pair& pair : kPairs) EXPECT_EQ(fillsFromTheEnd(track(pair.track)), pair.vertical) << pair.name;
#endif
}

TEST_F(ModelDialogTest, EachFixedModelShowsItsValuesLocked) {
    open();
    for (const Preset& preset : kPresets) {
        SCOPED_TRACE(preset.name);
        // From edited values, so that every value has to be put back.
        editEverything();
        // None of the three models has a 5, and none has legato on, so a control that the model's
        // button leaves alone shows up in expectShown.
        for (const Pair& pair : kPairs) field(pair.field)->SetValue("5");
        legato()->SetValue(true);
        clickOn(radio(preset.button));
        EXPECT_TRUE(radio(preset.button)->GetValue());
        expectShown(preset.shown);
        expectValuesEnabled(false, false);
    }
}

TEST_F(ModelDialogTest, CustomUnlocksWhatTheLastModelShowed) {
    open();
    for (const Preset& preset : kPresets) {
        SCOPED_TRACE(preset.name);
        clickOn(radio(preset.button));
        clickOn(radio(kCustom));
        EXPECT_TRUE(radio(kCustom)->GetValue());
        // The same values as before the second click: Custom changes what is locked, not what is
        // shown.
        expectShown(preset.shown);
        // The portamento value opens only when the list does not say "Off".
        expectValuesEnabled(true, preset.shown.list != 0);
    }
}

TEST_F(ModelDialogTest, OffClearsAndLocksThePortamentoValue) {
    open();
    clickOn(radio(kCustom));
    pickPortamento("Time");
    EXPECT_EQ(text(kModeField), "Time");
    EXPECT_TRUE(field(kPortamentoField)->IsEnabled());
    EXPECT_TRUE(track(kPortamentoTrack)->IsEnabled());
    typeInto(field(kPortamentoField), "33");
    EXPECT_EQ(trackPosition(track(kPortamentoTrack)), 33);
    // "Rate" is next to "Time", so the arrow key does not cross "Off" on the way and the 33 has to
    // survive.
    pickPortamento("Rate");
    EXPECT_EQ(text(kModeField), "Rate");
    EXPECT_EQ(text(kPortamentoField), "33");

    pickPortamento("Off");
    EXPECT_EQ(text(kPortamentoField), "0");
    EXPECT_EQ(trackPosition(track(kPortamentoTrack)), 0);
    EXPECT_FALSE(field(kPortamentoField)->IsEnabled());
    EXPECT_FALSE(track(kPortamentoTrack)->IsEnabled());
    EXPECT_EQ(text(kModeField), "");
    // The list must stay open under "Off", or there would be no way back to "Time" or "Rate"
    // within Custom.
    EXPECT_TRUE(list()->IsEnabled());
}

// The record form of kSimpleShown, with the numbers as strings. The mode is "Off" here although
// the dialog's mode field is empty for the same state.
ModelSettings simpleRecord() {
    ModelSettings record;
    record.model = 0;
    record.filterEnvR1 = record.filterEnvR2 = record.filterEnvR3 = record.filterEnvR4 = "0";
    record.filterEnvL1 = record.filterEnvL2 = record.filterEnvL3 = record.filterEnvL4 = "0";
    record.ampEnvS = "99";
    record.ampEnvR = "45";
    record.ampEnvD = "0";
    record.ampEnvA = "0";
    record.resonance = "0";
    record.portamentoMode = "Off";
    record.cutOff = "99";
    record.portamentoValue = "0";
    record.legato = 0;
    return record;
}

// Compares member by member, so a failure names the member and the others are still checked. A
// member added to ModelSettings goes unchecked until it gets a line here.
void expectRecord(const ModelSettings& actual, const ModelSettings& expected) {
    EXPECT_EQ(actual.model, expected.model);
    EXPECT_EQ(actual.filterEnvR1, expected.filterEnvR1);
    EXPECT_EQ(actual.filterEnvR2, expected.filterEnvR2);
    EXPECT_EQ(actual.filterEnvR3, expected.filterEnvR3);
    EXPECT_EQ(actual.filterEnvR4, expected.filterEnvR4);
    EXPECT_EQ(actual.filterEnvL1, expected.filterEnvL1);
    EXPECT_EQ(actual.filterEnvL2, expected.filterEnvL2);
    EXPECT_EQ(actual.filterEnvL3, expected.filterEnvL3);
    EXPECT_EQ(actual.filterEnvL4, expected.filterEnvL4);
    EXPECT_EQ(actual.ampEnvS, expected.ampEnvS);
    EXPECT_EQ(actual.ampEnvR, expected.ampEnvR);
    EXPECT_EQ(actual.ampEnvD, expected.ampEnvD);
    EXPECT_EQ(actual.ampEnvA, expected.ampEnvA);
    EXPECT_EQ(actual.resonance, expected.resonance);
    EXPECT_EQ(actual.portamentoMode, expected.portamentoMode);
    EXPECT_EQ(actual.cutOff, expected.cutOff);
    EXPECT_EQ(actual.portamentoValue, expected.portamentoValue);
    EXPECT_EQ(actual.legato, expected.legato);
}

TEST_F(ModelDialogTest, OkAtOnceGivesTheSimpleRecord) {
    dialog.settings.model = 0;
    // The modal tests do not call open(): the callback carries out the user's steps while the
    // dialog is modal, and the result is the code the dialog closed with.
    EXPECT_EQ(showModalWith(dialog, [&] { clickOn(dialog.FindWindow(kOk)); }), wxID_OK);
    expectRecord(dialog.settings, simpleRecord());
}

TEST_F(ModelDialogTest, OkCopiesWhatTheDialogShows) {
    dialog.settings.model = 0;
    EXPECT_EQ(showModalWith(dialog,
                            [&] {
                                clickOn(radio(kMoogBass));
                                clickOn(radio(kCustom));
                                typeInto(field(1049), "7");
                                typeInto(field(1039), "9x");
                                clickOn(legato());
                                pickPortamento("Rate");
                                clickOn(dialog.FindWindow(kOk));
                            }),
              wxID_OK);
    // The Moog Bass values with the edits on top: A is now "7", the mode "Rate", legato 1, and the
    // model is 3 for Custom. Portamento keeps its 17 because going from "Time" to "Rate" does not
    // cross "Off". Resonance is "9x", since the record takes the text as it stands, not the number
    // the track bar shows.
    ModelSettings expected;
    expected.model = 3;
    expected.filterEnvR1 = "0";
    expected.filterEnvR2 = "50";
    expected.filterEnvR3 = "0";
    expected.filterEnvR4 = "50";
    expected.filterEnvL1 = "90";
    expected.filterEnvL2 = expected.filterEnvL3 = expected.filterEnvL4 = "0";
    expected.ampEnvS = "0";
    expected.ampEnvR = "60";
    expected.ampEnvD = "60";
    expected.ampEnvA = "7";
    expected.resonance = "9x";
    expected.portamentoMode = "Rate";
    expected.cutOff = "0";
    expected.portamentoValue = "17";
    expected.legato = 1;
    expectRecord(dialog.settings, expected);
}

TEST_F(ModelDialogTest, EnterPressesOk) {
    dialog.settings.model = 0;
    EXPECT_EQ(showModalWith(dialog,
                            [&] {
                                clickOn(radio(kPad));
                                // The focus is not moved to OK first, so Return has to reach it as
                                // the dialog's default button.
                                pressKey(WXK_RETURN);
                            }),
              wxID_OK);
    EXPECT_EQ(dialog.settings.model, 2);
    EXPECT_EQ(dialog.settings.ampEnvR, "85");
}

TEST_F(ModelDialogTest, AnEmptyFieldKeepsTheDialogOpen) {
    ModelSettings before;
    // A text that none of the models shows, so finding it afterwards proves that the record was
    // not written.
    before.ampEnvA = "untouched";
    dialog.settings = before;
    std::vector<std::string> messages;
    EXPECT_EQ(showModalWith(dialog,
                            [&] {
                                for (const Pair& pair : kPairs) {
                                    SCOPED_TRACE(pair.name);
                                    // The text is put back at the end of each round, so one field
                                    // at a time is empty. Otherwise a field left empty earlier
                                    // could cause the message and hide that this one is not
                                    // checked.
                                    const wxString kept = field(pair.field)->GetValue();
                                    field(pair.field)->SetValue(wxString());
                                    // Answers the message box from the test in place of a user,
                                    // who would otherwise have to close it, and collects its text
                                    // in messages.
                                    wxTEST_DIALOG(pressButton(dialog.FindWindow(kOk)), ExpectMessage(messages));
                                    EXPECT_TRUE(dialog.IsModal());
                                    EXPECT_EQ(field(pair.field)->GetValue(), "");
                                    field(pair.field)->SetValue(kept);
                                }
                                // OK is refused in each round, so the dialog is still modal here
                                // and Escape is what ends it.
                                pressKey(WXK_ESCAPE);
                            }),
              wxID_CANCEL);
    // One message per pair, the locked portamento field included: the dialog opens on Simple, and
    // being locked does not excuse a field from the check.
    EXPECT_EQ(messages, std::vector<std::string>(kPairs.size(), "Fill all fields"));
    EXPECT_EQ(dialog.settings.ampEnvA, "untouched");
}

TEST_F(ModelDialogTest, EscapeAndTheCloseBoxCancel) {
    ModelSettings before;
    before.cutOff = "untouched";
    dialog.settings = before;
    EXPECT_EQ(showModalWith(dialog,
                            [&] {
                                // Changes what the dialog shows before cancelling; had it been
                                // copied, the model would be 2 and cutOff "99".
                                clickOn(radio(kPad));
                                pressKey(WXK_ESCAPE);
                            }),
              wxID_CANCEL);
    // Shows the same dialog a second time and closes it through Close(), which must end in the
    // same result as Escape.
    EXPECT_EQ(showModalWith(dialog, [&] { dialog.Close(); }), wxID_CANCEL);
    EXPECT_EQ(dialog.settings.cutOff, "untouched");
    EXPECT_EQ(dialog.settings.model, 0);
}

TEST_F(ModelDialogTest, EveryOpeningStartsFromSimple) {
    dialog.settings.model = 0;
    ASSERT_EQ(showModalWith(dialog,
                            [&] {
                                // Leaves the dialog on Custom with the Moog Bass values, so the
                                // second opening has something to reset in both the values and the
                                // locking.
                                clickOn(radio(kMoogBass));
                                clickOn(radio(kCustom));
                                clickOn(dialog.FindWindow(kOk));
                            }),
              wxID_OK);
    // OK has written Custom's number into the record, so the model goes back to 0 before the
    // dialog is shown again.
    dialog.settings.model = 0;
    EXPECT_EQ(showModalWith(dialog,
                            [&] {
                                EXPECT_TRUE(radio(kSimple)->GetValue());
                                EXPECT_FALSE(radio(kCustom)->GetValue());
                                expectShown(kSimpleShown);
                                expectValuesEnabled(false, false);
                                pressKey(WXK_ESCAPE);
                            }),
              wxID_CANCEL);
}

}  // namespace
}  // namespace tembrola
