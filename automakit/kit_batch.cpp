#include "automakit/kit_batch.h"

#include <vector>

#include "automakit/kit_words.h"
#include "files/atomic_file.h"
#include "files/messages.h"
#include "files/path_text.h"
#include "programfile/shared_names.h"

namespace tembrola {
namespace {

// Why the plan must not be written: a file of it that the batch has already written for an
// earlier folder, or a copy over a sound it reads. nullopt: none.
std::optional<std::string> refusalOf(const KitPlan& plan, CommandFiles& files) {
    for (const PlannedCopy& copy : plan.copies) files.addInput(toFsPath(copy.source));
    for (const PlannedDecode& decode : plan.decodes) files.addInput(toFsPath(decode.source));
    std::vector<std::string> paths;
    for (const PlannedCopy& copy : plan.copies) paths.push_back(copy.path);
    for (const PlannedDecode& decode : plan.decodes) paths.push_back(decode.path);
    paths.push_back(plan.program.path);
    for (const std::string& path : paths) {
        if (const std::optional<Refusal> refusal = files.refusal(toFsPath(path))) return failedOn(kCannotWrite, path, refusal->text);
    }
    return std::nullopt;
}

void addOutputs(const KitPlan& plan, const std::string& folder, CommandFiles& files) {
    for (const PlannedCopy& copy : plan.copies) files.addOutput(toFsPath(copy.path), folder);
    for (const PlannedDecode& decode : plan.decodes) files.addOutput(toFsPath(decode.path), folder);
    files.addOutput(toFsPath(plan.program.path), folder);
}

}  // namespace

std::optional<std::string> KitBatch::run(std::string_view folder, const KitWriter& write) {
    try {
        const std::optional<KitPlan> plan = askAndPlanKit(ui_, folder, choice_, sounds_, leftOutHint_);
        if (!plan) {
            failed_ = true;  // no folder, no sounds, or copies that cannot be made; the job has said so
            return std::nullopt;
        }
        if (const std::optional<std::string> refusal = refusalOf(*plan, files_)) {
            ui_.showMessage(*refusal);
            failed_ = true;
            return std::nullopt;
        }
        refuseWhatWouldBeReplaced(*plan);
        addOutputs(*plan, std::string(folder), files_);
        if (write) {
            write(*plan);
        } else {
            writeKitPlan(*plan);
        }
        if (!plan->sharedNames.empty()) {
            ui_.showMessage(sharedNamesOfKit(plan->program.path, sharedNamesText(kSharedSampleNamesWarning, plan->sharedNames), sharedNamesHint_));
        }
        return plan->program.path;
    } catch (const FileError& error) {
        ui_.showMessage(error.what());
        failed_ = true;
        return std::nullopt;
    }
}

}  // namespace tembrola
