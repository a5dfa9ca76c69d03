// Long texts on a small screen (on Linux 1024x600, with a window manager framing the windows; on
// Windows the screen of the run): a conversion's report of a large bank, and messages and
// questions whose lists of files run past a screenful, open whole on the screen, their buttons in
// view, the long part scrolling and selectable; "Save Report..." writes the report's text.

#include "app/report_window.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/display.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/gui_job_ui.h"
#include "app/main_window.h"
#include "app/message_box.h"
#include "automakit/kit_words.h"
#include "files/messages.h"
#include "files/path_text.h"
#include "tests/app/gui/fake_choosers.h"
#include "tests/app/gui/gui_test_support.h"
#include "tests/support/temp_dir.h"

#ifndef __WXMSW__
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "tests/support/debian_material.h"
#endif

namespace tembrola {
namespace {

namespace fs = std::filesystem;
using namespace tembrola::testing;

// The window with the frame the window manager puts around it (its title bar, its borders).
wxRect framedRect(wxWindow& window) {
    wxRect rect = window.GetScreenRect();
#ifdef __WXMSW__
    return rect;  // a top-level window's rectangle holds its frame there
#else
    ::Display* display = wxGetX11Display();
    const Window xid = GDK_WINDOW_XID(gtk_widget_get_window(window.m_widget));
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, xid, XInternAtom(display, "_NET_FRAME_EXTENTS", False), 0, 4, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && count == 4) {
        const auto* extents = reinterpret_cast<const long*>(data);  // left, right, top, bottom
        rect = wxRect(rect.x - static_cast<int>(extents[0]), rect.y - static_cast<int>(extents[2]),
                      rect.width + static_cast<int>(extents[0] + extents[1]), rect.height + static_cast<int>(extents[2] + extents[3]));
    }
    if (data != nullptr) XFree(data);
    return rect;
#endif
}

std::vector<std::string> labelsOf(wxWindow& window) {
    std::vector<std::string> labels;
    for (wxWindow* child : window.GetChildren()) {
        if (auto* label = dynamic_cast<wxStaticText*>(child)) labels.push_back(label->GetLabelText().utf8_string());
    }
    return labels;
}

// Waits until the window manager shows the window and has framed it.
void waitUntilOnScreen(wxWindow& window) {
    EXPECT_TRUE(waitFor([&window] { return window.IsShownOnScreen(); })) << "the window was not shown";
    settle();
}

// The whole window, and each button of it (by its id, or the window itself), lies on the screen.
void expectOnScreen(ReportWindow& window, const std::vector<int>& buttons, const std::vector<wxWindow*>& others = {}) {
    const wxRect screen = wxDisplay(0U).GetGeometry();
    // A loaded machine's window manager may frame and place the window a moment after it shows.
    waitFor([&] { return screen.Contains(framedRect(window)); });
    EXPECT_TRUE(screen.Contains(framedRect(window))) << "window at " << framedRect(window).x << "," << framedRect(window).y << " "
                                                      << framedRect(window).width << "x" << framedRect(window).height;
    for (const int id : buttons) {
        wxWindow* button = window.FindWindow(id);
        ASSERT_NE(button, nullptr) << id;
        EXPECT_TRUE(button->IsShownOnScreen()) << id;
        EXPECT_TRUE(screen.Contains(button->GetScreenRect())) << id;
        EXPECT_TRUE(window.GetScreenRect().Contains(button->GetScreenRect())) << id;
    }
    for (wxWindow* other : others) {
        ASSERT_NE(other, nullptr);
        EXPECT_TRUE(other->IsShownOnScreen()) << other->GetLabel();
        EXPECT_TRUE(screen.Contains(other->GetScreenRect())) << other->GetLabel();
        EXPECT_TRUE(window.GetScreenRect().Contains(other->GetScreenRect())) << other->GetLabel();
    }
}

class ReportWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef __WXMSW__
        ASSERT_EQ(wxDisplay(0U).GetGeometry(), wxRect(0, 0, 1024, 600)) << "the test runs on a screen of 1024x600";
#endif
        owner = std::make_unique<wxDialog>(nullptr, wxID_ANY, "Tembrola");
        owner->SetClientSize(200, 300);
        owner->Show();
        waitUntilOnScreen(*owner);
    }
    void TearDown() override { owner.reset(); }

    // Runs show while steps run inside the report window, once it is on the screen.
    void whileShown(const std::function<void()>& show, const std::function<void(ReportWindow&)>& steps) {
        WhenModal inside([] { return modalWindow<ReportWindow>(); },
                         [&](wxDialog& dialog) {
                             auto& window = static_cast<ReportWindow&>(dialog);
                             waitUntilOnScreen(window);
                             steps(window);
                         });
        show();
        EXPECT_TRUE(inside.ran()) << "no report window was shown";
    }

    TempDir dir;
    FakeChoosers choosers;
    std::unique_ptr<wxDialog> owner;
};

// The report of a bank of 136 presets, each with nine kinds of what its program cannot carry, and
// its 136 programs.
ConversionReport largeBankReport() {
    ConversionReport report;
    report.heading = "Done: 1 bank converted.";
    report.summary = "/home/me/sf2/TimGM6mb.sf2: converted into /home/me/sf2/TimGM6mb";
    for (int preset = 0; preset < 136; ++preset) {
        report.programs.push_back("/home/me/sf2/TimGM6mb/Preset " + std::to_string(preset) + ".s3p");
        for (const std::string_view what : {kSoundFontEnvelopes, kSoundFontFilter, kSoundFontLfos, kSoundFontModulators, kSoundFontPan,
                                            kSoundFontAttenuation, kSoundFontExclusiveClass, kSoundFontEffectsSends, kSoundFontFixedNotes}) {
            if (!report.details.empty()) report.details += '\n';
            report.details += "  " + soundFontPresetNote(0, static_cast<unsigned>(preset), "Preset " + std::to_string(preset), what);
        }
    }
    return report;
}

TEST_F(ReportWindowTest, ALargeBanksReportFitsTheScreenWithItsButtonsAndSavesItsText) {
    const ConversionReport report = largeBankReport();
    const fs::path saved = dir / "report.txt";
    choosers.saveAnswer = [&] { return fromFsPath(saved); };
    GuiJobUi ui(JobWindows{owner.get()}, choosers);
    whileShown([&] { ui.showReport(report); },
               [&](ReportWindow& window) {
                   expectOnScreen(window, {wxID_SAVE, wxID_OK}, {static_cast<wxWindow*>(window.programList()), window.keyMapButton()});
                   EXPECT_EQ(labelsOf(window), (std::vector<std::string>{report.heading, report.summary, "Program:"}));
                   EXPECT_EQ(window.programList()->GetCount(), 136U);
                   EXPECT_EQ(window.programList()->GetString(135), "Preset 135.s3p");
                   // Every line is in the area, which scrolls, and can be selected and copied.
                   wxTextCtrl* area = window.detailsArea();
                   EXPECT_EQ(area->GetValue().utf8_string(), report.details);
                   EXPECT_EQ(area->GetNumberOfLines(), 136 * 9);
                   EXPECT_LT(area->GetSize().y, 136 * 9 * area->GetCharHeight());
                   area->SetSelection(2, 8);
                   EXPECT_EQ(area->GetStringSelection(), "Preset");
                   clickOn(window.FindWindow(wxID_SAVE));
                   clickOn(window.FindWindow(wxID_OK));
               });
    EXPECT_EQ(choosers.saveSuggestions, std::vector<std::string>{"Tembrola report.txt"});
    // The heading, then the summary and the details, each on lines of its own, ended as the
    // system's text files end their lines.
    std::string expected = report.heading + "\n" + report.summary + "\n" + report.details + "\n";
#ifdef __WXMSW__
    for (std::size_t at = expected.find('\n'); at != std::string::npos; at = expected.find('\n', at + 2)) expected.insert(at, 1, '\r');
#endif
    const std::vector<std::uint8_t> bytes = readBytes(saved);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
}

#ifndef __WXMSW__
// The real thing: Debian's TimGM6mb bank (136 presets) dropped on the main window, converted, and
// its report in view with its buttons: the summary, a line per kind, naming the bank's report
// file, and where the bank went.
TEST_F(ReportWindowTest, TheReportOfA136PresetBankFitsTheScreen) {
    TEMBROLA_SKIP_WHEN_MISSING(debianBankMissing("TimGM6mb.sf2"));
    ASSERT_TRUE(isPinnedBank("TimGM6mb.sf2"));
    fs::copy_file(debianBank("TimGM6mb.sf2"), dir / "TimGM6mb.sf2");  // its folder goes beside it, in the test's own folder
    MainWindow window(dir / "Tembrola.ini", choosers);
    ASSERT_TRUE(window.create());
    window.Show();
    waitUntilOnScreen(window);
    whileShown([&] { window.runDroppedFiles({fromFsPath(dir / "TimGM6mb.sf2")}); },
               [&](ReportWindow& report) {
                   expectOnScreen(report, {wxID_OK}, {static_cast<wxWindow*>(report.programList()), report.keyMapButton()});
                   EXPECT_EQ(report.programList()->GetCount(), 136U);
                   // A summary taller than a quarter of the screen scrolls with the rest.
                   const std::string lead = report.text().lead;
                   const std::string text = (lead.empty() ? "" : lead + "\n\n") + report.detailsArea()->GetValue().utf8_string();
                   EXPECT_TRUE(text.starts_with("chorus and reverb not carried: 127 of 136 presets\nenvelopes not carried: 136 of 136 presets\n")) << text;
                   EXPECT_TRUE(text.ends_with("\nThe details are in " + fromFsPath(dir / "TimGM6mb" / "REPORT.txt") + ".\n\n" + fromFsPath(dir / "TimGM6mb.sf2") +
                                              ": converted into " + fromFsPath(dir / "TimGM6mb")))
                       << text;
                   clickOn(report.FindWindow(wxID_OK));
               });
    EXPECT_EQ(listFolder(dir / "TimGM6mb").size(), 136U + 1519U + 1U + 1U) << "the programs, the waves, the report and the folder's record";
}
#endif

std::vector<std::string> manySounds(std::size_t count) {
    std::vector<std::string> sounds;
    for (std::size_t i = 0; i < count; ++i) sounds.push_back("/home/me/Kit/Sound " + std::to_string(i) + ".flac");
    return sounds;
}

// Long questions and messages go into the report window with their buttons on the screen; a
// question's last lines, the question itself, stay in view below the list.
TEST_F(ReportWindowTest, QuestionsAndMessagesOfManyFilesShowTheirButtons) {
    const std::vector<std::string> sounds = manySounds(300);
    const std::string question = decodeKitSoundsQuestion("/home/me/Kit", sounds, "/home/me/Kit/Kit-converted");
    for (const int answer : {wxID_YES, wxID_NO}) {
        SCOPED_TRACE(answer == wxID_YES ? "Yes" : "No");
        bool said = !(answer == wxID_YES);
        whileShown([&] { said = askYesNoBox(owner.get(), question); },
                   [&](ReportWindow& window) {
                       expectOnScreen(window, {wxID_YES, wxID_NO});
                       const std::vector<std::string> labels = labelsOf(window);
                       ASSERT_EQ(labels.size(), 2U);
                       EXPECT_EQ(labels[0], "Some sounds of the kit of /home/me/Kit are not 16-bit PCM WAV files:");
                       EXPECT_TRUE(labels[1].starts_with("Decode them into 16-bit waves")) << labels[1];
                       EXPECT_EQ(window.detailsArea()->GetNumberOfLines(), 300);
                       clickOn(window.FindWindow(answer));
                   });
        EXPECT_EQ(said, answer == wxID_YES);
    }

    const std::string leftOut = soundsLeftOutOfKit("/home/me/Kit", sounds, {});
    whileShown([&] { showMessageBox(owner.get(), leftOut); },
               [&](ReportWindow& window) {
                   expectOnScreen(window, {wxID_OK});
                   EXPECT_EQ(window.detailsArea()->GetNumberOfLines(), 300);
                   clickOn(window.FindWindow(wxID_OK));
               });
}

// A file name wider than the screen, which no message box can wrap, scrolls in the area.
TEST_F(ReportWindowTest, AFileNameWiderThanTheScreenKeepsTheWindowOnIt) {
    const std::string name = "/home/me/" + std::string(251, 'W') + ".wav";
    whileShown([&] { showMessageBox(owner.get(), failedOn(kCannotRead, name, "Permission denied")); },
               [&](ReportWindow& window) {
                   expectOnScreen(window, {wxID_OK});
                   EXPECT_EQ(window.detailsArea()->GetValue().utf8_string(), "Cannot read " + name + ": Permission denied");
                   clickOn(window.FindWindow(wxID_OK));
               });
}

// What goes where: a text is cut at its first and last indented lines.
TEST(LongTextOf, CutsATextAtItsList) {
    struct Case {
        const char* text;
        LongText parts;
    };
    const Case cases[] = {
        {"Left out:\n  a.flac\n  b.flac\nRun again.", {"", "Left out:", "  a.flac\n  b.flac", "Run again."}},
        {"Left out:\n  a.flac", {"", "Left out:", "  a.flac", ""}},
        {"  a\nb\n  c", {"", "", "  a\nb\n  c", ""}},
        {"no list\nat all", {"", "", "no list\nat all", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const LongText parts = longTextOf(c.text);
        EXPECT_EQ(parts.lead, c.parts.lead);
        EXPECT_EQ(parts.details, c.parts.details);
        EXPECT_EQ(parts.ending, c.parts.ending);
    }
}

// The report's list names each program by its path from the folder they all lie in.
TEST(ShownProgramNames, NameEachProgramFromTheFolderTheyShare) {
    struct Case {
        std::vector<std::string> paths, shown;
    };
#ifdef _WIN32
    const Case cases[] = {
        {{"C:\\Sf2\\Bank\\000-000 Lead.s3p", "C:\\Sf2\\Bank\\000-001 Pad.s3p"}, {"000-000 Lead.s3p", "000-001 Pad.s3p"}},
        {{"C:\\Sf2\\One\\Lead.s3p", "C:\\Sf2\\Two\\Lead.s3p"}, {"One\\Lead.s3p", "Two\\Lead.s3p"}},
        {{"C:\\Kits\\Kit.s3p", "D:\\Kits\\Kit.s3p"}, {"C:\\Kits\\Kit.s3p", "D:\\Kits\\Kit.s3p"}},  // no folder holds both
    };
#else
    const Case cases[] = {
        {{"/home/me/Bank/000-000 Lead.s3p", "/home/me/Bank/000-001 Pad.s3p"}, {"000-000 Lead.s3p", "000-001 Pad.s3p"}},
        {{"/home/me/One/Lead.s3p", "/home/me/Two/Lead.s3p"}, {"One/Lead.s3p", "Two/Lead.s3p"}},
        {{"/Kit.s3p", "/home/Kit.s3p"}, {"Kit.s3p", "home/Kit.s3p"}},
        {{"/home/me/Line\nbreak/Kit.s3p"}, {"Kit.s3p"}},
        {{"/home/me/Kits/Line\nbreak.s3p", "/home/me/Kits/Tab\t.s3p"}, {"Line\\x0abreak.s3p", "Tab\\x09.s3p"}},
    };
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paths.front());
        EXPECT_EQ(shownProgramNames(c.paths), c.shown);
    }
}

}  // namespace
}  // namespace tembrola
