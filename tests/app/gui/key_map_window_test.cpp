// The key-map window on real widgets: a program dropped on the main window opens it with the
// layout that the batch tool draws as SVG, and its pixels on the screen show every band in its
// colour over the keyboard; a file that is no program is reported instead.

#include "app/key_map_window.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <X11/Xutil.h>

#include "app/main_window.h"
#include "files/path_text.h"
#include "keymap/key_map.h"
#include "programfile/program_file_reader.h"
#include "tests/app/gui/fake_choosers.h"
#include "tests/app/gui/gui_test_support.h"
#include "tests/support/program_image.h"
#include "tests/support/temp_dir.h"

namespace tembrola {
namespace {

namespace fs = std::filesystem;
using namespace tembrola::testing;

// What the screen shows at a point: the X server's own copy of the display.
Colour screenPixel(wxPoint at) {
    auto* display = static_cast<Display*>(wxGetX11Display());
    XImage* image = XGetImage(display, DefaultRootWindow(display), at.x, at.y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return {0, 0, 0};
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return {static_cast<std::uint8_t>(pixel >> 16 & 0xFF), static_cast<std::uint8_t>(pixel >> 8 & 0xFF), static_cast<std::uint8_t>(pixel & 0xFF)};
}

bool near(Colour a, Colour b, int tolerance) {
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance && std::abs(a.blue - b.blue) <= tolerance;
}

std::string text(Colour c) {
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
}

// A point of the window's picture on the screen, whose pixels are the window's times its scale
// (2 with GDK_SCALE=2).
wxPoint screenPoint(wxWindow& window, double x, double y) {
    const double scale = window.GetContentScaleFactor();
    const wxPoint origin = window.ClientToScreen(wxPoint(0, 0));
    return wxPoint(static_cast<int>(origin.x * scale + x * scale), static_cast<int>(origin.y * scale + y * scale));
}

class KeyMapWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<MainWindow>(dir / "Tembrola.ini", choosers);
        ASSERT_TRUE(window->create());
        window->Show();
        settle();
    }
    void TearDown() override { window.reset(); }

    void drop(const std::vector<std::string>& paths) { dropFiles(*window, paths); }
    std::string at(const char* name) const { return fromFsPath(dir / name); }

    TempDir dir;
    FakeChoosers choosers;
    std::unique_ptr<MainWindow> window;
};

TEST_F(KeyMapWindowTest, ADroppedProgramShowsItsKeyMapUntilClosed) {
    // Two one-key sounds under a pad that spans them both, and a reversed range.
    const std::vector<std::uint8_t> image = programImage("DRUMS", {{"KICK", 36, 36}, {"SNARE", 38, 38}, {"PAD", 24, 47}, {"ODD", 45, 41}});
    writeBytes(dir / "Drums.s3p", image);
    const KeyMap expected = layOutKeyMap(readProgramFile(image).contents);

    int shown = 0;
    WhenModal answer([] { return modalWindow<KeyMapWindow>(); }, [&](wxDialog& dialog) {
        ++shown;
        auto& keyMapWindow = dynamic_cast<KeyMapWindow&>(dialog);
        // The file's name first; the folder only where the window is wide enough to show it whole.
        const std::string title = keyMapWindow.GetTitle().utf8_string();
        EXPECT_TRUE(title == "Drums.s3p - Key map" || title == "Drums.s3p - Key map - " + fromFsPath(dir.path())) << title;
        EXPECT_LT(keyMapWindow.GetTextExtent(keyMapWindow.GetTitle()).x, keyMapWindow.GetSize().x);
        // The batch tool's layout, band for band.
        const KeyMap& map = keyMapWindow.keyMap();
        EXPECT_EQ(map.title, "DRUMS - 4 keygroups");
        ASSERT_EQ(map.bands.size(), expected.bands.size());
        for (std::size_t i = 0; i < map.bands.size(); ++i) {
            EXPECT_EQ(map.bands[i].rect.x, expected.bands[i].rect.x);
            EXPECT_EQ(map.bands[i].rect.y, expected.bands[i].rect.y);
            EXPECT_EQ(map.bands[i].lines, expected.bands[i].lines);
        }
        EXPECT_TRUE(map.bands[3].flagged);

        // The whole picture fits, and the screen shows it: each band's colour inside its top right
        // corner, where no label reaches, and the keys in theirs.
        wxWindow* canvas = keyMapWindow.canvas();
        const auto onScreen = [canvas](double x, double y) { return screenPoint(*canvas, x, y); };
        const KeyMapBand& last = map.bands.back();
        EXPECT_TRUE(waitFor([&] { return near(screenPixel(onScreen(last.rect.right() - 3, last.rect.y + 3)), last.paint.fill, 8); }))
            << "the picture was not drawn";
        EXPECT_GE(canvas->GetClientSize().x, static_cast<int>(map.width));
        EXPECT_GE(canvas->GetClientSize().y, static_cast<int>(map.height));
        for (const KeyMapBand& band : map.bands) {
            const Colour seen = screenPixel(onScreen(band.rect.right() - 3, band.rect.y + 3));
            EXPECT_TRUE(near(seen, band.paint.fill, 8)) << "band " << band.keygroup << " shows " << text(seen);
        }
        for (const KeyMapKey& key : map.keys) {
            const double y = key.rect.y + key.rect.height * (key.black ? 0.5 : 0.72);
            const Colour seen = screenPixel(onScreen(key.rect.x + key.rect.width / 2, y));
            EXPECT_TRUE(near(seen, key.paint.fill, 24)) << "key " << key.key << " shows " << text(seen);
        }
        pressKey(WXK_ESCAPE);
    });
    drop({at("Drums.s3p")});
    EXPECT_TRUE(answer.ran());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(modalWindow<KeyMapWindow>(), nullptr);
}

// The title's letters are as tall as its size says, in the window's pixels, at every scale of the
// screen: texts grow with the shapes.
TEST_F(KeyMapWindowTest, TextsGrowWithTheShapes) {
    const std::vector<std::uint8_t> image = programImage("DRUMS", {{"KICK", 36, 36}});
    writeBytes(dir / "Drums.s3p", image);
    KeyMapWindow keyMapWindow(window.get(), at("Drums.s3p"), layOutKeyMap(readProgramFile(image).contents));
    showModalWith(keyMapWindow, [&] {
        const KeyMap& map = keyMapWindow.keyMap();
        const auto title = std::find_if(map.texts.begin(), map.texts.end(), [&map](const KeyMapText& t) { return t.text == map.title; });
        ASSERT_NE(title, map.texts.end());
        wxWindow& canvas = *keyMapWindow.canvas();
        const double scale = canvas.GetContentScaleFactor();
        // The rows of the screen with ink between a size above the baseline and half a size below.
        const wxPoint top = screenPoint(canvas, title->x, title->y - title->size);
        const wxPoint bottom = screenPoint(canvas, title->x + title->size * 4, title->y + title->size / 2);
        const auto inkRowsShown = [&] {
            int rows = 0;
            for (int y = top.y; y < bottom.y; ++y) {
                bool ink = false;
                for (int x = top.x; x < bottom.x && !ink; ++x) ink = near(screenPixel({x, y}), map.ink, 96);
                rows += ink ? 1 : 0;
            }
            return rows;
        };
        int inkRows = 0;
        EXPECT_TRUE(waitFor([&] { return (inkRows = inkRowsShown()) > 0; })) << "the title was not drawn";
        // "DRUMS - 4 keygroups": capitals and descenders span about 0.9 of the size.
        EXPECT_GE(inkRows, static_cast<int>(title->size * 0.7 * scale)) << "at scale " << scale;
        EXPECT_LE(inkRows, static_cast<int>(title->size * 1.2 * scale)) << "at scale " << scale;
        keyMapWindow.EndModal(wxID_CANCEL);
    });
}

// A caption has one line: a line break in a name shows as \x0a, as in the program's messages, and a
// folder too long for the window's width is left out rather than cut by the window manager.
TEST_F(KeyMapWindowTest, TheCaptionShowsWhole) {
    const std::vector<std::uint8_t> image = programImage("DRUMS", {{"KICK", 36, 36}});
    const fs::path folder = dir / std::string(150, 'F');
    fs::create_directories(folder);
    const struct {
        fs::path file;
        const char* caption;
    } cases[] = {
        {folder / "Drums.s3p", "Drums.s3p - Key map"},
        {folder / "Line\nBreak.s3p", "Line\\x0aBreak.s3p - Key map"},
    };
    for (const auto& [file, caption] : cases) {
        SCOPED_TRACE(caption);
        writeBytes(file, image);
        KeyMapWindow keyMapWindow(window.get(), fromFsPath(file), layOutKeyMap(readProgramFile(image).contents));
        EXPECT_EQ(keyMapWindow.GetTitle().utf8_string(), caption);
    }
}

TEST_F(KeyMapWindowTest, AFileThatIsNoProgramIsReported) {
    writeText(dir / "Notes.s3p", "not a program");
    std::vector<std::string> messages;
    wxTEST_DIALOG(window->runDroppedFiles({at("Notes.s3p"), at("Missing.s3p")}), ExpectMessage(messages), ExpectMessage(messages));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[0].starts_with(at("Notes.s3p") + " is not a program file: at offset 0: ")) << messages[0];
    EXPECT_TRUE(messages[1].starts_with("Cannot read " + at("Missing.s3p") + ": ")) << messages[1];
    EXPECT_EQ(modalWindow<KeyMapWindow>(), nullptr);
}

}  // namespace
}  // namespace tembrola
