// The key-map window's keys and its Preview button on real widgets: a key clicked plays that key,
// Preview the program's default phrase, through a sound output that never holds up the window.
// Built three ways: with a recording sink and a sink that blocks (the window still answers), with
// PortAudio over ALSA's null device (a test HOME's .asoundrc), and with PortAudio and no device.

#include "app/key_map_window.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/stopwatch.h>

#include "app/gui_job_ui.h"
#include "app/instrument_job.h"
#include "app/report_window.h"
#include "files/path_text.h"
#include "render/portaudio_output.h"
#include "render/preview.h"
#include "render/sound_output.h"
#include "sfz/sfz_conversion.h"
#include "tests/app/gui/fake_choosers.h"
#include "tests/app/gui/gui_test_support.h"
#include "tests/render/preview_fixture.h"

namespace tembrola {
namespace {

using namespace tembrola::testing;


// A program of one keygroup over keys 48-72 with a looped wave whose unity note is 60.
struct PreviewFixture {
    TempDir dir;
    ProgramFileContents program = programContents("LEAD", {{"LEAD", 48, 72}});
    std::string path = fromFsPath(dir / "Lead.s3p");

    PreviewFixture() {
        writeBytes(dir / "LEAD.wav", waveOfSamples(sine(4410, 100), SamplerFields{.unityNote = 60, .loop = std::pair{100u, 199u}}));
        writeBytes(dir / "Lead.s3p", assembleProgramFile(program.program, program.keygroups));
    }
};

// Where key shows on the screen: the middle of its rectangle's lower half (a white key's front).
wxPoint keyOnScreen(KeyMapWindow& window, int key) {
    for (const KeyMapKey& k : window.keyMap().keys) {
        if (k.key == key) return window.canvas()->ClientToScreen(wxPoint(static_cast<int>(k.rect.x + k.rect.width / 2), static_cast<int>(k.rect.y + k.rect.height * 3 / 4)));
    }
    ADD_FAILURE() << "no key " << key;
    return {};
}

#if defined(TEMBROLA_SOUND_WITH_FAKE_SINKS)

class RecordingSink : public SoundOutput {
public:
    void play(const PreviewSound& sound, const std::atomic<bool>&) override {
        const std::lock_guard lock(mutex);
        frames.push_back(sound.frames());
    }
    std::mutex mutex;
    std::vector<std::size_t> frames;
};

TEST(PreviewWindow, AKeyClickedPlaysThatKeyAndPreviewTheDefaultPhrase) {
    PreviewFixture fixture;
    RecordingSink sink;
    KeyMapWindow window(nullptr, fixture.path, fixture.program, &sink);
    window.Show();
    settle();
    ASSERT_NE(window.previewButton(), nullptr);
    const std::size_t noteFrames = planPreview(fixture.program, fixture.dir.path(), std::vector<int>{60}).noteFrames();

    clickAt(keyOnScreen(window, 64));
    ASSERT_TRUE(waitFor([&] { return window.soundStatus() == "Played key 64 (E3)"; })) << window.soundStatus();
    clickOn(window.previewButton());
    ASSERT_TRUE(waitFor([&] { return window.soundStatus() == "Played the preview"; })) << window.soundStatus();
    const std::lock_guard lock(sink.mutex);
    EXPECT_EQ(sink.frames, (std::vector<std::size_t>{noteFrames, 3 * noteFrames}));  // keys 48, 60 and 72
}

// Stands for a device that takes its time: it holds the sound for 10 s unless told to stop.
class BlockingSink : public SoundOutput {
public:
    void play(const PreviewSound&, const std::atomic<bool>& stopped) override {
        started = true;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!stopped && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::atomic<bool> started = false;
};

TEST(PreviewWindow, TheWindowAnswersWhileTheSoundOutputBlocks) {
    PreviewFixture fixture;
    BlockingSink sink;
    auto window = std::make_unique<KeyMapWindow>(nullptr, fixture.path, fixture.program, &sink);
    window->Show();
    settle();
    clickOn(window->previewButton());
    ASSERT_TRUE(waitFor([&] { return sink.started.load(); }));
    // An event queued now is handled at once, and so is a click on a key.
    wxStopWatch watch;
    long answered = -1;
    window->CallAfter([&] { answered = watch.Time(); });
    ASSERT_TRUE(waitFor([&] { return answered >= 0; }));
    EXPECT_LE(answered, 50);
    clickAt(keyOnScreen(*window, 60));
    EXPECT_EQ(window->soundStatus(), "Playing key 60 (C3)");
    watch.Start();
    window.reset();  // closing it stops the sound
    EXPECT_LT(watch.Time(), 5000);
}

#elif defined(TEMBROLA_SOUND_ON_NULL_DEVICE)

bool soundEnded(const KeyMapWindow& window) { return window.soundStatus().StartsWith("Played") || window.soundStatus().StartsWith("No sound output"); }

TEST(PreviewWindow, AKeyClickedPlaysThroughPortAudio) {
    PreviewFixture fixture;
    PortAudioOutput output;
    KeyMapWindow window(nullptr, fixture.path, fixture.program, &output);
    window.Show();
    settle();
    clickAt(keyOnScreen(window, 60));
    ASSERT_TRUE(waitFor([&] { return soundEnded(window); }));
    EXPECT_EQ(window.soundStatus(), "Played key 60 (C3)");
}

// At a conversion's end: the report window lists the programs written, and the one chosen opens in
// its key-map window, whose keys sound there through the desktop's own sound output.
TEST(PreviewWindow, AProgramOfAConversionsReportPlaysItsKeys) {
    TempDir dir;
    writeBytes(dir / "lead.wav", waveOfSamples(sine(4410, 100), SamplerFields{.unityNote = 60, .loop = std::pair{100u, 199u}}));
    writeText(dir / "Lead.sfz", "<region> sample=lead.wav lokey=48 hikey=72 pitch_keycenter=60\n");
    wxDialog owner(nullptr, wxID_ANY, "Tembrola");
    owner.Show();
    settle();
    FakeChoosers choosers;
    GuiJobUi ui(JobWindows{&owner}, choosers);

    wxString played;
    WhenModal inKeyMap([] { return modalWindow<KeyMapWindow>(); },
                       [&](wxDialog& dialog) {
                           auto& window = static_cast<KeyMapWindow&>(dialog);
                           clickAt(keyOnScreen(window, 60));
                           EXPECT_TRUE(waitFor([&] { return soundEnded(window); })) << window.soundStatus();
                           played = window.soundStatus();
                           window.EndModal(wxID_CANCEL);
                       });
    wxArrayString listed;
    WhenModal inReport([] { return modalWindow<ReportWindow>(); },
                       [&](wxDialog& dialog) {
                           auto& report = static_cast<ReportWindow&>(dialog);
                           ASSERT_NE(report.programList(), nullptr);
                           listed = report.programList()->GetStrings();
                           clickOn(report.keyMapButton());  // its key-map window runs, and ends, in here
                           clickOn(report.FindWindow(wxID_OK));
                       });
    const std::vector<std::string> inputs{fromFsPath(dir / "Lead.sfz")};
    runInstrumentJob<SfzFormat>(ui, inputs, fromFsPath(dir.path()));
    EXPECT_TRUE(inReport.ran()) << "no report window was shown";
    EXPECT_TRUE(inKeyMap.ran()) << "no key-map window was shown";
    EXPECT_EQ(std::vector<wxString>(listed.begin(), listed.end()), std::vector<wxString>{"Lead.s3p"});
    EXPECT_EQ(played, "Played key 60 (C3)");
}

#elif defined(TEMBROLA_SOUND_WITHOUT_DEVICE)

TEST(PreviewWindow, WithoutASoundDeviceTheWindowSaysSo) {
    PreviewFixture fixture;
    PortAudioOutput output;
    KeyMapWindow window(nullptr, fixture.path, fixture.program, &output);
    window.Show();
    settle();
    clickAt(keyOnScreen(window, 60));
    ASSERT_TRUE(waitFor([&] { return !window.soundStatus().StartsWith("Playing"); }));
    if (window.soundStatus().StartsWith("Played")) GTEST_SKIP() << "this machine has a sound device, which PortAudio plays on";
    EXPECT_TRUE(window.soundStatus().StartsWith("No sound output: ")) << window.soundStatus();
}

#endif

}  // namespace
}  // namespace tembrola
