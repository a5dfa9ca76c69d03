/*
 * Gathers the outcome of a conversion input by input and turns it into one report. Each outcome
 * adds one entry to a shared list, in call order, while a count and a stop flag decide the
 * heading. report() only reads this state, so outcomes and summary must be given before it.
 */
#include "app/instrument_job.h"

#include "files/messages.h"
#include "files/text_encoding.h"

namespace tembrola {
namespace {

// The line of an input with its messages under it, each of their lines indented.
std::string indentedUnder(std::string line, const std::vector<std::string>& details) {
    for (const std::string& detail : details) {
        line += "\n  ";
        // A message may hold line breaks itself: "a\nb" becomes "\n  a\n  b", so its later lines
        // stay under the input too.
        for (const char c : detail) {
            line += c;
            if (c == '\n') line += "  ";
        }
    }
    return line;
}

}  // namespace

void InstrumentJobEnd::converted(const std::string& input, const std::string& folder, const std::vector<std::string>& messages) {
    ++converted_;
    lines_.push_back(indentedUnder(escapedText(input) + ": converted into " + escapedText(folder), messages));
}

void InstrumentJobEnd::stopped(const std::string& input, const std::string& folder, const std::vector<std::string>& messages) {
    // Leaves converted_ alone; the flag alone rules out a "Done" heading and a complete report.
    stopped_ = true;
    lines_.push_back(indentedUnder(escapedText(input) + ": stopped; the files written so far are in " + escapedText(folder), messages));
}

void InstrumentJobEnd::notConverted(const std::string& input, const std::vector<std::string>& messages) {
    lines_.push_back(indentedUnder(escapedText(input) + ": not converted", messages));
}

void InstrumentJobEnd::fileWritten(const std::string& path) {
    if (hasExtension(path, kProgramFileExtension)) programs_.push_back(path);
}

ConversionReport InstrumentJobEnd::report() const {
    ConversionReport report;
    if (stopped_) {
        report.heading = kConversionStopped;
    } else {
        // The noun follows the inputs, not the conversions: 1 of 3 still takes words_.many.
        const std::string_view noun = inputs_ == 1 ? words_.one : words_.many;
        const std::string count = converted_ == inputs_ ? std::to_string(inputs_) : std::to_string(converted_) + " of " + std::to_string(inputs_);
        report.heading = "Done: " + count + " " + std::string(noun) + " converted.";
    }
    report.summary = summary_;
    // No entry is empty, so only the first goes without a line break before it.
    for (const std::string& line : lines_) report.details += (report.details.empty() ? "" : "\n") + line;
    report.complete = allConverted();
    report.programs = programs_;
    return report;
}

}  // namespace tembrola
