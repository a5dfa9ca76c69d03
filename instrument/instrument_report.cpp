/*
 * Turns the findings of instrument conversions into text: counts by kind over several inputs, and
 * the full report of a single input. Both use ReportSummary, which gathers totals with each add
 * and words them in lines, so a command's inputs must all be added before its summary is read.
 * Findings with an empty kind reach neither text.
 */
#include "instrument/instrument_report.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <set>

#include "files/path_text.h"
#include "files/text_encoding.h"

namespace tembrola {

std::string reportFilePath(const std::string& outputFolder) { return fromFsPath(toFsPath(outputFolder) / toFsPath(std::string(kInstrumentReportFile))); }

void ReportSummary::add(const std::vector<ReportLine>& lines, std::size_t parts) {
    // Totals grow even when lines is empty: banks of 100 and 36 presets give "of 136" though only
    // the first has findings.
    ++inputs_;
    parts_ += parts;
    // Sets, so that a preset with several lines of one kind counts once in this input; the views
    // point into lines and last only for this call.
    std::map<std::string_view, std::set<std::string_view>> subjects;
    std::set<std::string_view> wholeInput;
    for (const ReportLine& line : lines) {
        if (line.kind.empty()) continue;
        const auto known = std::find_if(kinds_.begin(), kinds_.end(), [&line](const auto& kind) { return kind.first == line.kind; });
        // The view itself is kept, so the text behind a kind must outlive the summary.
        if (known == kinds_.end()) kinds_.emplace_back(line.kind, Kind{});
        if (line.subjects.empty()) wholeInput.insert(line.kind);
        for (const std::string& subject : line.subjects) subjects[line.kind].insert(subject);
    }
    for (auto& [words, kind] : kinds_) {
        // Adds 0 or 1, however many lines of the kind the input has.
        kind.inputs += wholeInput.count(words);
        if (const auto found = subjects.find(words); found != subjects.end()) kind.subjects += found->second.size();
    }
}

std::vector<std::string> ReportSummary::lines(const ReportNouns& nouns) const {
    const auto counted = [](std::size_t count, std::size_t of, std::string_view one, std::string_view many) {
        // The noun follows the total, not the count: "1 of 2 banks", "1 of 1 bank".
        return std::to_string(count) + " of " + std::to_string(of) + " " + std::string(of == 1 ? one : many);
    };
    std::vector<std::string> lines;
    for (const auto& [words, kind] : kinds_) {
        const std::string count = kind.subjects > 0 ? counted(kind.subjects, parts_, nouns.part, nouns.parts)
                                                    : counted(kind.inputs, inputs_, nouns.input, nouns.inputs);
        lines.push_back(std::string(words) + ": " + count);
    }
    return lines;
}

std::vector<std::string> reportTexts(const std::vector<ReportLine>& lines) {
    std::vector<std::string> texts;
    for (const ReportLine& line : lines) texts.push_back(line.text);
    return texts;
}

std::vector<ReportLine> heardLines(const std::vector<ReportLine>& lines) {
    std::vector<ReportLine> heard;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(heard), [](const ReportLine& line) { return !line.kind.empty(); });
    return heard;
}

std::string reportFilesNamed(const std::vector<std::string>& folders) {
    if (folders.size() == 1) return "The details are in " + escapedText(reportFilePath(folders.front())) + ".";
    return "The details are in the " + std::string(kInstrumentReportFile) + " of each folder.";
}

std::string reportFileText(std::string_view input, const std::vector<ReportLine>& all, std::size_t parts, const ReportNouns& nouns) {
    // By its name alone: the report lies beside the programs, and reads the same wherever the input lies.
    std::filesystem::path path = toFsPath(std::string(input));
    // A path that ends in a separator has no file name: "kits/drums/" becomes "kits/drums", which
    // yields "drums".
    if (!path.has_filename()) path = path.parent_path();
    const std::string name = escapedText(fromFsPath(path.filename()));
    const std::vector<ReportLine> lines = heardLines(all);
    if (lines.empty()) return "Nothing is left out of the programs of " + name + ".\n";
    std::string text = "What the programs of " + name + " leave out:\n\n";
    // A fresh summary, so the totals are this input's own: one input and its parts.
    ReportSummary summary;
    summary.add(lines, parts);
    for (const std::string& line : summary.lines(nouns)) text += line + "\n";
    text += "\nIn detail:\n\n";
    for (const ReportLine& line : lines) text += escapedText(line.text) + "\n";
    return text;
}

}  // namespace tembrola
