/*
 * Converts SoundFont banks one after another with a single converter and gathers a line per bank
 * for one closing message. Folders are settled first, because a cancelled chooser must leave
 * everything untouched. The loop then gives the converter each bank's folder, converts, and puts
 * the kept messages under that bank's line. A stop or a FileError ends the converting but not the
 * loop, so the remaining banks are listed too.
 */
#include "app/soundfont_job.h"

#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "app/folder_beside.h"
#include "app/kept_messages.h"
#include "files/file_error.h"
#include "files/messages.h"
#include "files/path_text.h"
#include "files/target_check.h"
#include "instrument/instrument_plan.h"
#include "soundfont/soundfont_conversion.h"

namespace tembrola {

void runSoundFontBanks(JobUi& ui, std::span<const std::string> bankPaths, std::string_view initialFolder) {
    // The folder for the banks that cannot be converted where they lie, asked before anything is written.
    const std::vector<NotBeside> notBeside =
        inputsNotConvertibleBeside(bankPaths, [](const std::string& bank) { return instrumentOutputFolder(bank, {}); });
    // An empty entry means beside the bank: if only the second of three banks is refused there,
    // this becomes empty, chosen, empty.
    std::vector<std::string> outputFolders(bankPaths.size());
    if (!notBeside.empty()) {
        const NotBeside& first = notBeside.front();
        const std::optional<std::string> chosen =
            ui.chooseFolder(soundFontOutputFolderTitle(bankPaths[first.input], first.folder, first.reason, notBeside.size() - 1), initialFolder);
        if (!chosen || chosen->empty()) return;
        for (const NotBeside& bank : notBeside) outputFolders[bank.input] = *chosen;
    }

    KeptMessages kept(ui);
    SoundFontConverter converter(kept, SoundFontOptions{});
    converter.readsBanks(bankPaths);
    std::vector<std::string> lines;
    std::size_t converted = 0;
    bool ended = false;  // by a stop, or by a file that could not be written
    for (std::size_t i = 0; i < bankPaths.size(); ++i) {
        const std::string& bank = bankPaths[i];
        if (ended) {
            lines.push_back(soundFontNotConverted(bank));
            continue;
        }
        converter.setOutputFolder(outputFolders[i]);
        // Stays 1 when convertBank throws, so the bank is listed as not converted and left out of
        // the count.
        int refused = 1;
        try {
            refused = converter.convertBank(bank, i + 1, bankPaths.size());
        } catch (const FileError& error) {
            kept.showMessage(error.what());
            ended = true;
        }
        const std::string folder = instrumentOutputFolder(bank, outputFolders[i]);
        // The stop is tested first: a bank cut short is reported as stopped whatever number
        // convertBank returned.
        const std::string line = converter.stopped() ? soundFontStoppedIn(bank, folder)
                                 : refused == 0      ? soundFontConvertedInto(bank, folder)
                                                     : soundFontNotConverted(bank);
        lines.push_back(indentedUnder(line, kept.take()));
        converted += refused == 0 ? 1 : 0;
        ended = ended || converter.stopped();
    }

    // One refused bank out of three is enough to leave the button's caption alone; the closing
    // message appears either way.
    if (!converter.stopped() && converted == bankPaths.size()) ui.showDoneCaption(JobButton::soundFont);
    std::string text = converter.stopped() ? std::string(kConversionStopped) : soundFontDoneHeading(converted, bankPaths.size());
    text += "\n";
    for (const std::string& line : lines) text += "\n" + line;
    ui.showMessage(text);
}

void runSoundFontConversion(JobUi& ui, std::string_view initialFolder) {
    const std::optional<std::vector<std::string>> banks = ui.chooseFiles(kSoundFontFileFilter);
    if (!banks) return;
    runSoundFontBanks(ui, *banks, initialFolder);
}

}  // namespace tembrola
