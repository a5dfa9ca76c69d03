#include "app/key_map_window.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <numbers>

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/graphics.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "files/messages.h"
#include "files/path_text.h"
#include "files/text_encoding.h"
#include "jobui/job_ui.h"
#include "programfile/note_name.h"
#include "programfile/program_file_reader.h"
#ifdef TEMBROLA_HAVE_PREVIEW
#include "render/preview.h"
#include "render/sound_output.h"
#endif
#ifdef TEMBROLA_HAVE_SOUND
#include "render/portaudio_output.h"
#endif

namespace tembrola {
namespace {

wxColour wxColourOf(Colour c) { return wxColour(c.red, c.green, c.blue); }

// The layout's sizes are pixels, as in SVG; a wx pixel size is the font's whole height, not its
// size, so the size is given in points at the context's resolution. On a HiDPI screen that
// resolution counts the screen's pixels while the context draws in the window's (and scales
// them, shapes and texts alike): the points are those of the window's pixels.
wxFont fontOf(const KeyMapText& text, double dpi) {
    constexpr double kPointsPerInch = 72;
    wxFontInfo info(text.size * kPointsPerInch / dpi);
    info.Family(text.font == TextFont::mono ? wxFONTFAMILY_TELETYPE : wxFONTFAMILY_SWISS);
    if (text.font == TextFont::sansBold) info.Bold();
    return wxFont(info);
}

void drawRect(wxGraphicsContext& gc, const KeyMapRect& rect, const KeyMapPaint& paint) {
    gc.SetBrush(gc.CreateBrush(wxBrush(wxColourOf(paint.fill))));
    wxGraphicsPenInfo pen(wxColourOf(paint.stroke), paint.dashed ? 2 : 1, paint.dashed ? wxPENSTYLE_SHORT_DASH : wxPENSTYLE_SOLID);
    gc.SetPen(gc.CreatePen(pen));
    gc.DrawRectangle(rect.x, rect.y, rect.width, rect.height);
}

// The layout places texts by their baselines; wx places them by their top left corners.
void drawText(wxGraphicsContext& gc, const KeyMapText& text, Colour ink) {
    double dpiX = 0, dpi = 0;
    gc.GetDPI(&dpiX, &dpi);
    gc.SetFont(fontOf(text, dpi / gc.GetContentScaleFactor()), wxColourOf(ink));
    const wxString label = wxString::FromUTF8(text.text);
    double width = 0, height = 0, descent = 0;
    gc.GetTextExtent(label, &width, &height, &descent, nullptr);
    const double ascent = height - descent;
    if (text.up) {
        gc.DrawText(label, text.x - ascent, text.y, std::numbers::pi / 2);
    } else {
        gc.DrawText(label, text.centred ? text.x - width / 2 : text.x, text.y - ascent);
    }
}

class KeyMapCanvas : public wxScrolledCanvas {
public:
    KeyMapCanvas(wxWindow* parent, const KeyMap& map) : wxScrolledCanvas(parent, wxID_ANY), map_(map) {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        SetVirtualSize(static_cast<int>(map.width), static_cast<int>(map.height));
        SetScrollRate(10, 10);
        Bind(wxEVT_PAINT, &KeyMapCanvas::OnPaint, this);
    }

private:
    void OnPaint(wxPaintEvent&) {
        wxPaintDC dc(this);
        dc.SetBackground(wxBrush(wxColourOf(map_.background)));
        dc.Clear();
        DoPrepareDC(dc);
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
        if (gc) drawKeyMap(*gc, map_);
    }

    const KeyMap& map_;
};

}  // namespace

void drawKeyMap(wxGraphicsContext& gc, const KeyMap& map) {
    gc.SetPen(*wxTRANSPARENT_PEN);
    gc.SetBrush(gc.CreateBrush(wxBrush(wxColourOf(map.background))));
    gc.DrawRectangle(0, 0, map.width, map.height);
    for (const KeyMapKey& key : map.keys) drawRect(gc, key.rect, key.paint);
    for (const KeyMapBand& band : map.bands) drawRect(gc, band.rect, band.paint);
    for (const KeyMapText& text : map.texts) drawText(gc, text, map.ink);
}

namespace {

// A name in a caption: a control character (a line break in a folder's name) shows as \xNN, as
// in the program's messages, never as a box.
wxString captionText(const std::filesystem::path& part) { return wxString::FromUTF8(escapedText(fromFsPath(part))); }

constexpr int kTitleButtonsWidth = 60;  // dialog units: the title bar's icon and buttons

// The file's name first, then its folder where the caption has room for it in width pixels (less
// what a title bar takes for its buttons), so that a window manager has nothing to cut.
wxString keyMapCaption(const wxWindow& window, const std::string& programPath, int width) {
    const std::filesystem::path path = toFsPath(programPath);
    const wxString caption = captionText(path.filename()) + " - Key map";
    if (!path.has_parent_path()) return caption;
    const wxString withFolder = caption + " - " + captionText(path.parent_path());
    const int titleButtons = window.ConvertDialogToPixels(wxSize(kTitleButtonsWidth, 0)).x;
    return window.GetTextExtent(withFolder).x <= width - titleButtons ? withFolder : caption;
}

}  // namespace

KeyMapWindow::KeyMapWindow(wxWindow* parent, const std::string& programPath, KeyMap map)
    : KeyMapWindow(parent, programPath, std::move(map), {}, nullptr) {}

KeyMapWindow::KeyMapWindow(wxWindow* parent, const std::string& programPath, const ProgramFileContents& program, SoundOutput* output)
    : KeyMapWindow(parent, programPath, layOutKeyMap(program), program, output) {}

KeyMapWindow::KeyMapWindow(wxWindow* parent, const std::string& programPath, KeyMap map, const ProgramFileContents& program, SoundOutput* output)
    : wxDialog(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      map_(std::move(map)),
      program_(program),
      programPath_(programPath) {
    canvas_ = new KeyMapCanvas(this, map_);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(canvas_, 1, wxEXPAND);
#ifdef TEMBROLA_HAVE_PREVIEW
    if (output != nullptr) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        preview_ = new wxButton(this, wxID_ANY, "&Preview");
        status_ = new wxStaticText(this, wxID_ANY, "Click a key to hear it");
        row->Add(preview_, 0, wxALL, 6);
        row->Add(status_, 1, wxALIGN_CENTER_VERTICAL | wxALL, 6);
        sizer->Add(row, 0, wxEXPAND);
        player_ = std::make_unique<SoundPlayer>(*output, [this](const std::string& failure) {
            CallAfter([this, failure] { soundFinished(failure, status_->GetLabel()); });
        });
        preview_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { playKey(std::nullopt); });
        canvas_->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
            int x = 0, y = 0;
            static_cast<wxScrolledCanvas*>(canvas_)->CalcUnscrolledPosition(event.GetX(), event.GetY(), &x, &y);
            if (const std::optional<int> key = keyAt(map_, x, y)) playKey(*key);
            event.Skip();
        });
    }
#else
    (void)output;
#endif
    SetSizer(sizer);
    // The whole picture where the screen has room for it; scroll bars where it has not.
    const int display = wxDisplay::GetFromWindow(parent != nullptr ? parent : this);
    const wxRect screen = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
    const int below = preview_ != nullptr ? preview_->GetBestSize().y + 12 : 0;
    SetClientSize(std::min(static_cast<int>(map_.width), screen.width * 9 / 10), std::min(static_cast<int>(map_.height) + below, screen.height * 9 / 10));
    SetTitle(keyMapCaption(*this, programPath, GetSize().x));
    if (parent != nullptr) CentreOnParent();
    // Escape closes it as the close box does: the window has no button that Escape could press.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE) {
            EndModal(wxID_CANCEL);
            return;
        }
        event.Skip();
    });
}

KeyMapWindow::~KeyMapWindow() = default;

wxString KeyMapWindow::soundStatus() const { return status_ != nullptr ? status_->GetLabel() : wxString(); }

void KeyMapWindow::playKey(std::optional<int> key) {
#ifdef TEMBROLA_HAVE_PREVIEW
    if (!player_) return;
    const wxString what = key ? wxString::Format("key %d (%s)", *key, wxString::FromUTF8(keyText(*key))) : wxString("the preview");
    status_->SetLabel("Playing " + what);
    const std::filesystem::path folder = toFsPath(programPath_).parent_path();
    const std::optional<std::vector<int>> keys = key ? std::optional<std::vector<int>>(std::vector<int>{*key}) : std::nullopt;
    player_->play([program = program_, folder = folder.empty() ? std::filesystem::path(".") : folder, keys] {
        return renderPreview(planPreview(program, folder, keys));
    });
#else
    (void)key;
#endif
}

void KeyMapWindow::soundFinished(const std::string& failure, const wxString& what) {
    if (status_ == nullptr) return;
    if (!failure.empty()) {
        status_->SetLabel(wxString::FromUTF8(failure));
    } else if (what.StartsWith("Playing ")) {
        status_->SetLabel("Played " + what.Mid(8));
    }
}

wxWindow* KeyMapWindow::canvas() const { return canvas_; }

SoundOutput* desktopSoundOutput() {
#ifdef TEMBROLA_HAVE_SOUND
    static PortAudioOutput output;  // PortAudio starts only when something plays
    return &output;
#else
    return nullptr;
#endif
}

void showKeyMapOf(wxWindow* parent, JobUi& ui, const std::string& programPath) {
    const ProgramFileLoad load = loadProgramFile(toFsPath(programPath));
    if (!load.failure.empty()) {
        ui.showMessage(failedOn(kCannotRead, programPath, load.failure));
        return;
    }
    if (!load.read.ok()) {
        ui.showMessage(programPath + " is not a program file: " + load.read.error->message());
        return;
    }
    KeyMapWindow window(parent, programPath, load.read.contents, desktopSoundOutput());
    window.ShowModal();
}

}  // namespace tembrola
