// The SoundFont conversion from the main window on real widgets: the button and a drop convert
// banks into their programs and waves in the progress window, a stop leaves whole files only, a
// bank whose folder cannot be made beside it goes where the user chooses, and one message at the
// end lists what each bank reported.

#include "app/main_window.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/eventfilter.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "files/path_text.h"
#include "tests/app/gui/fake_choosers.h"
#include "tests/app/gui/gui_test_support.h"
#include "tests/app/lead_bank.h"
#include "tests/support/program_decoder.h"
#include "tests/support/temp_dir.h"

namespace tembrola {
namespace {

namespace fs = std::filesystem;
using namespace tembrola::testing;

constexpr int kQuit = 1, kSoundFont = 1006;
constexpr char kProgram[] = "000-000 Lead.s3p";

// Keyrange, generator 43: keys 36..59, all of them inside the keys a program's keygroup may span.
const std::vector<LeadZone> kOneTone{{"Tone", 36, 59}};

// Runs look before every event that any window handles, while it lives.
class EventWatch : public wxEventFilter {
public:
    explicit EventWatch(std::function<void()> look) : look_(std::move(look)) { wxEvtHandler::AddFilter(this); }
    ~EventWatch() override { wxEvtHandler::RemoveFilter(this); }
    EventWatch(const EventWatch&) = delete;
    EventWatch& operator=(const EventWatch&) = delete;

    int FilterEvent(wxEvent&) override {
        look_();
        return Event_Skip;
    }

private:
    std::function<void()> look_;
};

class SoundFontWindowTest : public ::testing::Test {
protected:
    void TearDown() override { window.reset(); }

    void make() {
        window = std::make_unique<MainWindow>(dir / "Tembrola.ini", choosers);
        ASSERT_TRUE(window->create());
        window->Show();
        settle();
        pointInto(*window);
    }
    wxButton* button(int id) { return dynamic_cast<wxButton*>(window->FindWindow(id)); }
    std::string at(const fs::path& name) const { return fromFsPath(dir / name); }
    wxWindow* progressWindow() {
        for (wxWindow* top : wxTopLevelWindows) {
            if (top->GetLabel() == "SoundFont conversion") return top;
        }
        return nullptr;
    }
    // The progress window's two lines: the bank, and what the conversion does.
    std::string progressLines() {
        wxWindow* progress = progressWindow();
        if (progress == nullptr) return {};
        std::string lines;
        for (wxWindow* child : progress->GetChildren()) {
            if (auto* line = dynamic_cast<wxStaticText*>(child)) lines += (lines.empty() ? "" : " | ") + line->GetLabel().utf8_string();
        }
        return lines;
    }
    // The message that the job ends with; the job must show exactly one.
    std::string pressSoundFont() {
        std::vector<std::string> messages;
        wxTEST_DIALOG(pressButton(button(kSoundFont)), ExpectReport(messages));
        settle();
        return messages.size() == 1 ? messages[0] : "(" + std::to_string(messages.size()) + " messages)";
    }

    TempDir dir;
    FakeChoosers choosers;
    std::unique_ptr<MainWindow> window;
};

// The program of kOneTone by the format's numbers: one keygroup on keys 36..59 playing TONE.
void expectLeadProgram(const fs::path& file) {
    SCOPED_TRACE(fromFsPath(file));
    ASSERT_EQ(fs::file_size(file), leadProgramSize(1));
    const std::vector<std::uint8_t> bytes = readBytes(file);
    EXPECT_EQ(keygroupCountOf(bytes), 1U);
    EXPECT_EQ(programNameCodes(bytes), samplerCodes("LEAD        "));
    EXPECT_EQ(keygroupByte(bytes, 0, 3), 36) << "keyLow";
    EXPECT_EQ(keygroupByte(bytes, 0, 4), 59) << "keyHigh";
    EXPECT_EQ(sampleNameCodes(bytes, 0), samplerCodes("TONE        "));
}

TEST_F(SoundFontWindowTest, TheButtonConvertsTheChosenBankInTheProgressWindow) {
    writeBytes(dir / "Bank.sf2", leadBank(kOneTone, true));
    make();
    choosers.filesAnswer = [&](const std::string&) { return std::vector<std::string>{at("Bank.sf2")}; };
    // What the progress window says, read at every event the program handles: each step is
    // painted at once, so each is met.
    std::vector<std::string> seen;
    bool buttonSaidDone = false;
    const EventWatch reader([&] {
        const std::string lines = progressLines();
        if (!lines.empty() && (seen.empty() || seen.back() != lines)) seen.push_back(lines);
        buttonSaidDone = buttonSaidDone || button(kSoundFont)->GetLabelText() == "Done";
    });
    const std::string message = pressSoundFont();

    EXPECT_EQ(choosers.fileFilters, std::vector<std::string>{"SoundFont Banks (*.sf2;*.sf3)|*.sf2;*.sf3"});
    EXPECT_EQ(listFolder(dir / "Bank"), (std::vector<std::string>{".tembrola-written", kProgram, "REPORT.txt", "TONE.wav"}));
    EXPECT_EQ(fs::file_size(dir / "Bank" / "TONE.wav"), leadWaveSize());
    expectLeadProgram(dir / "Bank" / kProgram);
    // The summary, naming the bank's report, then where the bank went.
    EXPECT_EQ(message, "Done: 1 bank converted.\n\npan not carried: 1 of 1 preset\nThe details are in " + at(fs::path("Bank") / "REPORT.txt") + ".\n" + at("Bank.sf2") +
                           ": converted into " + at("Bank"));
    // The program's path, shortened in its middle where the line is too short for it: its file name stays.
    ASSERT_EQ(seen.size(), 4U);
    const std::string program = at(fs::path("Bank") / kProgram);
    EXPECT_TRUE(seen[2] == "Bank 1 of 1 | Writing " + program ||
                (seen[2].starts_with("Bank 1 of 1 | Writing " + program.substr(0, 4)) && seen[2].find("\u2026") != std::string::npos &&
                 seen[2].ends_with("000-000 Lead.s3p")))
        << seen[2];
    seen.erase(seen.begin() + 2);
    EXPECT_EQ(seen, (std::vector<std::string>{"Bank 1 of 1 | Reading the bank", "Bank 1 of 1 | Writing wave 1 of 1: TONE", "Bank 1 of 1 | Done"}));
    EXPECT_TRUE(buttonSaidDone) << "the SoundFont button shows \"Done\" when every bank is converted";
    EXPECT_EQ(button(kSoundFont)->GetLabelText(), "SoundFont");
    ASSERT_NE(progressWindow(), nullptr);
    EXPECT_FALSE(progressWindow()->IsShown());
    EXPECT_TRUE(choosers.folderRequests.empty());
    EXPECT_FALSE(window->busy());
}

// Banks dropped with a kit's folder: the kit is built and each bank converted, whatever the letter
// case of ".sf2" or ".sf3", with one message for the banks.
TEST_F(SoundFontWindowTest, DroppedBanksAreConvertedBesideTheOtherJobs) {
    fs::create_directories(dir / "Drums");
    writeText(dir / "Drums" / "kick.wav", "");
    writeBytes(dir / "Bank.sf2", leadBank(kOneTone));
    writeBytes(dir / "LOUD.SF2", leadBank(kOneTone));
    writeBytes(dir / "Small.Sf3", leadBank(kOneTone));
    make();
    std::vector<std::string> messages;
    wxTEST_DIALOG(dropFiles(*window, {at("Bank.sf2"), at("Drums"), at("LOUD.SF2"), at("Small.Sf3")}), ExpectReport(messages));
    EXPECT_EQ(fs::file_size(dir / "Drums" / "Drums.s3p"), leadProgramSize(1));
    for (const char* folder : {"Bank", "LOUD", "Small"}) {
        EXPECT_EQ(listFolder(dir / folder), (std::vector<std::string>{".tembrola-written", kProgram, "REPORT.txt", "TONE.wav"})) << folder;
        expectLeadProgram(dir / folder / kProgram);
    }
    EXPECT_EQ(messages, std::vector<std::string>{"Done: 3 banks converted.\n\n" + at("Bank.sf2") + ": converted into " + at("Bank") + "\n" +
                                                 at("LOUD.SF2") + ": converted into " + at("LOUD") + "\n" + at("Small.Sf3") +
                                                 ": converted into " + at("Small")});
    EXPECT_TRUE(choosers.fileFilters.empty());
}

// A file where a bank's folder goes: the user is asked for another folder, opened at home, and the
// bank's folder is made there; the bank beside it that can be written stays beside. A cancelled
// chooser writes nothing and says nothing.
TEST_F(SoundFontWindowTest, ABankWhoseFolderCannotBeMadeBesideItGoesWhereTheUserChooses) {
    fs::create_directories(dir / "Shared");
    writeBytes(dir / "Shared" / "Bank.sf2", leadBank(kOneTone));
    writeText(dir / "Shared" / "Bank", "a file where the folder goes");
    writeBytes(dir / "Mine.sf2", leadBank(kOneTone));
    fs::create_directories(dir / "Chosen");
    const std::vector<std::string> banks{at(fs::path("Shared") / "Bank.sf2"), at("Mine.sf2")};
    for (const bool chooses : {false, true}) {
        SCOPED_TRACE(chooses ? "chosen" : "cancelled");
        make();
        choosers.folderRequests.clear();
        choosers.filesAnswer = [&](const std::string&) { return banks; };
        choosers.folderAnswer = [&]() -> std::optional<std::string> {
            if (!chooses) return std::nullopt;
            return at("Chosen");
        };
        std::vector<std::string> messages;
        if (chooses) {
            wxTEST_DIALOG(pressButton(button(kSoundFont)), ExpectReport(messages));
        } else {
            pressButton(button(kSoundFont));  // a message would fail the test
        }
        settle();
        ASSERT_EQ(choosers.folderRequests.size(), 1U);
        EXPECT_EQ(choosers.folderRequests[0].title, "Cannot convert " + banks[0] + " into " + at(fs::path("Shared") / "Bank") + " (" +
                                                        std::make_error_code(std::errc::file_exists).message() +
                                                        ").\nChoose another folder to make its folder in");
        EXPECT_EQ(choosers.folderRequests[0].initialFolder, wxGetHomeDir().utf8_string());
        EXPECT_EQ(fs::exists(dir / "Mine"), chooses);
        if (!chooses) {
            EXPECT_TRUE(listFolder(dir / "Chosen").empty());
            continue;
        }
        expectLeadProgram(dir / "Chosen" / "Bank" / kProgram);
        expectLeadProgram(dir / "Mine" / kProgram);
        EXPECT_EQ(messages, std::vector<std::string>{"Done: 2 banks converted.\n\n" + banks[0] + ": converted into " +
                                                     at(fs::path("Chosen") / "Bank") + "\n" + banks[1] + ": converted into " + at("Mine")});
    }
}

// A progress line too long for its width keeps its count whole and shortens the name: a sample
// name at its end, a path in its middle, where its file name stays.
TEST_F(SoundFontWindowTest, ProgressLinesKeepTheirCount) {
    make();
    const wxString ellipsis = wxString::FromUTF8("\u2026");
    const wxString count = "Writing wave 341 of 793: ";
    const wxString path = "/home/me/sf2/TimGM6mb/000-073 Flute TB.s3p";
    const auto width = [&](const wxString& text) { return window->GetTextExtent(text).x; };
    const struct {
        const char* name;
        wxString kept, item;
        int width;
        LabelCut cut;
        wxString shown;
    } cases[] = {
        {"room for all", count, "BOTTLE BLO 3", width(count + "BOTTLE BLO 3"), LabelCut::atEnd, count + "BOTTLE BLO 3"},
        {"a name cut at its end", count, "BOTTLE BLO 3", width(count + "BOTTL" + ellipsis), LabelCut::atEnd, count + "BOTTL" + ellipsis},
        {"a path cut in its middle", "Writing ", path, width("Writing /home/me/" + ellipsis + "Flute TB.s3p"), LabelCut::inMiddle, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const wxString shown = fittedLabel(*window, c.kept, c.item, c.width, c.cut);
        EXPECT_LE(width(shown), c.width);
        if (!c.shown.empty()) {
            EXPECT_EQ(shown, c.shown);
        } else {
            EXPECT_TRUE(shown.StartsWith("Writing /home/") && shown.Contains(ellipsis) && shown.EndsWith("TB.s3p")) << shown;
        }
    }
}

#ifndef __WXMSW__
// Quit clicked while the button shows "Done" is not lost behind the report that follows: with the
// main window run modally, as the program runs it, the run ends once the report is closed.
TEST_F(SoundFontWindowTest, QuitDuringTheDonePauseEndsTheRunAfterTheReport) {
    writeBytes(dir / "Bank.sf2", leadBank(kOneTone));
    make();
    choosers.filesAnswer = [&](const std::string&) { return std::vector<std::string>{at("Bank.sf2")}; };
    bool clicked = false;
    wxTimer user;
    user.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (clicked || button(kSoundFont)->GetLabelText() != "Done") return;
        clicked = true;
        queueClick(centreOf(button(kQuit)));
    });
    user.Start(1);
    bool reported = false;
    WhenModal report([] { return modalWindow<ReportWindow>(); },
                     [&](wxDialog& dialog) {
                         reported = true;
                         clickOn(dialog.FindWindow(wxID_OK));
                     });
    showModalWith(*window, [&] {
        pressButton(button(kSoundFont));
        settle();
    });
    user.Stop();
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(reported);
    EXPECT_FALSE(window->IsModal()) << "Quit ended the run";
    expectLeadProgram(dir / "Bank" / kProgram);
}

// Quit, or the progress window's close box, pressed while the waves are written stops the
// conversion before its next file is started: the waves started are completed and stay whole, the
// others and the program are never started, nor is the bank after it, and the message says so.
// Quit then ends the run.
TEST_F(SoundFontWindowTest, QuitOrTheProgressCloseBoxStopsBetweenWaves) {
    constexpr std::uint8_t kLowestKey = 30, kTones = 90;  // more waves than are started at once
    std::vector<LeadZone> tones;
    for (std::uint8_t key = kLowestKey; key < kLowestKey + kTones; ++key) tones.push_back({"W" + std::to_string(key), key, key});
    writeBytes(dir / "Bank.sf2", leadBank(tones));
    writeBytes(dir / "Later.sf2", leadBank(kOneTone));
    for (const StopWay& way : kStopWays) {
        SCOPED_TRACE(way.name);
        const bool quit = way.quit;
        fs::remove_all(dir / "Bank");
        make();
        choosers.filesAnswer = [&](const std::string&) { return std::vector<std::string>{at("Bank.sf2"), at("Later.sf2")}; };
        bool acted = false;
        wxTimer user;
        user.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (acted || !fs::exists(dir / "Bank") || listFolder(dir / "Bank").size() < 2) return;  // the folder's record and a wave
            acted = true;
            if (quit) {
                queueClick(centreOf(button(kQuit)));
            } else {
                pressCloseBox(*progressWindow());
            }
        });
        user.Start(1);
        std::string message;
        runStopWay(way, *window, [&] { message = pressSoundFont(); });
        user.Stop();
        settle();
        EXPECT_TRUE(acted);
        std::vector<std::string> written = listFolder(dir / "Bank");
        ASSERT_FALSE(written.empty());
        EXPECT_EQ(written.front(), ".tembrola-written") << "the folder's record lists the waves written";
        written.erase(written.begin());
        ASSERT_FALSE(written.empty());
        EXPECT_LT(written.size(), kTones);
        for (const std::string& name : written) {
            EXPECT_TRUE(name.starts_with("W") && name.ends_with(".wav")) << name;
            EXPECT_EQ(fs::file_size(dir / "Bank" / name), leadWaveSize()) << name;
        }
        EXPECT_FALSE(fs::exists(dir / "Later"));
        EXPECT_EQ(message, "The conversion was stopped: nothing more was started, and the files written so far stay.\n\n" + at("Bank.sf2") +
                               ": stopped; the files written so far are in " + at("Bank") + "\n" + at("Later.sf2") + ": not converted");
        EXPECT_FALSE(progressWindow()->IsShown());
        if (!way.modal) {
            EXPECT_EQ(window->IsShown(), !quit);
        }
        window.reset();
    }
}
#endif

}  // namespace
}  // namespace tembrola
