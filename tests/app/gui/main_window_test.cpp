// The main window on real widgets: its buttons reach their jobs, a click queued while a job drains
// runs inside it, drops run the jobs, the About box opens, and the settings are saved however the
// window is closed.

#include "app/main_window.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>

#ifdef __WXMSW__
#include <wx/msw/wrapwin.h>
#endif

#include "app/about_box.h"
#include "app/message_box.h"
#include "app/model_dialog.h"
#include "automakit/kit_words.h"
#include "files/messages.h"
#include "files/path_text.h"
#include "tests/app/gui/fake_choosers.h"
#include "tests/app/gui/gui_test_support.h"
#include "tests/app/gui/settings_bytes.h"
#include "tests/support/sound_tools.h"
#include "tests/support/temp_dir.h"
#include "tests/wave/wave_builder.h"
#include "topmodel/model_settings.h"
#include "topmodel/model_words.h"

namespace tembrola {
namespace {

namespace fs = std::filesystem;
using namespace tembrola::testing;
using Bytes = std::vector<std::uint8_t>;

constexpr int kQuit = 1, kAwave = 1000, kTopModel = 1004, kAutomaKit = 1005, kSoundFont = 1006;
constexpr int kModelOk = 1, kPad = 1016;

// Program files: 408 bytes and 397 more per keygroup.
constexpr std::uintmax_t programSize(int keygroups) { return 408 + 397 * static_cast<std::uintmax_t>(keygroups); }

// A mono 16-bit wave of four zero frames: a 16-byte "fmt " chunk and "data".
Bytes smallWave() { return buildWave({formatChunk(), dataChunk(Bytes(8, 0))}); }

// The Top Model chooser's filters: its .wav files first, then every sound the batch takes.
constexpr char kModelFilters[] = "Wav Files (*.wav)|*.wav|Sound Files (*.wav;*.flac;*.aif;*.aiff;*.ogg)|*.wav;*.flac;*.aif;*.aiff;*.ogg";

constexpr char kListing[] =
    "instrument 'Tone'\n"
    "Layer: 0\n"
    "keyrange root waveform\n"
    "C3..C4 C3 'tone'\n"
    "Total\n"
    "Total size: 1 bytes\n";

// Accepts the model dialog with Pad ticked where wx's dialog hook answers every modal dialog (the
// dialog's own fields are tested on its widgets in model_dialog_test.cpp).
class AcceptPad : public wxExpectModalBase<ModelDialog, AcceptPad> {
protected:
    int OnInvoked(ModelDialog* dialog) const override {
        dialog->settings.model = static_cast<std::int32_t>(ModelKind::pad);
        return wxID_OK;
    }
};

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "Drums");
        writeText(dir / "Drums" / "kick.wav", "");
        writeText(dir / "Drums" / "snare.wav", "");
        writeText(dir / "kick.wav", "");
    }
    void TearDown() override { window.reset(); }

    void make() {
        window = std::make_unique<MainWindow>(settingsFile(), choosers);
        ASSERT_TRUE(window->create());
    }
    void showWindow() {
        window->Show();
        settle();
        pointInto(*window);
    }
    wxButton* button(int id) { return dynamic_cast<wxButton*>(window->FindWindow(id)); }
    std::string at(const fs::path& name) const { return fromFsPath(dir / name); }
    fs::path settingsFile() const { return dir / "Tembrola.ini"; }
    Bytes savedSettings() {
        window.reset();
        return readBytes(settingsFile());
    }
    void drop(const std::vector<std::string>& paths) { dropFiles(*window, paths); }
    wxWindow* progressWindow() {
        for (wxWindow* top : wxTopLevelWindows) {
            if (top->GetLabel() == "Awave conversion") return top;
        }
        return nullptr;
    }
    // The progress window's line that says what the conversion does.
    std::string progressStep() {
        wxWindow* progress = progressWindow();
        if (progress == nullptr) return {};
        std::vector<std::string> lines;
        for (wxWindow* child : progress->GetChildren()) {
            if (auto* line = dynamic_cast<wxStaticText*>(child)) lines.push_back(line->GetLabel().utf8_string());
        }
        return lines.size() == 2 ? lines[1] : std::string();
    }
    // Answers the model dialog, once it runs, with Pad and OK.
    std::unique_ptr<WhenModal> answerModelDialogWithPad() {
        return std::make_unique<WhenModal>(
            [this]() -> wxDialog* { return window->modelDialog().IsModal() ? &window->modelDialog() : nullptr; },
            [](wxDialog& dialog) {
                clickOn(dialog.FindWindow(kPad));
                clickOn(dialog.FindWindow(kModelOk));
            });
    }

    TempDir dir;
    FakeChoosers choosers;
    std::unique_ptr<MainWindow> window;
};

// Each with a letter of its own that Alt presses it with.
TEST_F(MainWindowTest, FiveButtonsFromTopToBottom) {
    make();
    EXPECT_EQ(window->GetTitle(), "Tembrola");
    const std::pair<int, const char*> expected[] = {
        {kAutomaKit, "&AutomaKit"}, {kTopModel, "&Top Model"}, {kAwave, "A&wave"}, {kSoundFont, "&SoundFont"}, {kQuit, "&Quit"}};
    int lastTop = -1;
    for (const auto& [id, caption] : expected) {
        SCOPED_TRACE(caption);
        wxButton* control = button(id);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->GetLabel(), caption);
        EXPECT_GT(control->GetPosition().y, lastTop);
        lastTop = control->GetPosition().y;
        EXPECT_LE(control->GetRect().GetBottom(), window->GetClientSize().y);
    }
}

// The zip's README.txt lists the window's buttons, each by its label, from top to bottom, in its
// section on the desktop program.
TEST_F(MainWindowTest, TheZipReadmeListsTheButtons) {
    make();
    const std::vector<std::uint8_t> bytes = readBytes(toFsPath(TEMBROLA_ZIP_README));
    const std::string text(bytes.begin(), bytes.end());
    const std::size_t start = text.find("The desktop program, tembrola.exe");
    ASSERT_NE(start, std::string::npos);
    const std::size_t end = text.find("The batch tool, tembrola-cli.exe", start);
    std::vector<std::string> items;
    for (std::size_t at = text.find("\r\n- ", start); at < end; at = text.find("\r\n- ", at + 1)) {
        items.push_back(text.substr(at + 4, text.find("\r\n", at + 2) - at - 4));
    }
    std::vector<wxButton*> buttons;  // in the order they were made, which is the window's from the top
    for (wxWindow* child : window->GetChildren()) {
        if (auto* control = dynamic_cast<wxButton*>(child)) buttons.push_back(control);
    }
    ASSERT_EQ(items.size(), buttons.size());
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const std::string label = buttons[i]->GetLabelText().utf8_string();
        EXPECT_TRUE(items[i].starts_with(label + " ") || items[i].starts_with(label + ",")) << label << ": " << items[i];
    }
}

// The Tab key walks the buttons as the screen shows them, and comes round again.
TEST_F(MainWindowTest, TabGoesFromTopToBottom) {
    make();
    showWindow();
    button(kAutomaKit)->SetFocus();
    settle();
    ASSERT_EQ(wxWindow::FindFocus(), button(kAutomaKit));
    for (int id : {kTopModel, kAwave, kSoundFont, kQuit, kAutomaKit}) {
        pressKey(WXK_TAB);
        EXPECT_EQ(wxWindow::FindFocus(), button(id)) << id;
    }
}

TEST_F(MainWindowTest, AutomaKitAsksAtTheStoredFolderAndBuildsTheKit) {
    writeBytes(settingsFile(), settingsBytes("/stored/place", "kept"));
    make();
    showWindow();
    EXPECT_EQ(window->kitFolder, "/stored/place");
    choosers.folderAnswer = [&] { return at("Drums"); };

    wxStopWatch watch;
    clickOn(button(kAutomaKit));
    EXPECT_GE(watch.Time(), 500) << "\"Done\" stays for 500 ms";
    ASSERT_EQ(choosers.folderRequests.size(), 1U);
    EXPECT_EQ(choosers.folderRequests[0].title, "Indicate the Wav Folder\nOnly 61 wav will be treated...");
    EXPECT_EQ(choosers.folderRequests[0].initialFolder, "/stored/place");
    EXPECT_EQ(fs::file_size(dir / "Drums" / "Drums.s3p"), programSize(2));
    EXPECT_EQ(button(kAutomaKit)->GetLabelText(), "AutomaKit");
    EXPECT_EQ(savedSettings(), settingsBytes(at("Drums"), "kept"));
}

TEST_F(MainWindowTest, ACancelledFolderChangesNothing) {
    writeBytes(settingsFile(), settingsBytes("/stored/place", ""));
    make();
    showWindow();
    clickOn(button(kAutomaKit));
    EXPECT_EQ(choosers.folderRequests.size(), 1U);
    EXPECT_EQ(window->kitFolder, "/stored/place");
    EXPECT_EQ(listFolder(dir / "Drums"), (std::vector<std::string>{"kick.wav", "snare.wav"}));
}

TEST_F(MainWindowTest, TopModelRunsTheDialogThenTheChooser) {
    make();
    showWindow();
    choosers.filesAnswer = [&](const std::string&) { return std::vector<std::string>{at("kick.wav")}; };
    const auto answer = answerModelDialogWithPad();
    clickOn(button(kTopModel));
    EXPECT_TRUE(answer->ran());
    EXPECT_EQ(choosers.fileFilters, std::vector<std::string>{kModelFilters});
    EXPECT_EQ(fs::file_size(dir / "kick_P.s3p"), programSize(1));
    EXPECT_EQ(button(kTopModel)->GetLabelText(), "Top Model");
}

// A FLAC sound chosen through the chooser's filter of every sound asks whether to decode it, as a
// dropped one does; No writes the wave's program and says the FLAC sound was left out.
TEST_F(MainWindowTest, TopModelAsksWhetherToDecodeAChosenFlacSound) {
    writeText(dir / "Bass.flac", "");  // named in the question; No never reads it
    make();
    showWindow();
    choosers.filesAnswer = [&](const std::string&) { return std::vector<std::string>{at("Bass.flac"), at("kick.wav")}; };
    std::vector<std::string> questions, messages;
    wxTEST_DIALOG(pressButton(button(kTopModel)), AcceptPad(), AnswerQuestion(questions, wxID_NO), ExpectMessage(messages));
    // The real folder the wave would go to, the sounds' folder's name with -converted.
    const std::string converted = at(dir.path().filename().string() + "-converted");
    EXPECT_EQ(questions, std::vector<std::string>{"Some of these sounds are not 16-bit PCM WAV files:\n  " + at("Bass.flac") +
                                                  "\nDecode them into 16-bit waves in " + converted +
                                                  " and write their programs there?\nNo takes the .wav files as they are and skips the other sounds."});
    EXPECT_EQ(messages, std::vector<std::string>{soundLeftOut(at("Bass.flac"), "")});
    EXPECT_EQ(fs::file_size(dir / "kick_P.s3p"), programSize(1));
}

// The conversion shows its progress in a window beside the main window; a click queued during the
// conversion meets a busy window and starts nothing.
TEST_F(MainWindowTest, AwaveConvertsTheChosenListingsWithTheirProgressShown) {
#ifdef __WXMSW__
    GTEST_SKIP() << "under Wine the click queued here never reaches the main window once the progress window shows";
#endif
    writeBytes(dir / "tone.wav", smallWave());
    writeText(dir / "song.txt", kListing);
    make();
    showWindow();
    const wxPoint automaKit = centreOf(button(kAutomaKit));
    choosers.filesAnswer = [&](const std::string&) {
        queueClick(automaKit);  // this runs inside the Awave handler
        return std::vector<std::string>{at("song.txt")};
    };
    // What the progress window says, as the conversion's drains let a timer read it.
    std::vector<std::string> steps;
    wxTimer reader;
    reader.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        const std::string step = progressStep();
        if (!step.empty() && (steps.empty() || steps.back() != step)) steps.push_back(step);
    });
    reader.Start(1);
    clickOn(button(kAwave));
    reader.Stop();
    EXPECT_EQ(choosers.fileFilters, std::vector<std::string>{"Awave Txt Files (*.txt)|*.txt"});
    EXPECT_EQ(fs::file_size(dir / "song" / "song.s3p"), programSize(1));
    EXPECT_TRUE(fs::exists(dir / "song" / "TONE0000.wav"));
    EXPECT_TRUE(choosers.folderRequests.empty());
    // The program's step is shown too briefly for the timer to catch it every time.
    std::erase_if(steps, [](const std::string& step) { return step.starts_with("Writing "); });
    EXPECT_EQ(steps, (std::vector<std::string>{"Reading the listing", "Copying wave 1 of 1: tone", "Done"}));
    ASSERT_NE(progressWindow(), nullptr);
    EXPECT_FALSE(progressWindow()->IsShown());
}

#ifndef __WXMSW__
// Quit, or the progress window's close box, pressed during a conversion stops it at its next drain:
// the wave copied stays, nothing more is written, a message says what was converted and what was
// not. Quit then ends the run; the close box leaves the main window open, also when the main
// window runs modally, as the program runs it (its grab must not hold the close box back).
TEST_F(MainWindowTest, QuitOrTheProgressCloseBoxStopsTheConversion) {
    writeBytes(dir / "tone.wav", smallWave());
    // Enough waves that the stop, which reaches the conversion through the display server, comes
    // before the last of them however slowly the machine runs.
    constexpr int kWaves = 40;
    std::string manyWaves = "instrument 'Tone'\nLayer: 0\nkeyrange root waveform\n";
    for (int i = 0; i < kWaves; ++i) manyWaves += "C3..C3 C3 'tone'\n";
    manyWaves += "Total\nTotal size: 3 bytes\n";
    writeText(dir / "song.txt", manyWaves);
    writeText(dir / "two.txt", kListing);
    for (const StopWay& way : kStopWays) {
        SCOPED_TRACE(way.name);
        const bool quit = way.quit;
        fs::remove_all(dir / "song");
        make();
        showWindow();
        choosers.filesAnswer = [&](const std::string&) { return std::vector<std::string>{at("song.txt"), at("two.txt")}; };
        // At the drain after the first copy, the user acts; the conversion sees it at a drain after that.
        bool acted = false;
        wxTimer user;
        user.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (acted || !fs::exists(dir / "song" / "TONE0000.wav")) return;
            acted = true;
            if (quit) {
                queueClick(centreOf(button(kQuit)));
            } else {
                pressCloseBox(*progressWindow());
            }
        });
        user.Start(1);
        std::vector<std::string> messages;
        runStopWay(way, *window, [&] { wxTEST_DIALOG(pressButton(button(kAwave)), ExpectReport(messages)); });
        user.Stop();
        settle();
        EXPECT_TRUE(acted);
        EXPECT_TRUE(fs::exists(dir / "song" / "TONE0000.wav"));
        EXPECT_FALSE(fs::exists(dir / "song" / ("TONE00" + std::to_string(kWaves - 1) + ".wav")));
        EXPECT_FALSE(fs::exists(dir / "song" / "song.s3p"));
        EXPECT_FALSE(fs::exists(dir / "two"));
        ASSERT_EQ(messages.size(), 1U);
        EXPECT_EQ(messages[0], "The conversion was stopped: nothing more was started, and the files written so far stay.\n\nNot converted:\n  " +
                                   at("song.txt") + "\n  " + at("two.txt"));
        EXPECT_FALSE(progressWindow()->IsShown());
        if (!way.modal) {
            EXPECT_EQ(window->IsShown(), !quit);
        }
        window.reset();
    }
}
#endif

// The job's drain lets the click that waits in the queue through, and the busy window refuses it:
// no Awave command inside the AutomaKit job, whose kit is written as asked.
TEST_F(MainWindowTest, AClickQueuedDuringAJobIsRefused) {
    make();
    showWindow();
    const wxPoint awave = centreOf(button(kAwave));
    choosers.folderAnswer = [&] {
        queueClick(awave);
        return at("Drums");
    };
    clickOn(button(kAutomaKit));
    settle();
    EXPECT_TRUE(choosers.fileFilters.empty());
    EXPECT_EQ(fs::file_size(dir / "Drums" / "Drums.s3p"), programSize(2));
    EXPECT_FALSE(window->busy());
}

// While a modal window is open, the drop target tells the drag source that it takes nothing and a
// drop builds nothing behind it; the buttons start nothing. Once it has closed, drops work again.
TEST_F(MainWindowTest, DropsAndButtonsAreRefusedWhileAModalWindowIsOpen) {
    writeBytes(dir / "tone.wav", smallWave());
    make();
    showWindow();
    auto* target = dynamic_cast<wxFileDropTarget*>(window->GetDropTarget());
    ASSERT_NE(target, nullptr);
    wxArrayString folder, sound;
    folder.push_back(wxString::FromUTF8(at("Drums")));
    sound.push_back(wxString::FromUTF8(at("tone.wav")));
    struct Refused {
        wxDragResult over;
        bool dropped;
    };
    std::vector<Refused> refusals;
    const auto tryDrops = [&](const wxArrayString& names) {
        refusals.push_back({target->OnDragOver(0, 0, wxDragCopy), target->OnDropFiles(0, 0, names)});
        pressButton(button(kAutomaKit));
        pressButton(button(kAwave));
        pressButton(button(kSoundFont));
        settle();
    };
    {
        WhenModal about([] { return modalWindow<AboutBox>(); }, [&](wxDialog& box) {
            tryDrops(folder);
            box.EndModal(1);
        });
#ifdef __WXMSW__
        ::SendMessageW(static_cast<HWND>(window->GetHWND()), WM_SYSCOMMAND, kAboutCommand, 0);  // the window menu's item
#else
        pressKey(WXK_F1);
#endif
        EXPECT_TRUE(about.ran());
    }
    {
        // Top Model's dialog is open: a second run of it would be a second modal run of one dialog.
        WhenModal models([this]() -> wxDialog* { return window->modelDialog().IsModal() ? &window->modelDialog() : nullptr; },
                         [&](wxDialog& dialog) {
                             tryDrops(sound);
                             dialog.EndModal(wxID_CANCEL);
                         });
        pressButton(button(kTopModel));
        EXPECT_TRUE(models.ran());
    }
    settle();
    ASSERT_EQ(refusals.size(), 2U);
    for (const Refused& refusal : refusals) {
        EXPECT_EQ(refusal.over, wxDragNone);
        EXPECT_FALSE(refusal.dropped);
    }
    EXPECT_FALSE(fs::exists(dir / "Drums" / "Drums.s3p"));
    EXPECT_FALSE(fs::exists(dir / "tone.s3p"));
    EXPECT_TRUE(choosers.folderRequests.empty());
    EXPECT_TRUE(choosers.fileFilters.empty());

    EXPECT_EQ(target->OnDragOver(0, 0, wxDragCopy), wxDragCopy);
    drop({at("Drums")});
    EXPECT_EQ(fs::file_size(dir / "Drums" / "Drums.s3p"), programSize(2));
}

TEST_F(MainWindowTest, SettingsAreSavedOnQuitEscapeAndClose) {
    const struct {
        const char* how;
        std::function<void(MainWindow&)> close;
    } ways[] = {
        {"Quit", [](MainWindow& w) { clickOn(w.FindWindow(kQuit)); }},
        {"Escape", [](MainWindow&) { pressKey(WXK_ESCAPE); }},
        {"close box", [](MainWindow& w) { w.Close(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        fs::remove(settingsFile());
        make();
        showModalWith(*window, [&] {
            window->kitFolder = "/x/Kit";
            way.close(*window);
        });
        EXPECT_FALSE(window->IsModal());
        EXPECT_EQ(savedSettings(), settingsBytes("/x/Kit", ""));
    }
}

// A kit folder holding a FLAC sound asks whether to decode it. No makes the kit of the .wav files
// and says in one message box which sounds it left out; Yes (the folder dropped this time) makes the
// kit in the converted folder, of the decoded wave and copies of the 16-bit ones.
TEST_F(MainWindowTest, AKitWithAFlacSoundAsksWhetherToDecodeIt) {
    if (const std::string missing = missingTool({"flac"}); !missing.empty()) GTEST_SKIP() << missing;
    const std::vector<std::int32_t> ride = rampSamples(24, 300, 1);
    ASSERT_TRUE(makeSound(dir / "Drums" / "ride.flac", 24, 1, ride));
    for (const char* wave : {"kick.wav", "snare.wav"}) writeBytes(dir / "Drums" / wave, smallWave());
    const fs::path converted = dir / "Drums" / "Drums-converted";
    const std::vector<std::string> question = {decodeKitSoundsQuestion(at("Drums"), {"ride.flac"}, fromFsPath(converted))};
    make();
    showWindow();
    choosers.folderAnswer = [&] { return at("Drums"); };

    std::vector<std::string> questions, messages;
    wxTEST_DIALOG(pressButton(button(kAutomaKit)), AnswerQuestion(questions, wxID_NO), ExpectMessage(messages));
    EXPECT_EQ(questions, question);
    EXPECT_EQ(messages, std::vector<std::string>{soundsLeftOutOfKit(at("Drums"), {"ride.flac"}, "")});
    EXPECT_EQ(fs::file_size(dir / "Drums" / "Drums.s3p"), programSize(2));
    EXPECT_FALSE(fs::exists(converted));

    fs::remove(dir / "Drums" / "Drums.s3p");
    questions.clear();
    wxTEST_DIALOG(drop({at("Drums")}), AnswerQuestion(questions, wxID_YES));
    EXPECT_EQ(questions, question);
    EXPECT_FALSE(fs::exists(dir / "Drums" / "Drums.s3p"));
    EXPECT_EQ(fs::file_size(converted / "Drums.s3p"), programSize(3));
    for (const char* copy : {"KICK.wav", "SNARE.wav"}) EXPECT_EQ(readBytes(converted / copy), smallWave()) << copy;
    const std::optional<WaveData> decoded = readWaveData(converted / "RIDE.wav");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->bits, 16);
    EXPECT_EQ(decoded->samples, toolDecoding(dir / "Drums" / "ride.flac"));
}

// Dropped sounds of a model batch: a FLAC sound among them asks the same. No skips it with a note and
// writes the wave's program; Yes decodes it into the converted folder and writes its program there.
TEST_F(MainWindowTest, AModelBatchWithAFlacSoundAsksWhetherToDecodeIt) {
    if (const std::string missing = missingTool({"flac"}); !missing.empty()) GTEST_SKIP() << missing;
    const std::vector<std::int32_t> bass = rampSamples(16, 300, 2);
    ASSERT_TRUE(makeSound(dir / "Bass.flac", 16, 2, bass));
    writeBytes(dir / "kick.wav", smallWave());
    const fs::path converted = dir / (dir.path().filename().string() + "-converted");
    const std::vector<std::string> question = {decodeModelSoundsQuestion({at("Bass.flac")}, {fromFsPath(converted)})};
    make();
    showWindow();

    for (const int answer : {wxID_NO, wxID_YES}) {
        SCOPED_TRACE(answer == wxID_YES ? "yes" : "no");
        fs::remove(dir / "kick_P.s3p");
        std::vector<std::string> questions, messages;
        if (answer == wxID_NO) {
            wxTEST_DIALOG(drop({at("Bass.flac"), at("kick.wav")}), AcceptPad(), AnswerQuestion(questions, answer), ExpectMessage(messages));
        } else {
            wxTEST_DIALOG(drop({at("Bass.flac"), at("kick.wav")}), AcceptPad(), AnswerQuestion(questions, answer));
        }
        EXPECT_EQ(questions, question);
        EXPECT_EQ(fs::file_size(dir / "kick_P.s3p"), programSize(1));
        if (answer == wxID_NO) {
            EXPECT_EQ(messages, std::vector<std::string>{soundLeftOut(at("Bass.flac"), "")});
            EXPECT_FALSE(fs::exists(converted));
        } else {
            EXPECT_EQ(fs::file_size(converted / "BASS_P.s3p"), programSize(1));
            const std::optional<WaveData> decoded = readWaveData(converted / "BASS.wav");
            ASSERT_TRUE(decoded);
            EXPECT_EQ(decoded->channels, 2);
            EXPECT_EQ(decoded->samples, toolDecoding(dir / "Bass.flac"));
        }
    }
}

// A dropped folder holding drumkit.xml asks how it is read. No builds the kit of its waves as
// AutomaKit does; Yes converts the Hydrogen kit, in the progress window, into the folder named after
// the kit beside it: its two instruments as two keygroups, and their sounds' samples in its waves,
// with one message at the end, as every instrument conversion of the desktop ends.
TEST_F(MainWindowTest, ADroppedHydrogenKitAsksHowToReadIt) {
    const fs::path kit = dir / "RockKit";
    fs::create_directories(kit);
    const std::vector<std::vector<std::int32_t>> samples = {{1000, -1000, 2000, 300}, {-5, 7000, -7000, 12}};
    writeBytes(kit / "kick.wav", pcmWave(16, 1, 22050, samples[0]));
    writeBytes(kit / "snare.wav", pcmWave(16, 1, 22050, samples[1]));
    const auto instrument = [](int id, const char* name, const char* sound) {
        return "<instrument><id>" + std::to_string(id) + "</id><name>" + name + "</name><layer><filename>" + sound +
               "</filename><min>0</min><max>1</max><pitch>0</pitch></layer></instrument>\n";
    };
    writeText(kit / "drumkit.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<drumkit_info><name>Rock</name><instrumentList>\n" +
                                       instrument(0, "Kick", "kick.wav") + instrument(1, "Snare", "snare.wav") +
                                       "</instrumentList></drumkit_info>\n");
    const std::vector<std::string> question = {hydrogenKitQuestion(at("RockKit"))};
    make();
    showWindow();

    std::vector<std::string> questions;
    wxTEST_DIALOG(drop({at("RockKit")}), AnswerQuestion(questions, wxID_NO));
    EXPECT_EQ(questions, question);
    EXPECT_EQ(fs::file_size(kit / "RockKit.s3p"), programSize(2));
    EXPECT_FALSE(fs::exists(dir / "Rock"));
    EXPECT_EQ(window->kitFolder, at("RockKit"));

    fs::remove(kit / "RockKit.s3p");
    window->kitFolder.clear();
    questions.clear();
    std::vector<std::string> messages;
    wxTEST_DIALOG(drop({at("RockKit")}), AnswerQuestion(questions, wxID_YES), ExpectReport(messages));
    EXPECT_EQ(questions, question);
    EXPECT_EQ(messages, std::vector<std::string>{"Done: 1 kit converted.\n\n" + at("RockKit") + ": converted into " + at("Rock")});
    EXPECT_FALSE(fs::exists(kit / "RockKit.s3p"));
    EXPECT_TRUE(window->kitFolder.empty()) << "the kit folder of AutomaKit stays";
    std::vector<fs::path> programs;
    std::vector<std::vector<std::int32_t>> waves;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir / "Rock")) {
        if (entry.path().extension() == ".s3p") programs.push_back(entry.path());
        if (const std::optional<WaveData> wave = entry.path().extension() == ".wav" ? readWaveData(entry.path()) : std::nullopt) {
            waves.push_back(wave->samples);
        }
    }
    ASSERT_EQ(programs.size(), 1U);
    EXPECT_EQ(fs::file_size(programs[0]), programSize(2));
    std::sort(waves.begin(), waves.end());
    std::vector<std::vector<std::int32_t>> expected = samples;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(waves, expected);
}

// Dropped SFZ instruments are converted in the progress window, each into the folder named after it
// beside it, and one message at the end says how many were converted, followed by what the
// converter said (here, of an instrument whose sound is missing).
TEST_F(MainWindowTest, DroppedSfzInstrumentsAreConvertedWithOneMessageAtTheEnd) {
    const std::vector<std::int32_t> samples = {1000, -1000, 2000, 300, -7, 12};
    writeBytes(dir / "tone.wav", pcmWave(16, 1, 22050, samples));
    writeText(dir / "Lead.sfz", "<region> sample=tone.wav lokey=60 hikey=60 pitch_keycenter=60\n");
    writeText(dir / "Broken.sfz", "<region> sample=missing.wav lokey=60 hikey=60 pitch_keycenter=60\n");
    make();
    showWindow();

    std::vector<std::string> messages;
    wxTEST_DIALOG(drop({at("Lead.sfz"), at("Broken.sfz")}), ExpectReport(messages));
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_TRUE(messages[0].starts_with("Done: 1 of 2 instruments converted.\n\n")) << messages[0];
    EXPECT_NE(messages[0].find(at("Broken.sfz")), std::string::npos) << messages[0];
    std::vector<fs::path> programs, waves;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir / "Lead")) {
        if (entry.path().filename() == ".tembrola-written") continue;  // the folder's record
        if (entry.path().filename() != "REPORT.txt") (entry.path().extension() == ".s3p" ? programs : waves).push_back(entry.path());
    }
    ASSERT_EQ(programs.size(), 1U);
    EXPECT_EQ(fs::file_size(programs[0]), programSize(1));
    ASSERT_EQ(waves.size(), 1U);
    const std::optional<WaveData> wave = readWaveData(waves[0]);
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->samples, samples);
    EXPECT_FALSE(fs::exists(dir / "Broken"));
    wxWindow* progress = nullptr;
    for (wxWindow* top : wxTopLevelWindows) progress = top->GetLabel() == "SFZ conversion" ? top : progress;
    ASSERT_NE(progress, nullptr) << "the progress window was shown with the conversion's caption";
    EXPECT_FALSE(progress->IsShown()) << "and hidden at the end";
}

TEST_F(MainWindowTest, AFileThatCannotBeWrittenIsReported) {
    fs::create_directories(dir / "Drums" / "Drums.s3p");  // a folder where the kit should go
    make();
    showWindow();
    choosers.folderAnswer = [&] { return at("Drums"); };
    std::vector<std::string> messages;
    wxTEST_DIALOG(pressButton(button(kAutomaKit)), ExpectMessage(messages));
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_NE(messages[0].find(fromFsPath(dir / "Drums" / "Drums.s3p")), std::string::npos) << messages[0];
    EXPECT_EQ(button(kAutomaKit)->GetLabelText(), "AutomaKit");
}

// "Kick.WAV" and "kick.wav" share the sample name KICK: Yes makes the kit from uniquely named
// copies, No makes it as it is and then warns.
TEST_F(MainWindowTest, SharedSampleNamesAskAndBothAnswersWork) {
#ifdef __WXMSW__
    GTEST_SKIP() << "Windows file names ignore letter case: Kick.WAV and kick.wav are one file there";
#endif
    writeText(dir / "Drums" / "Kick.WAV", "the other kick");
    for (const int answer : {wxID_YES, wxID_NO}) {
        SCOPED_TRACE(answer == wxID_YES ? "Yes" : "No");
        fs::remove_all(dir / "Drums" / "Drums-unique");
        fs::remove(dir / "Drums" / "Drums.s3p");
        make();
        showWindow();
        choosers.folderAnswer = [&] { return at("Drums"); };
        std::vector<std::string> questions, messages;
        if (answer == wxID_YES) {
            wxTEST_DIALOG(pressButton(button(kAutomaKit)), AnswerQuestion(questions, wxID_YES));
            EXPECT_EQ(listFolder(dir / "Drums" / "Drums-unique"),
                      (std::vector<std::string>{".tembrola-written", "Drums.s3p", "KICK 2.wav", "KICK.wav", "SNARE.wav"}));
            EXPECT_EQ(readBytes(dir / "Drums" / "Drums-unique" / "KICK.wav"), readBytes(dir / "Drums" / "Kick.WAV"));
            EXPECT_FALSE(fs::exists(dir / "Drums" / "Drums.s3p"));
        } else {
            wxTEST_DIALOG(pressButton(button(kAutomaKit)), AnswerQuestion(questions, wxID_NO), ExpectMessage(messages));
            EXPECT_EQ(fs::file_size(dir / "Drums" / "Drums.s3p"), programSize(3));
            EXPECT_FALSE(fs::exists(dir / "Drums" / "Drums-unique"));
            ASSERT_EQ(messages.size(), 1U);
            EXPECT_NE(messages[0].find("\"KICK\": Kick.WAV, kick.wav"), std::string::npos) << messages[0];
        }
        ASSERT_EQ(questions.size(), 1U);
        EXPECT_NE(questions[0].find("\"KICK\": Kick.WAV, kick.wav"), std::string::npos) << questions[0];
        EXPECT_EQ(button(kAutomaKit)->GetLabelText(), "AutomaKit");
        window.reset();
    }
}

#ifndef __WXMSW__
// Windows windows have a system menu for the About item (below); GTK ones take F1 and a context menu.
TEST_F(MainWindowTest, F1AndCommand16OpenTheAboutBox) {
    make();
    showWindow();
    std::vector<std::string> texts;
    const auto readAndClose = [&](wxDialog& about) {
        EXPECT_EQ(about.GetTitle(), "A propos de Tembrola");
        for (wxWindow* child : about.GetChildren()) {
            if (auto* line = dynamic_cast<wxStaticText*>(child)) texts.push_back(line->GetLabel().utf8_string());
        }
        clickOn(about.FindWindow(1));
    };
    {
        WhenModal answer([] { return modalWindow<AboutBox>(); }, readAndClose);
        pressKey(WXK_F1);
        EXPECT_TRUE(answer.ran());
    }
    {
        WhenModal answer([] { return modalWindow<AboutBox>(); }, [](wxDialog&) { pressKey(WXK_ESCAPE); });
        wxCommandEvent about(wxEVT_MENU, kAboutCommand);
        window->ProcessWindowEvent(about);
        EXPECT_TRUE(answer.ran());
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Tembrola version 1.0", "Mai 2000"}));
    EXPECT_STREQ(kAboutItemText, "&A propos de Tembrola...");
}
#endif

#ifdef __WXMSW__
// The boxes of a window at the screen's left edge stay on the screen; the question shows the
// question icon, the message none.
TEST_F(MainWindowTest, MessageBoxesStayOnTheScreenAndTheQuestionHasItsIcon) {
    make();
    window->Move(0, 200);
    showWindow();
    struct Seen {
        RECT rect{};
        bool icon = false;
    };
    const auto answerTheBox = [](Seen& seen, WPARAM answer) {
        auto timer = std::make_unique<wxTimer>();
        timer->Bind(wxEVT_TIMER, [&seen, answer, timer = timer.get()](wxTimerEvent&) {
            HWND box = nullptr;
            ::EnumThreadWindows(
                ::GetCurrentThreadId(),
                [](HWND candidate, LPARAM found) -> BOOL {
                    wchar_t kind[16] = {}, title[16] = {};
                    ::GetClassNameW(candidate, kind, 16);
                    ::GetWindowTextW(candidate, title, 16);
                    if (std::wstring(kind) != L"#32770" || std::wstring(title) != L"Tembrola" || !::IsWindowVisible(candidate)) return TRUE;
                    *reinterpret_cast<HWND*>(found) = candidate;
                    return FALSE;
                },
                reinterpret_cast<LPARAM>(&box));
            if (box == nullptr) return;
            timer->Stop();
            ::GetWindowRect(box, &seen.rect);
            ::EnumChildWindows(
                box,
                [](HWND child, LPARAM icon) -> BOOL {
                    const LONG style = ::GetWindowLongW(child, GWL_STYLE);
                    if ((style & SS_TYPEMASK) == SS_ICON && ::SendMessageW(child, STM_GETICON, 0, 0) != 0) *reinterpret_cast<bool*>(icon) = true;
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(&seen.icon));
            ::PostMessageW(box, WM_COMMAND, answer, 0);
        });
        timer->Start(50);
        return timer;
    };
    Seen question, message;
    {
        const auto answering = answerTheBox(question, IDYES);
        EXPECT_TRUE(askYesNoBox(window.get(), "Make the kit from copies?"));
    }
    {
        const auto answering = answerTheBox(message, IDOK);
        showMessageBox(window.get(), "No *.wav files in current directory!\n");
    }
    const RECT screen{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    for (const Seen* seen : {&question, &message}) {
        EXPECT_LT(seen->rect.left, seen->rect.right) << "the box was shown";
        EXPECT_GE(seen->rect.left, screen.left);
        EXPECT_GE(seen->rect.top, screen.top);
        EXPECT_LE(seen->rect.right, screen.right);
        EXPECT_LE(seen->rect.bottom, screen.bottom);
    }
    EXPECT_TRUE(question.icon);
    EXPECT_FALSE(message.icon);
}

// The window's system menu ends with the About item (string 101); system commands 16 to 31 open
// the About box, and the menu's own commands keep their meaning.
TEST_F(MainWindowTest, TheSystemMenuHoldsTheAboutItem) {
    make();
    showWindow();
    const auto hwnd = static_cast<HWND>(window->GetHWND());
    HMENU menu = ::GetSystemMenu(hwnd, FALSE);
    ASSERT_NE(menu, nullptr);
    const int count = ::GetMenuItemCount(menu);
    ASSERT_GE(count, 2);
    EXPECT_EQ(::GetMenuItemID(menu, count - 1), static_cast<UINT>(kAboutCommand));
    EXPECT_EQ(::GetMenuState(menu, count - 2, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
    wchar_t text[64] = {};
    ::GetMenuStringW(menu, kAboutCommand, text, 64, MF_BYCOMMAND);
    EXPECT_EQ(std::wstring(text), L"&A propos de Tembrola...");

    for (WPARAM command : {WPARAM{16}, WPARAM{23}, WPARAM{31}}) {
        SCOPED_TRACE(command);
        WhenModal about([] { return modalWindow<AboutBox>(); }, [](wxDialog& box) { clickOn(box.FindWindow(1)); });
        ::SendMessageW(hwnd, WM_SYSCOMMAND, command, 0);
        EXPECT_TRUE(about.ran());
    }
    WhenModal noAbout([] { return modalWindow<AboutBox>(); }, [](wxDialog& box) { dynamic_cast<AboutBox&>(box).EndModal(wxID_OK); });
    ::SendMessageW(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    settle();
    EXPECT_FALSE(noAbout.ran());
    EXPECT_TRUE(window->IsIconized());
}
#endif

#ifndef __WXMSW__
// GTK has no window menu: the About item sits in the main window's context menu.
TEST_F(MainWindowTest, TheContextMenuHoldsTheAboutItem) {
    make();
    showWindow();
    wxString itemText;
    // Once the menu is open, the keys pick its last item.
    wxTimer pickItem;
    pickItem.Bind(wxEVT_TIMER, [](wxTimerEvent&) {
        pressKey(WXK_DOWN);
        pressKey(WXK_RETURN);
    });
    window->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& event) {
        if (event.GetMenu() != nullptr) itemText = event.GetMenu()->GetLabel(kAboutCommand);
        pickItem.StartOnce(1);
        event.Skip();
    });
    WhenModal about([] { return modalWindow<AboutBox>(); }, [](wxDialog& box) { clickOn(box.FindWindow(1)); });
    wxUIActionSimulator input;
    const wxRect client = window->GetScreenRect();
    input.MouseMove(client.GetBottomRight() - wxSize(4, 4));
    settle();
    input.MouseClick(wxMOUSE_BTN_RIGHT);
    EXPECT_TRUE(waitFor([&about] { return about.ran(); })) << "the About box did not open";
    EXPECT_EQ(itemText, "&A propos de Tembrola...");
}
#endif

// The kit folder's title reads whole on the system's folder chooser: on Windows in the browser's
// own text above the folders, line break and all; on GTK as one line of the window's title.
TEST(FolderChooser, ShowsItsTitleReadably) {
#ifdef __WXMSW__
    std::wstring shown;
    wxTimer reader;
    reader.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        HWND browser = nullptr;
        ::EnumThreadWindows(
            ::GetCurrentThreadId(),
            [](HWND window, LPARAM found) -> BOOL {
                wchar_t kind[16] = {};
                ::GetClassNameW(window, kind, 16);
                if (std::wstring(kind) != L"#32770" || !::IsWindowVisible(window)) return TRUE;
                *reinterpret_cast<HWND*>(found) = window;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&browser));
        if (browser == nullptr) return;
        reader.Stop();
        ::EnumChildWindows(
            browser,
            [](HWND child, LPARAM texts) -> BOOL {
                wchar_t text[256] = {};
                ::GetWindowTextW(child, text, 256);
                reinterpret_cast<std::wstring*>(texts)->append(text).append(L"|");
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&shown));
        ::PostMessageW(browser, WM_COMMAND, IDCANCEL, 0);
    });
    reader.Start(50);
    SystemChoosers choosers;
    EXPECT_EQ(choosers.chooseFolder(nullptr, "Indicate the Wav Folder\nOnly 61 wav will be treated...", ""), std::nullopt);
    const std::size_t first = shown.find(L"Indicate the Wav Folder");  // then a line break, in the one text
    EXPECT_NE(first, std::wstring::npos) << fromFsPath(shown);
    EXPECT_EQ(shown.find(L"Only 61 wav will be treated...|"), shown.find_first_of(L"|", first) - 30) << fromFsPath(shown);
#else
    EXPECT_EQ(folderChooserTitle("Indicate the Wav Folder\nOnly 61 wav will be treated...").utf8_string(),
              "Indicate the Wav Folder - Only 61 wav will be treated...");
#endif
}

// The system's chooser lists a file whatever the letter case of its extension, as a kit's folder
// search and a drop take it, in each filter of the list, and opens on the first. GTK matches its
// patterns case-sensitively; Windows does not.
TEST(FileChooser, ListsTheExtensionInEveryLetterCase) {
#ifdef __WXMSW__
    // Windows matches patterns in any letter case itself: the filter reaches it as it stands.
    for (const char* filter : {"Wav Files (*.wav)|*.wav", "Awave Txt Files (*.txt)|*.txt", kModelFilters}) {
        EXPECT_EQ(makeFileChooser(nullptr, filter)->GetWildcard(), filter);
    }
#else
    struct ShownFilter {
        const char* name;
        std::vector<const char*> listed, hidden;
    };
    struct FilterCase {
        const char* filter;
        std::vector<ShownFilter> shown;  // in the chooser's order
    };
    const FilterCase kFilters[] = {
        {"Wav Files (*.wav)|*.wav", {{"Wav Files (*.wav)", {"kick.wav", "UPPER.WAV", "Mixed.WaV"}, {"kick.wave", "kick.txt", "wav"}}}},
        {"Awave Txt Files (*.txt)|*.txt", {{"Awave Txt Files (*.txt)", {"piano.txt", "PIANO.TXT"}, {"piano.wav", "piano.txt.bak"}}}},
        {kModelFilters,
         {{"Wav Files (*.wav)", {"d.wav"}, {"a.FLAC", "c.Ogg"}},
          {"Sound Files (*.wav;*.flac;*.aif;*.aiff;*.ogg)", {"a.FLAC", "b.aif", "B.AIFF", "c.Ogg", "d.wav"}, {"e.mp3", "f.txt", "g.oga"}}}},
    };
    for (const FilterCase& row : kFilters) {
        SCOPED_TRACE(row.filter);
        const std::unique_ptr<wxFileDialog> chooser = makeFileChooser(nullptr, row.filter);
        GtkFileChooser* gtkChooser = GTK_FILE_CHOOSER(chooser->GetHandle());
        GSList* filters = gtk_file_chooser_list_filters(gtkChooser);
        std::vector<GtkFileFilter*> listedFilters;
        for (GSList* item = filters; item != nullptr; item = item->next) listedFilters.push_back(static_cast<GtkFileFilter*>(item->data));
        g_slist_free(filters);
        ASSERT_EQ(listedFilters.size(), row.shown.size());
        EXPECT_EQ(gtk_file_chooser_get_filter(gtkChooser), listedFilters.front());
        for (std::size_t i = 0; i < row.shown.size(); ++i) {
            const ShownFilter& shown = row.shown[i];
            GtkFileFilter* filter = listedFilters[i];
            EXPECT_EQ(gtk_file_filter_get_name(filter), std::string(shown.name));
            const auto lists = [filter](const char* name) {
                GtkFileFilterInfo file{};
                file.contains = GTK_FILE_FILTER_DISPLAY_NAME;
                file.display_name = name;
                return gtk_file_filter_filter(filter, &file) != FALSE;
            };
            for (const char* name : shown.listed) EXPECT_TRUE(lists(name)) << shown.name << ": " << name;
            for (const char* name : shown.hidden) EXPECT_FALSE(lists(name)) << shown.name << ": " << name;
        }
    }
#endif
}

TEST_F(MainWindowTest, DroppedFilesRunTheirJobs) {
    writeBytes(dir / "tone.wav", smallWave());
    writeText(dir / "song.txt", kListing);
    make();
    showWindow();

    drop({at("Drums")});
    EXPECT_EQ(fs::file_size(dir / "Drums" / "Drums.s3p"), programSize(2));
    EXPECT_EQ(window->kitFolder, at("Drums"));

    const auto answer = answerModelDialogWithPad();
    drop({at("kick.wav")});
    EXPECT_TRUE(answer->ran());
    EXPECT_EQ(fs::file_size(dir / "kick_P.s3p"), programSize(1));

    drop({at("song.txt")});
    EXPECT_EQ(fs::file_size(dir / "song" / "song.s3p"), programSize(1));
    EXPECT_TRUE(choosers.folderRequests.empty());
    EXPECT_TRUE(choosers.fileFilters.empty());
}

// Files that no job takes (a picture, a file without an extension) are named in a message after the
// jobs of the others; a drop of nothing else is refused, and the drag source is told.
TEST_F(MainWindowTest, DroppedFilesThatNoJobTakesAreNamed) {
    writeText(dir / "cover.png", "");
    writeText(dir / "README", "");
    writeText(dir / "notes.doc", "");
    make();
    showWindow();
    auto* target = dynamic_cast<wxFileDropTarget*>(window->GetDropTarget());
    ASSERT_NE(target, nullptr);
    const struct {
        std::vector<std::string> dropped;
        bool accepted;
        std::string named;
    } kDrops[] = {
        {{at("cover.png"), at("README")}, false, "\n  " + at("cover.png") + "\n  " + at("README")},
        {{at("Drums"), at("notes.doc")}, true, "\n  " + at("notes.doc")},
    };
    for (const auto& drop : kDrops) {
        SCOPED_TRACE(drop.dropped.front());
        wxArrayString names;
        for (const std::string& path : drop.dropped) names.push_back(wxString::FromUTF8(path));
        std::vector<std::string> messages;
        bool accepted = !drop.accepted;
        wxTEST_DIALOG(
            {
                accepted = target->OnDropFiles(0, 0, names);
                settle();
            },
            ExpectMessage(messages));
        EXPECT_EQ(accepted, drop.accepted);
        ASSERT_EQ(messages.size(), 1U);
        EXPECT_TRUE(messages[0].starts_with("Nothing can be done with these files")) << messages[0];
        EXPECT_TRUE(messages[0].ends_with(drop.named)) << messages[0];
    }
    EXPECT_EQ(fs::file_size(dir / "Drums" / "Drums.s3p"), programSize(2));
    EXPECT_TRUE(choosers.folderRequests.empty());
}

// Folders dropped together are one batch, as the batch tool's kit command runs them: a second
// spelling of a folder does not build its kit again but says why, and the folders after it still run.
TEST_F(MainWindowTest, TwoSpellingsOfOneDroppedFolderBuildItOnce) {
    fs::create_directories(dir / "Perc");
    writeText(dir / "Perc" / "clap.wav", "");
    struct Spelling {
        const char* what;
        std::string folder, kit;  // the folder as dropped, the kit it would write
    };
    std::vector<Spelling> spellings = {{"a trailing separator", at("Drums") + kPathSeparator, at(fs::path("Drums") / "Drums.s3p")}};
#ifdef __WXMSW__
    spellings.push_back({"another letter case", at("DRUMS"), at(fs::path("DRUMS") / "DRUMS.s3p")});
#else  // links need a privilege on Windows
    fs::create_directories(dir / "Links");
    fs::create_directory_symlink(dir / "Drums", dir / "Links" / "Drums");
    spellings.push_back({"a link of the same name", at(fs::path("Links") / "Drums"), at(fs::path("Links") / "Drums" / "Drums.s3p")});
#endif
    make();
    showWindow();
    for (const Spelling& spelling : spellings) {
        SCOPED_TRACE(spelling.what);
        fs::remove(dir / "Drums" / "Drums.s3p");
        fs::remove(dir / "Perc" / "Perc.s3p");
        std::vector<std::string> messages;
        wxTEST_DIALOG(drop({at("Drums"), spelling.folder, at("Perc")}), ExpectMessage(messages));
        EXPECT_EQ(messages, std::vector<std::string>{"Skipped " + spelling.folder + ": it is " + at("Drums") + ", named before"});
        EXPECT_EQ(fs::file_size(dir / "Drums" / "Drums.s3p"), programSize(2));
        EXPECT_EQ(fs::file_size(dir / "Perc" / "Perc.s3p"), programSize(1));
        EXPECT_EQ(window->kitFolder, at("Perc"));
        EXPECT_EQ(button(kAutomaKit)->GetLabelText(), "AutomaKit");
    }
}

}  // namespace
}  // namespace tembrola
