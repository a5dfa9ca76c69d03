/*
 * Runs the keymap command on small program files and checks the SVG picture it prints, the file it
 * writes with -o and the messages it gives on failure. The printed picture serves as the reference
 * for the written one, so the two ways of output cannot drift apart. The folder is listed after
 * the runs to show that nothing was left beside the files named.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/run_tool.h"
#include "tests/support/program_image.h"
#include "tests/support/temp_dir.h"

namespace tembrola {
namespace {

using namespace testing;

ToolRun keymap(std::vector<std::string> args) {
    args.insert(args.begin(), "keymap");
    return runTool(std::move(args));
}

std::string path(const TempDir& dir, const char* name) { return (dir / name).string(); }

// Goes through the raw bytes, so the comparison with the printed picture covers line ends too.
std::string textOf(const std::filesystem::path& file) {
    const std::vector<std::uint8_t> bytes = readBytes(file);
    return {bytes.begin(), bytes.end()};
}

TEST(Keymap, PrintsThePictureOrWritesItWhereMinusOSays) {
    TempDir dir;
    writeBytes(dir / "Drums.s3p", programImage("DRUMS", {{"KICK", 36, 36}, {"SNARE", 38, 38}}));
    const ToolRun printed = keymap({path(dir, "Drums.s3p")});
    ASSERT_EQ(printed.status, 0) << printed.err;
    EXPECT_EQ(printed.err, "");
    EXPECT_TRUE(printed.out.starts_with("<?xml")) << printed.out.substr(0, 80);
    // Only landmarks are looked for, the title, sample names, a note name and the closing tag,
    // which leaves the drawing itself free to change.
    for (const char* text : {"<svg xmlns=\"http://www.w3.org/2000/svg\"", ">DRUMS - 2 keygroups<", ">KICK<", ">SNARE<", ">C1<", "</svg>\n"}) {
        EXPECT_NE(printed.out.find(text), std::string::npos) << text;
    }

    // -o replaces an older file whole, and names the file written.
    writeText(dir / "map.svg", std::string(100000, 'x'));
    const ToolRun written = keymap({path(dir, "Drums.s3p"), "-o", path(dir, "map.svg")});
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(written.out, path(dir, "map.svg") + "\n");
    // If the picture were written over the start of the old 100000 characters without cutting the
    // rest, the x's left at the end would show here.
    EXPECT_EQ(textOf(dir / "map.svg"), printed.out);
    EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"Drums.s3p", "map.svg"}));
}

TEST(Keymap, ReportsWhatItCannotReadOrWrite) {
    TempDir dir;
    auto damaged = programImage("DRUMS", {{"KICK", 36, 36}});
    damaged[407] = 0x00;  // the F7 that ends the program message
    writeBytes(dir / "Damaged.s3p", damaged);
    writeBytes(dir / "Good.s3p", programImage("GOOD", {{"KICK", 36, 36}}));
    // A path below a plain file cannot be created by any user, so the write in the third case
    // fails even for root.
    writeText(dir / "plain", "a file where a folder should be");

    struct Case {
        std::vector<std::string> args;
        int status;
        // Only the start is fixed, because what follows can be the system's own wording.
        std::string errStart;
    };
    // Status 1 means that a file could not be read, understood or written; 2 means that the
    // command line itself was wrong, here no input file or -o without a path.
    const Case cases[] = {
        {{path(dir, "Missing.s3p")}, 1, "keymap: cannot read " + path(dir, "Missing.s3p") + ": "},
        {{path(dir, "Damaged.s3p")}, 1, "keymap: " + path(dir, "Damaged.s3p") + " is not a program file: at offset 407"},
        {{path(dir, "Good.s3p"), "-o", path(dir, "plain/map.svg")}, 1, "Cannot write " + path(dir, "plain/map.svg") + ": "},
        {{}, 2, "tembrola-cli: "},
        {{path(dir, "Good.s3p"), "-o"}, 2, "tembrola-cli: "},
    };
    for (const Case& c : cases) {
        const ToolRun result = keymap(c.args);
        EXPECT_EQ(result.status, c.status) << c.errStart;
        EXPECT_TRUE(result.err.starts_with(c.errStart)) << result.err;
        EXPECT_EQ(linesOf(result.err).size(), 1u) << result.err;
        EXPECT_EQ(result.out, "") << c.errStart;
    }
    // After all the cases the folder holds just what the test put there: no picture and no
    // temporary.
    EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"Damaged.s3p", "Good.s3p", "plain"}));
}

}  // namespace
}  // namespace tembrola
