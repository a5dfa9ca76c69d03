/*
 * Supplies the --list handler for one instrument format and hands it, keyed by that format's
 * command, to the shared templates that register the commands and build their manual. Both public
 * functions at the end read the same table, so the commands and the manual agree on which of them
 * offer --list. The handler reads one bank at a time and writes it as text or as a JSON document,
 * so a bank that cannot be read costs only its own listing.
 */
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/instrument_command.h"
#include "cli/instrument_manual.h"
#include "cli/program_listing.h"
#include "files/path_text.h"
#include "files/text_encoding.h"
#include "formats/instrument_formats.h"

namespace tembrola {
namespace {

// Pads each number with zeros to three digits: bank 0 and program 12 give "000-012". A longer
// number is kept whole.
std::string numbered(unsigned bank, unsigned program) {
    const auto three = [](unsigned value) {
        std::string text = std::to_string(value);
        // The size is tested before subtracting because it is unsigned: for four digits, 3 - 4
        // would wrap round to an enormous count of zeros.
        return std::string(text.size() < 3 ? 3 - text.size() : 0, '0') + text;
    };
    return three(bank) + "-" + three(program);
}

// --list: each preset's numbers, name and zones, the way the conversion names its programs.
int listPresets(const std::vector<std::string>& banks, CommandContext& context, bool json) {
    // Once a bank fails this stays 1, even if later banks are listed without trouble.
    int status = 0;
    for (const std::string& path : banks) {
        const SoundFontRead read = readSoundFontFile(toFsPath(path));
        if (!read.bank) {
            context.err << escapedText(read.failure) << '\n';
            status = 1;
            continue;
        }
        // inPresetOrder takes the indices to put in order; the listing covers the whole bank, so
        // all of them go in.
        std::set<std::size_t> every;
        for (std::size_t p = 0; p < read.bank->presets.size(); ++p) every.insert(p);
        const std::vector<std::size_t> order = inPresetOrder(read.bank->presets, every);
        if (json) {
            nlohmann::json presets = nlohmann::json::array();
            for (std::size_t p : order) {
                const SoundFontPreset& preset = read.bank->presets[p];
                presets.push_back({{"bank", preset.bank}, {"program", preset.program}, {"name", escapedText(preset.name)}, {"zones", preset.zones.size()}});
            }
            nlohmann::json document = nlohmann::json::object();
            setPathJson(document, "bank", path);
            document["presets"] = std::move(presets);
            context.out << jsonLine(document) << '\n';
            continue;
        }
        context.out << nameOn(context.out, path) << '\n';
        for (std::size_t p : order) {
            const SoundFontPreset& preset = read.bank->presets[p];
            context.out << "  " << numbered(preset.bank, preset.program) << "  " << escapedText(preset.name) << "  (" << preset.zones.size() << (preset.zones.size() == 1 ? " zone)\n" : " zones)\n");
        }
    }
    return status;
}

const InputListings kListings{{SoundFontFormat::kWords.command, {"Print each bank's presets with their numbers and zone counts", listPresets}}};

}  // namespace

void addInstrumentFormatCommands(CLI::App& app, CommandContext& context) { addInstrumentCommands<InstrumentFormats>(app, context, kListings); }

InstrumentManual instrumentFormatsManual() {
    // The set holds views, not copies, of the commands' text, which stays in place while the
    // manual is built.
    std::set<std::string_view> listed;
    for (const auto& [command, listing] : kListings) listed.insert(command);
    return instrumentManual<InstrumentFormats>(listed);
}

}  // namespace tembrola
