#pragma once
// What an instrument conversion tells the musician about its programs: each finding is a line of
// detail of one kind. The command ends with a summary of at most one line per kind over all its
// inputs, counted ("envelopes not carried: 121 of 136 presets"); the details go into each input's
// REPORT.txt beside its programs, and onto the terminal when asked for.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tembrola {

// One finding. kind is the summary's words for it, one fixed text for every line of the kind (in
// the folder that finds it), saying what the listener loses; empty for a finding that changes
// nothing the listener hears (a region without a sample), which is not reported but says why an
// input of which nothing is converted is refused. subjects are what of the input the summary
// counts it for (a bank's preset, a kit's instruments), none where it counts the input itself.
struct ReportLine {
    std::string_view kind;
    std::string text;
    std::vector<std::string> subjects = {};
    bool operator==(const ReportLine&) const = default;
};

// The summary's words for what programs cannot carry, whichever format an instrument comes in.
namespace report_kind {
inline constexpr std::string_view kEnvelopes = "envelopes not carried";
inline constexpr std::string_view kFilter = "filters not carried";
inline constexpr std::string_view kLfos = "vibrato and tremolo (LFOs) not carried";
inline constexpr std::string_view kModulation = "changes by velocity and the wheels not carried";
inline constexpr std::string_view kPan = "pan not carried";
inline constexpr std::string_view kLevels = "levels between sounds not carried";
inline constexpr std::string_view kChokeGroups = "choke groups not carried (a closed hi-hat no longer stops the open one)";
inline constexpr std::string_view kEffects = "chorus and reverb not carried";
inline constexpr std::string_view kKeytrack = "pitch that follows the key by other than a semitone a key not carried";
inline constexpr std::string_view kLoopThroughRelease = "the ends after held loops not carried (the loop sounds on through the release)";
}  // namespace report_kind

// The file of the details in an input's output folder.
inline constexpr std::string_view kInstrumentReportFile = "REPORT.txt";
std::string reportFilePath(const std::string& outputFolder);

// The nouns the summary counts with: the inputs (banks), and the parts of an input that lines
// name as their subject (presets); a format whose inputs have no parts names the inputs twice.
struct ReportNouns {
    std::string_view input, inputs;
    std::string_view part, parts;
};

// The summary of a command: each input's lines added as it is converted (or planned), with the
// number of parts it has.
class ReportSummary {
public:
    void add(const std::vector<ReportLine>& lines, std::size_t parts);

    // One line per kind, in the order the kinds were first found: "WORDS: N of M PARTS" where the
    // kind's lines name subjects, "WORDS: N of M INPUTS" where they name none.
    std::vector<std::string> lines(const ReportNouns& nouns) const;
    bool empty() const { return kinds_.empty(); }

private:
    struct Kind {
        std::size_t inputs = 0;   // inputs with a line of the kind that names no subject
        std::size_t subjects = 0; // distinct subjects over the inputs
    };
    std::vector<std::pair<std::string_view, Kind>> kinds_;
    std::size_t inputs_ = 0, parts_ = 0;
};

// The texts of lines, in their order.
std::vector<std::string> reportTexts(const std::vector<ReportLine>& lines);
// The lines the listener hears (those of a kind), in their order.
std::vector<ReportLine> heardLines(const std::vector<ReportLine>& lines);

// Where the details of the summary are: the report file of the one folder, or of each of several.
std::string reportFilesNamed(const std::vector<std::string>& folders);

// The text of an input's REPORT.txt: a heading naming the input by its file name, its own summary,
// then every line of detail.
std::string reportFileText(std::string_view input, const std::vector<ReportLine>& lines, std::size_t parts, const ReportNouns& nouns);

}  // namespace tembrola
