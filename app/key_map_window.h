#pragma once
// The key map of a program dropped on the main window, drawn with wx's graphics context from the
// same layout that tembrola-cli keymap writes as SVG.

#include <memory>
#include <string>

#include <wx/dialog.h>

#include "keymap/key_map.h"
#include "programfile/program_file_reader.h"

class wxButton;
class wxGraphicsContext;
class wxStaticText;

namespace tembrola {

class JobUi;

// Draws the layout's shapes and texts, in its order, at its natural size.
void drawKeyMap(wxGraphicsContext& gc, const KeyMap& map);

class SoundOutput;
class SoundPlayer;

// With a sound output, a key clicked plays that key from the program's waves and Preview plays
// its default phrase; the line beside the button says what plays, and why nothing does.
class KeyMapWindow : public wxDialog {
public:
    KeyMapWindow(wxWindow* parent, const std::string& programPath, KeyMap map);
    KeyMapWindow(wxWindow* parent, const std::string& programPath, const ProgramFileContents& program, SoundOutput* output);
    ~KeyMapWindow() override;

    const KeyMap& keyMap() const { return map_; }
    wxWindow* canvas() const;
    wxButton* previewButton() const { return preview_; }  // null without a sound output
    wxString soundStatus() const;

    // Plays key, or the default phrase without one, as a click or Preview does.
    void playKey(std::optional<int> key);

private:
    KeyMapWindow(wxWindow* parent, const std::string& programPath, KeyMap map, const ProgramFileContents& program, SoundOutput* output);
    void soundFinished(const std::string& failure, const wxString& what);

    KeyMap map_;
    ProgramFileContents program_;
    std::string programPath_;
    wxWindow* canvas_;
    wxButton* preview_ = nullptr;
    wxStaticText* status_ = nullptr;
#ifdef TEMBROLA_HAVE_PREVIEW
    std::unique_ptr<SoundPlayer> player_;  // last: its thread ends before the rest goes
#endif
};

// The desktop's sound output (PortAudio), or null where the build has none.
SoundOutput* desktopSoundOutput();

// Reads the program and shows its key map until the user closes it, its keys sounding where the
// program has a sound output; a file that cannot be read,
// or is no program file, is reported through ui instead.
void showKeyMapOf(wxWindow* parent, JobUi& ui, const std::string& programPath);

}  // namespace tembrola
