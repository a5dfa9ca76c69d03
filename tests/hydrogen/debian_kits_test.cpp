// Debian's kits (hydrogen-drumkits, as scripts/setup.sh installs it), each read whole. Their
// counts, names and sounds come from xmllint (libxml2-utils), apart from the reader.

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/debian_material.h"
#include "files/path_text.h"
#include "hydrogen/hydrogen_kit.h"

namespace tembrola {
namespace {

namespace fs = std::filesystem;

// Single quotes switch off everything the shell treats specially except the quote itself, so each
// quote in the text closes the string, adds an escaped quote and opens it again: it's becomes
// 'it'\''s'. Both arguments need this, as the XPath expressions hold quotes of their own and kit
// folders hold blanks.
std::string quoted(const std::string& text) {
    std::string result = "'";
    for (char c : text) result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

// What xmllint prints for an XPath expression over a kit's file.
std::string xpath(const fs::path& file, const std::string& expression) {
    // Error output is dropped, so an expression that fails leaves an empty or short text for the
    // callers to cope with.
    const std::string command = "xmllint --xpath " + quoted(expression) + " " + quoted(file.string()) + " 2>/dev/null";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        // A read of no bytes ends the loop; each block is added by its length, so the buffer needs
        // no closing zero.
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
        pclose(pipe);
    }
    return output;
}

// Element names whatever the namespace (newer kits declare one).
std::string named(const std::string& name) { return "*[local-name()='" + name + "']"; }

// A name's value without the blanks around it (xmllint ends it with a line end, and some kits
// end names with spaces), as the reader gives names.
std::string nameOf(const fs::path& file, const std::string& expression) {
    // XPath's string() takes the first node that matches and gives an empty text when none does.
    const std::string value = xpath(file, "string(" + expression + ")");
    const std::size_t first = value.find_first_not_of(" \t\r\n");
    // The test for npos comes first because substr would throw on it. For "Kick \n", first is 0
    // and the last character kept is 3, so 4 characters are taken.
    return first == std::string::npos ? std::string() : value.substr(first, value.find_last_not_of(" \t\r\n") - first + 1);
}

// The leading 0 lets stoul read an empty answer as 0 where it would otherwise throw; "032" is
// still 32, since stoul reads base 10 unless told otherwise.
std::size_t countOf(const fs::path& file, const std::string& path) { return std::stoul("0" + xpath(file, "count(" + path + ")")); }

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The unnamed namespace keeps this type apart from the DebianKit of debian_conversion_test.cpp,
// which has other fields.
struct DebianKit {
    std::string folder;
    std::size_t instruments, sounds;  // as measured on the package
};

class DebianKits : public ::testing::TestWithParam<DebianKit> {};

// The counts are checked in two steps, xmllint against the table and then the reader against
// xmllint, so a failure tells a changed package from a reader that miscounts.
TEST_P(DebianKits, ReadWholeAsXmllintCountsThem) {
    TEMBROLA_SKIP_WHEN_MISSING(testing::debianKitMissing(GetParam().folder));
    ASSERT_TRUE(testing::isPinnedKit(GetParam().folder));
    const fs::path folder = testing::debianKit(GetParam().folder);
    const fs::path file = folder / "drumkit.xml";
    const std::size_t instruments = countOf(file, "//" + named("instrument"));
    const std::size_t sounds = countOf(file, "//" + named("filename"));
    EXPECT_EQ(instruments, GetParam().instruments);
    EXPECT_EQ(sounds, GetParam().sounds);

    const HydrogenKitRead read = readHydrogenKit(folder);
    ASSERT_TRUE(read.kit) << read.failure;
    const HydrogenKit& kit = *read.kit;
    EXPECT_EQ(kit.name, nameOf(file, "/" + named("drumkit_info") + "/" + named("name")));
    // gtest evaluates the streamed text only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(kit.reports.empty()) << kit.reports.front().text;
    ASSERT_EQ(kit.instruments.size(), instruments);

    // Every sound the kit names, in the kit's order: a layer's, or the instrument's own.
    const std::vector<std::string> filenames = linesOf(xpath(file, "//" + named("filename") + "/text()"));
    // The walk below indexes this list, so its length is settled first.
    ASSERT_EQ(filenames.size(), sounds);
    // Runs on across instruments without a reset, which is what checks the order of sounds over
    // the whole kit.
    std::size_t sound = 0;
    for (const HydrogenInstrument& instrument : kit.instruments) {
        // XPath counts positions from 1, the reader from 0.
        const std::string position = std::to_string(instrument.position + 1);
        SCOPED_TRACE("instrument " + position);
        // The largest kit here has 82 instruments and so ends at key 36 + 81 = 117, below the last
        // key 120; every instrument must have a key.
        EXPECT_EQ(instrument.key, kHydrogenFirstKey + instrument.position);
        // The parentheses make [n] pick the nth instrument of the document; without them it would
        // be the nth within each parent.
        EXPECT_EQ(instrument.name, nameOf(file, "(//" + named("instrument") + ")[" + position + "]/" + named("name")));
        EXPECT_EQ(instrument.layers.size(), countOf(file, "(//" + named("instrument") + ")[" + position + "]//" + named("filename")));
        for (const HydrogenLayer& layer : instrument.layers) {
            // Stops the test before the next line could read past the list, should the reader give
            // more layers than the file has filenames.
            ASSERT_LT(sound, filenames.size());
            EXPECT_EQ(layer.filename, filenames[sound++]);
            EXPECT_EQ(layer.sound, folder / toFsPath(layer.filename));
            EXPECT_LE(layer.velocities.low, layer.velocities.high);
        }
    }
    // Catches a reader that gives fewer layers than the file names.
    EXPECT_EQ(sound, sounds);
}

// The numbers count the layers that name a missing sound, not files: sixteen layers share
// emptySample.flac. Comparing whole maps fails both on a sound newly missing and on one that has
// turned up.
TEST_P(DebianKits, NameSoundsThatThePackageHolds) {
    // The sounds the package leaves out of its kits.
    const std::map<std::string, std::size_t> absent = GetParam().folder == "Millo_MultiLayered2"
                                                          ? std::map<std::string, std::size_t>{{"emptySample.flac", 16}, {"misc_Cowbell.flac", 1}}
                                                          : std::map<std::string, std::size_t>{};
    TEMBROLA_SKIP_WHEN_MISSING(testing::debianKitMissing(GetParam().folder));
    ASSERT_TRUE(testing::isPinnedKit(GetParam().folder));
    const HydrogenKitRead read = readHydrogenKit(testing::debianKit(GetParam().folder));
    ASSERT_TRUE(read.kit) << read.failure;
    std::map<std::string, std::size_t> missing;
    for (const HydrogenInstrument& instrument : read.kit->instruments) {
        for (const HydrogenLayer& layer : instrument.layers) {
            if (!fs::is_regular_file(layer.sound)) ++missing[layer.filename];
        }
    }
    EXPECT_EQ(missing, absent);
}

// Sounds can be fewer than instruments, as in circAfrique v4 with 27 for 32: at least five slots
// there name no sound and must still be read as instruments.
INSTANTIATE_TEST_SUITE_P(Package, DebianKits,
                         ::testing::Values(DebianKit{"Audiophob", 14, 14}, DebianKit{"BJA_Pacific", 32, 86},
                                           DebianKit{"ColomboAcousticDrumkit", 32, 31}, DebianKit{"ElectricEmpireKit", 32, 32},
                                           DebianKit{"ForzeeStereo", 27, 124}, DebianKit{"Gimme A Hand 1.0", 14, 70},
                                           DebianKit{"HardElectro1", 16, 16}, DebianKit{"Millo-Drums_v.1", 32, 32},
                                           DebianKit{"Millo_MultiLayered2", 32, 83}, DebianKit{"Millo_MultiLayered3", 32, 40},
                                           DebianKit{"The Black Pearl 1.0", 22, 106}, DebianKit{"VariBreaks", 16, 16},
                                           DebianKit{"circAfrique v4", 32, 27}, DebianKit{"rumpf_kit_z01_h2", 82, 82}),
                         [](const auto& paramInfo) {
                             std::string name = paramInfo.param.folder;
                             for (char& c : name) {
                                 // gtest wants test names of letters, digits and underscores, so
                                 // "The Black Pearl 1.0" becomes The_Black_Pearl_1_0. The cast
                                 // keeps isalnum from a negative char, for which it is undefined.
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace tembrola
