#pragma once
// The window for texts too long for a message box: a conversion's report, and a message or a
// question whose list of files runs past a screenful. A heading, the text before the long part, the
// long part in a scrolling area whose text can be selected and copied, the text after it (a
// question's question) and the buttons, all of it within the screen the window opens on, centred
// over its owner. A report of a conversion that wrote programs lists them: the one chosen opens in
// its key-map window, where its keys sound.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <wx/dialog.h>

class wxButton;
class wxChoice;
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

// The programs a conversion wrote, and how the one chosen is shown.
struct WrittenPrograms {
    std::vector<std::string> paths;
    std::function<void(wxWindow* parent, const std::string& path)> showKeyMap;
};

// Each program as the list names it: its path from the folder they all lie in (one bank's programs
// by their file names, several banks' with their folders), control characters escaped.
std::vector<std::string> shownProgramNames(const std::vector<std::string>& paths);

class ReportWindow : public wxDialog {
public:
    // chooseSavePath asks where "Save Report..." writes (nullopt: cancelled); used with saveAndOk only.
    using SavePathChooser = std::function<std::optional<std::string>(wxWindow* parent)>;

    ReportWindow(wxWindow* parent, const LongText& text, LongTextButtons buttons, SavePathChooser chooseSavePath = {},
                 WrittenPrograms programs = {});

    wxTextCtrl* detailsArea() const { return details_; }
    wxChoice* programList() const { return programList_; }  // null without programs
    wxButton* keyMapButton() const { return keyMap_; }
    const LongText& text() const { return text_; }

private:
    void save();

    LongText text_;
    SavePathChooser chooseSavePath_;
    WrittenPrograms programs_;
    wxTextCtrl* details_ = nullptr;
    wxChoice* programList_ = nullptr;
    wxButton* keyMap_ = nullptr;
};

// Whether the text fits a message box on the screen of window (or the first screen): its lines,
// as a message box shows them, take at most half the screen's height and none is wider than half
// its width.
bool fitsMessageBox(wxWindow* window, std::string_view text);

}  // namespace tembrola
