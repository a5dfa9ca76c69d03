// "Done" as the user sees it: on a display with a window manager, the button's pixels on the
// screen, read while the job blocks, show the caption "Done" before the fixed label comes back.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>

#include "app/main_window.h"
#include "files/path_text.h"
#include "tests/app/gui/fake_choosers.h"
#include "tests/app/gui/gui_test_support.h"
#include "tests/support/temp_dir.h"
#include "tests/wave/wave_builder.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace tembrola {
namespace {

namespace fs = std::filesystem;
using namespace tembrola::testing;

constexpr int kAwave = 1000, kTopModel = 1004, kAutomaKit = 1005;

using Pixels = std::vector<std::uint32_t>;

// The screen's pixels in rect, read through a connection of its own: the test's connection
// belongs to the thread that is blocked in the job.
Pixels screenPixels(::Display* display, const wxRect& rect) {
    Pixels pixels;
    XImage* image = XGetImage(display, DefaultRootWindow(display), rect.x, rect.y, static_cast<unsigned>(rect.width),
                              static_cast<unsigned>(rect.height), AllPlanes, ZPixmap);
    if (image == nullptr) return pixels;
    for (int y = 0; y < rect.height; ++y) {
        for (int x = 0; x < rect.width; ++x) pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)));
    }
    XDestroyImage(image);
    return pixels;
}

// Pixels that differ as a caption's ink differs from the button's face. A window drawn as active
// or inactive, or a button under the pointer or not, differs only in faint shades.
std::size_t differingPixels(const Pixels& a, const Pixels& b) {
    if (a.size() != b.size()) return std::max(a.size(), b.size());
    constexpr int kInkContrast = 64;  // in any of red, green and blue, of 255
    const auto channel = [](std::uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); };
    std::size_t count = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        for (int shift : {0, 8, 16}) {
            if (std::abs(channel(a[i], shift) - channel(b[i], shift)) > kInkContrast) {
                ++count;
                break;
            }
        }
    }
    return count;
}

// Pixels of a caption's ink: those that differ from the most common one, the button's face.
std::size_t inkOf(const Pixels& pixels) {
    std::map<std::uint32_t, std::size_t> counts;
    for (std::uint32_t pixel : pixels) ++counts[pixel];
    if (counts.empty()) return 0;
    const auto face = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return differingPixels(pixels, Pixels(pixels.size(), face->first));
}

// Reads rect from the screen every few milliseconds while it lives.
class ScreenRecorder {
public:
    explicit ScreenRecorder(wxRect rect) : rect_(rect), thread_([this] { record(); }) {}
    ~ScreenRecorder() { stop(); }

    std::vector<Pixels> stop() {
        running_ = false;
        if (thread_.joinable()) thread_.join();
        return frames_;
    }

private:
    void record() {
        ::Display* display = XOpenDisplay(nullptr);
        if (display == nullptr) return;
        while (running_) {
            frames_.push_back(screenPixels(display, rect_));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        XCloseDisplay(display);
    }

    wxRect rect_;
    std::atomic<bool> running_{true};
    std::vector<Pixels> frames_;
    std::thread thread_;
};

struct JobCase {
    const char* name;
    int button;  // the job's button, which shows "Done"
    const char* label;
    const char* output;
    const char* dropped;  // the job starts with a drop of this, or with a click on its button when null
};

class DoneCaptionOnScreen : public ::testing::TestWithParam<JobCase> {
protected:
    void SetUp() override {
        fs::create_directories(dir / "Drums");
        writeText(dir / "Drums" / "kick.wav", "");
        writeText(dir / "kick.wav", "");
        // A wave of four zero frames and a listing of it.
        writeBytes(dir / "tone.wav", buildWave({formatChunk(), dataChunk(std::vector<std::uint8_t>(8, 0))}));
        writeText(dir / "song.txt", "instrument 'Tone'\nLayer: 0\nkeyrange root waveform\nC3..C4 C3 'tone'\nTotal\nTotal size: 1 bytes\n");
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
    }
    void TearDown() override {
        window.reset();
        if (display != nullptr) XCloseDisplay(display);
    }

    Pixels shown(wxButton* button) { return screenPixels(display, button->GetScreenRect()); }

    // The button as the screen shows it with this caption, once it is painted.
    Pixels drawnWith(wxButton* button, const char* caption) {
        const Pixels before = shown(button);
        const bool changes = button->GetLabelText() != caption;  // the same words, mnemonic or not, paint alike
        button->SetLabel(caption);
        Pixels now;
        EXPECT_TRUE(waitFor([&] {
            now = shown(button);
            return !changes || differingPixels(now, before) > 0;
        })) << "the caption " << caption << " was not painted";
        return now;
    }

    TempDir dir;
    FakeChoosers choosers;
    std::unique_ptr<MainWindow> window;
    ::Display* display = nullptr;
};

TEST_P(DoneCaptionOnScreen, TheButtonShowsDoneWhileTheJobPauses) {
    const JobCase& job = GetParam();
    window = std::make_unique<MainWindow>(dir / "Tembrola.ini", choosers);
    ASSERT_TRUE(window->create());
    window->Show();
    auto* button = dynamic_cast<wxButton*>(window->FindWindow(job.button));
    ASSERT_NE(button, nullptr);
    // The window manager frames and places it, and the button's caption is painted where it stays.
    wxPoint placed = window->GetScreenPosition();
    ASSERT_TRUE(waitFor([&] {
        settle();
        const wxPoint now = window->GetScreenPosition();
        const bool still = now == placed;
        placed = now;
        return window->IsShownOnScreen() && still && inkOf(shown(button)) > 0;
    })) << "the window was not shown";

    // Each chooser is a window that comes and goes over the main window, as the system's does: the
    // place it uncovers has to be painted again.
    const auto chooserWindow = [this] {
        wxDialog chooser(window.get(), wxID_ANY, "Chooser", window->GetScreenPosition() - wxPoint(100, 100), wxSize(600, 600));
        showModalWith(chooser, [&chooser] {
            EXPECT_TRUE(waitFor([&chooser] { return chooser.IsShownOnScreen(); }));
            settle();
            chooser.EndModal(wxID_OK);
        });
    };
    choosers.folderAnswer = [&] {
        chooserWindow();
        return fromFsPath(dir / "Drums");
    };
    choosers.filesAnswer = [&](const std::string& filter) {
        chooserWindow();
        return std::vector<std::string>{fromFsPath(dir / (filter.ends_with("*.txt") ? "song.txt" : "kick.wav"))};
    };
    std::unique_ptr<WhenModal> modelAnswer;
    if (job.button == kTopModel) {
        modelAnswer = std::make_unique<WhenModal>([this]() -> wxDialog* { return window->modelDialog().IsModal() ? &window->modelDialog() : nullptr; },
                                                  [](wxDialog& dialog) { clickOn(dialog.FindWindow(1)); });
    }

    // The references are drawn with the pointer where the click leaves it.
    wxUIActionSimulator input;
    input.MouseMove(centreOf(button));
    const Pixels fixed = drawnWith(button, job.label);
    const Pixels done = drawnWith(button, "Done");
    drawnWith(button, job.label);
    ASSERT_GT(differingPixels(fixed, done), 20U) << "the two captions look alike";

    ScreenRecorder recorder(button->GetScreenRect());
    if (job.dropped != nullptr) {
        dropFiles(*window, {fromFsPath(dir / job.dropped)});
    } else {
        clickOn(button);
    }
    // The fixed label is painted again.
    EXPECT_TRUE(waitFor([&] { return differingPixels(shown(button), fixed) < differingPixels(fixed, done) / 2; })) << "the fixed label did not come back";
    const std::vector<Pixels> frames = recorder.stop();

    EXPECT_TRUE(fs::exists(dir / job.output)) << "the job wrote its program";
    std::size_t doneFrames = 0;
    for (const Pixels& frame : frames) doneFrames += differingPixels(frame, done) < differingPixels(fixed, done) / 2 ? 1 : 0;
    // About 500 ms at a frame each 20 ms, with room for a slow screen.
    EXPECT_GE(doneFrames, 10U) << "of " << frames.size() << " frames";
    EXPECT_EQ(button->GetLabelText(), job.label);
}

const JobCase kJobs[] = {
    {"AutomaKit", kAutomaKit, "AutomaKit", "Drums/Drums.s3p", nullptr},
    {"TopModel", kTopModel, "Top Model", "kick.s3p", nullptr},
    {"DroppedFolder", kAutomaKit, "AutomaKit", "Drums/Drums.s3p", "Drums"},
    {"DroppedWave", kTopModel, "Top Model", "kick.s3p", "kick.wav"},
    {"Awave", kAwave, "Awave", "song/song.s3p", nullptr},
    {"DroppedListing", kAwave, "Awave", "song/song.s3p", "song.txt"},
};

INSTANTIATE_TEST_SUITE_P(Jobs, DoneCaptionOnScreen, ::testing::ValuesIn(kJobs), [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

}  // namespace
}  // namespace tembrola
