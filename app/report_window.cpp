#include "app/report_window.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <vector>

#include <wx/arrstr.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

#include "app/message_box.h"
#include "files/atomic_file.h"
#include "files/path_text.h"
#include "files/text_encoding.h"

namespace tembrola {
namespace {

wxString fromUtf8(std::string_view text) { return wxString::FromUTF8(text.data(), text.size()); }

std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    while (true) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) return lines;
        text.remove_prefix(end + 1);
    }
}

bool indented(std::string_view line) { return !line.empty() && (line.front() == ' ' || line.front() == '\t'); }

std::string linesBetween(const std::vector<std::string_view>& lines, std::size_t first, std::size_t end) {
    std::string text;
    for (std::size_t i = first; i < end; ++i) {
        if (i > first) text += '\n';
        text += lines[i];
    }
    return text;
}

// The screen the window is on, less the desktop's panels; the first screen without a window.
wxRect screenAreaOf(const wxWindow* window) {
    const int index = window != nullptr ? wxDisplay::GetFromWindow(window) : wxNOT_FOUND;
    return wxDisplay(index == wxNOT_FOUND ? 0U : static_cast<unsigned>(index)).GetClientArea();
}

// The text broken into lines no wider than width on window's font: at blanks where it can, and
// inside a word (a long file name) where the word alone is wider.
wxString wrappedToWidth(const wxWindow& window, const wxString& text, int width) {
    wxString result;
    const auto widthOf = [&window](const wxString& part) { return window.GetTextExtent(part).x; };
    wxString line;
    const auto breakLine = [&] {
        result += line;
        result += '\n';
        line.clear();
    };
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        const wxUniChar c = *it;
        if (c == '\n') {
            breakLine();
            continue;
        }
        line += c;
        if (widthOf(line) <= width) continue;
        const std::size_t blank = line.find_last_of(' ');
        if (blank != wxString::npos && blank > 0) {
            const wxString rest = line.substr(blank + 1);
            line.erase(blank);
            breakLine();
            line = rest;
        } else {
            line.RemoveLast();
            breakLine();
            line = c;
        }
    }
    return result + line;
}

// Whether path lies in folder (or is it), component by component.
bool liesIn(const std::filesystem::path& path, const std::filesystem::path& folder) {
    return std::mismatch(folder.begin(), folder.end(), path.begin(), path.end()).first == folder.end();
}

constexpr int kBorder = 8;         // dialog units around and between the parts
constexpr int kShortestList = 80;  // dialog units: the program list's width, whatever its names
constexpr int kShortestArea = 40;  // dialog units: a few lines of the details at least
constexpr double kScreenShare = 0.85;  // of the screen's width and height, leaving the window's frame room

}  // namespace

std::vector<std::string> shownProgramNames(const std::vector<std::string>& paths) {
    std::vector<std::filesystem::path> programs;
    for (const std::string& path : paths) programs.push_back(toFsPath(path));
    std::filesystem::path common = programs.empty() ? std::filesystem::path() : programs.front().parent_path();
    for (const std::filesystem::path& program : programs) {
        while (!common.empty() && !liesIn(program, common)) {
            const std::filesystem::path up = common.parent_path();
            common = up == common ? std::filesystem::path() : up;  // past the root: programs on several drives
        }
    }
    std::vector<std::string> names;
    for (const std::filesystem::path& program : programs) {
        names.push_back(escapedText(fromFsPath(common.empty() ? program : program.lexically_relative(common))));
    }
    return names;
}

LongText longTextOf(std::string_view text) {
    const std::vector<std::string_view> lines = linesOf(text);
    const auto first = std::find_if(lines.begin(), lines.end(), indented);
    if (first == lines.end()) return {{}, {}, std::string(text), {}};
    const auto last = std::find_if(lines.rbegin(), lines.rend(), indented).base();
    const auto at = [&lines](auto it) { return static_cast<std::size_t>(it - lines.begin()); };
    return {{}, linesBetween(lines, 0, at(first)), linesBetween(lines, at(first), at(last)), linesBetween(lines, at(last), lines.size())};
}

std::string wholeText(const LongText& text) {
    std::string whole;
    for (const std::string* part : {&text.heading, &text.lead, &text.details, &text.ending}) {
        if (part->empty()) continue;
        if (!whole.empty()) whole += '\n';
        whole += *part;
    }
    return whole + '\n';
}

ReportWindow::ReportWindow(wxWindow* parent, const LongText& whole, LongTextButtons buttons, SavePathChooser chooseSavePath,
                           WrittenPrograms programs)
    : wxDialog(parent, wxID_ANY, kProgramTitle, wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      text_(whole),
      chooseSavePath_(std::move(chooseSavePath)),
      programs_(std::move(programs)) {
    const wxRect screen = screenAreaOf(parent != nullptr ? parent : this);
    const int border = ConvertDialogToPixels(wxSize(kBorder, 0)).x;
    const int widest = static_cast<int>(screen.width * kScreenShare);
    const int tallest = static_cast<int>(screen.height * kScreenShare);

    // A lead of many lines (the summary of many inputs) scrolls with the details.
    LongText text = whole;
    if (static_cast<int>(linesOf(text.lead).size()) * GetCharHeight() > tallest / 4) {
        text.details = text.details.empty() ? text.lead : text.lead + "\n\n" + text.details;
        text.lead.clear();
    }

    details_ = new wxTextCtrl(this, wxID_ANY, fromUtf8(text.details), wxDefaultPosition, wxDefaultSize,
                              wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP | wxTE_RICH2);
    // As wide as the details' longest line, within the screen; the texts around it wrap to that.
    int detailsWidth = 0;
    for (const std::string_view line : linesOf(text.details)) detailsWidth = std::max(detailsWidth, details_->GetTextExtent(fromUtf8(line)).x);
    const int scrollBar = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
    const int width = std::clamp(detailsWidth + 2 * scrollBar + border, ConvertDialogToPixels(wxSize(240, 0)).x, widest - 2 * border);

    auto* column = new wxBoxSizer(wxVERTICAL);
    const auto addText = [&](const std::string& part, bool bold) {
        if (part.empty()) return;
        auto* label = new wxStaticText(this, wxID_ANY, wxEmptyString);
        if (bold) label->SetFont(label->GetFont().Bold());
        label->SetLabelText(wrappedToWidth(*label, fromUtf8(part), width));
        column->Add(label, wxSizerFlags().Border(wxLEFT | wxRIGHT | wxTOP, border));
    };
    addText(text.heading, true);
    addText(text.lead, false);
    column->Add(details_, wxSizerFlags(1).Expand().Border(wxLEFT | wxRIGHT | wxTOP, border));
    addText(text.ending, false);

    if (!programs_.paths.empty()) {
        auto* programRow = new wxBoxSizer(wxHORIZONTAL);
        programRow->Add(new wxStaticText(this, wxID_ANY, "&Program:"), wxSizerFlags().CentreVertical());
        wxArrayString names;
        for (const std::string& name : shownProgramNames(programs_.paths)) names.push_back(fromUtf8(name));
        programList_ = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, names);
        programList_->SetSelection(0);
        // As wide as the window has room for: a long name must not widen it past the screen.
        programList_->SetMinSize(wxSize(ConvertDialogToPixels(wxSize(kShortestList, 0)).x, -1));
        programRow->Add(programList_, wxSizerFlags(1).CentreVertical().Border(wxLEFT, border));
        keyMap_ = new wxButton(this, wxID_ANY, "&Key Map...");
        keyMap_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            const int chosen = programList_->GetSelection();
            if (chosen != wxNOT_FOUND && programs_.showKeyMap) programs_.showKeyMap(this, programs_.paths[static_cast<std::size_t>(chosen)]);
        });
        programRow->Add(keyMap_, wxSizerFlags().Border(wxLEFT, border));
        column->Add(programRow, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxTOP, border));
    }

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    const auto addButton = [&](int id, const char* label) {
        auto* button = new wxButton(this, id, label);
        row->Add(button, wxSizerFlags().Border(wxLEFT, border));
        return button;
    };
    wxButton* first = nullptr;
    switch (buttons) {
    case LongTextButtons::saveAndOk:
        addButton(wxID_SAVE, "&Save Report...")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { save(); });
        [[fallthrough]];
    case LongTextButtons::ok:
        first = addButton(wxID_OK, "OK");
        SetEscapeId(wxID_OK);
        break;
    case LongTextButtons::yesNo:
        first = addButton(wxID_YES, "&Yes");
        addButton(wxID_NO, "&No");
        // Escape and the close box answer No, as they do in the system's question box.
        SetEscapeId(wxID_NO);
        for (const int id : {wxID_YES, wxID_NO}) {
            Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) { EndModal(id); }, id);
        }
        break;
    }
    first->SetDefault();
    first->SetFocus();
    column->Add(row, wxSizerFlags().Right().Border(wxALL, border));

    // The details as tall as their lines, within what the screen leaves beside the rest.
    const int lineHeight = details_->GetCharHeight();
    const int detailLines = static_cast<int>(linesOf(text.details).size());
    details_->SetMinSize(wxSize(width, ConvertDialogToPixels(wxSize(0, kShortestArea)).y));
    SetSizer(column);
    const int rest = column->GetMinSize().y - details_->GetMinSize().y;
    const int wanted = detailLines * lineHeight + 2 * scrollBar;
    int areaHeight = std::max(details_->GetMinSize().y, std::min(wanted, tallest - rest));
    column->SetItemMinSize(details_, width, areaHeight);
    column->SetSizeHints(this);
    // What the sizer's estimate left out (the text area's own frame) comes off the area.
    if (const int over = GetSize().y - tallest; over > 0 && areaHeight - over >= details_->GetMinSize().y) {
        areaHeight -= over;
        column->SetItemMinSize(details_, width, areaHeight);
        column->SetSizeHints(this);
    }
    SetMaxSize(wxSize(screen.width, screen.height));
    details_->ShowPosition(0);
    if (parent != nullptr) {
        CentreOnParent();
    } else {
        CentreOnScreen();
    }
    // Centred over a window near the screen's edge, it still stays on the screen.
    const wxRect placed = GetRect();
    Move(std::clamp(placed.x, screen.x, std::max(screen.x, screen.GetRight() - placed.width)),
         std::clamp(placed.y, screen.y, std::max(screen.y, screen.GetBottom() - placed.height)));
}

void ReportWindow::save() {
    if (!chooseSavePath_) return;
    const std::optional<std::string> path = chooseSavePath_(this);
    if (!path || path->empty()) return;
    std::string saved = wholeText(text_);
#ifdef __WXMSW__
    std::string withReturns;
    for (const char c : saved) withReturns += c == '\n' ? std::string("\r\n") : std::string(1, c);
    saved = std::move(withReturns);
#endif
    try {
        const OutputFolderScope folders;
        writeFileAtomically(toFsPath(*path), std::span(reinterpret_cast<const std::uint8_t*>(saved.data()), saved.size()),
                            WriteOptions::namedByUser());
    } catch (const std::exception& error) {
        showMessageBox(this, error.what());
    }
}

bool fitsMessageBox(wxWindow* window, std::string_view text) {
    const wxRect screen = screenAreaOf(window);
    wxScreenDC measure;
    measure.SetFont(window != nullptr ? window->GetFont() : *wxNORMAL_FONT);
    // A message box wraps its lines at blanks, to about half the screen's width here.
    const int width = screen.width / 2;
    int height = 0;
    for (const std::string_view line : linesOf(text)) {
        const wxString shown = line.empty() ? wxString(" ") : fromUtf8(line);
        for (const wxString& word : wxSplit(shown, ' ', '\0')) {
            if (measure.GetTextExtent(word).x > width) return false;  // a long file name: it cannot wrap
        }
        const wxSize extent = measure.GetTextExtent(shown);
        height += extent.y * (1 + extent.x / width);
    }
    return height <= screen.height / 2;
}

}  // namespace tembrola
