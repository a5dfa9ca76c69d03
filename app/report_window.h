#pragma once
// The window for texts too long for a message box: a conversion's report, and a message or a
// question whose list of files runs past a screenful. A heading, the text before the long part, the
// long part in a scrolling area whose text can be selected and copied, the text after it (a
// question's question) and the buttons, all of it within the screen the window opens on, centred
// over its owner.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <wx/dialog.h>

class wxTextCtrl;

namespace tembrola {

struct LongText {
    std::string heading;  // in bold; may be empty
    std::string lead;     // above the scrolling area
    std::string details;  // in the scrolling area
    std::string ending;   // below it
};

// A message's text cut where its list is: the lines before the first indented line lead, those
// from it to the last indented line are the details, the rest ends it. A text without an indented
// line is all details.
LongText longTextOf(std::string_view text);

// The whole text as one, as a report is saved.
std::string wholeText(const LongText& text);

enum class LongTextButtons { ok, yesNo, saveAndOk };

class ReportWindow : public wxDialog {
public:
    // chooseSavePath asks where "Save Report..." writes (nullopt: cancelled); used with saveAndOk only.
    using SavePathChooser = std::function<std::optional<std::string>(wxWindow* parent)>;

    ReportWindow(wxWindow* parent, const LongText& text, LongTextButtons buttons, SavePathChooser chooseSavePath = {});

    wxTextCtrl* detailsArea() const { return details_; }
    const LongText& text() const { return text_; }

private:
    void save();

    LongText text_;
    SavePathChooser chooseSavePath_;
    wxTextCtrl* details_ = nullptr;
};

// Whether the text fits a message box on the screen of window (or the first screen): its lines,
// as a message box shows them, take at most half the screen's height and none is wider than half
// its width.
bool fitsMessageBox(wxWindow* window, std::string_view text);

}  // namespace tembrola
