#pragma once
// The kits of one batch: several folders, each its own AutomaKit run, as the batch tool's kit
// command and a drop of folders on the desktop program run them. No kit of a batch replaces a
// file that an earlier kit of it has written, so a folder named twice ("Drums" and "Drums/", or a
// link to it) is built once, nor a sound that its copies are made from.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "automakit/automakit.h"
#include "files/command_files.h"
#include "jobui/job_ui.h"

namespace tembrola {

// What a batch does with a kit that may be written: writes it, or lists it in a dry run.
using KitWriter = std::function<void(const KitPlan&)>;

class KitBatch {
public:
    // sharedNamesHint follows the warning of shared sample names: how this client makes a kit of
    // unique copies, where it has a way other than the question. leftOutHint follows the list of
    // sounds that a kit of KitSounds::wavFiles leaves out: how this client has them decoded.
    KitBatch(JobUi& ui, SharedNameChoice choice, std::string_view sharedNamesHint = {}, KitSounds sounds = KitSounds::wavFiles,
             std::string_view leftOutHint = {})
        : ui_(ui), choice_(choice), sharedNamesHint_(sharedNamesHint), sounds_(sounds), leftOutHint_(leftOutHint) {}

    // One folder's kit: planned (askAndPlanKit), refused when one of its files is one that the
    // batch reads or has written ("Cannot write PATH: REASON"), or would replace a file that its
    // folder's record does not list (refuseWhatWouldBeReplaced), otherwise handed to write (without
    // one, writeKitPlan writes it) and followed by the warning of shared sample names, which names
    // the kit. A file that
    // cannot be written is reported and ends this kit only. Returns the program's path; nullopt
    // when the folder gave no kit, the user having been told why (of an empty folder text, nothing).
    std::optional<std::string> run(std::string_view folder, const KitWriter& write = {});

    // Whether some folder gave no kit: a folder that cannot be read, no sounds, copies that cannot
    // be made, a refusal or a file that could not be written.
    bool failed() const { return failed_; }

private:
    JobUi& ui_;
    SharedNameChoice choice_;
    std::string sharedNamesHint_;
    KitSounds sounds_;
    std::string leftOutHint_;
    CommandFiles files_;
    bool failed_ = false;
};

}  // namespace tembrola
