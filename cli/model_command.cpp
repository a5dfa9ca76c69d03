/*
 * Registers the model subcommand, which turns sound file names into programs shaped by a named
 * model. Small tables pair the words of the command line with enum values or fields, and two
 * validator factories check arguments while parsing. The callback then checks the combinations of
 * options that parsing cannot, settles the model's values, plans all the programs and only then
 * lists or writes them. Refused files set the exit code without stopping the others, while a file
 * that cannot be written ends the batch.
 */
#include <charconv>
#include <memory>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "cli/cli_words.h"
#include "cli/commands.h"
#include "cli/program_listing.h"
#include "cli/plan_listing.h"
#include "files/atomic_file.h"
#include "jobui/console_ui.h"
#include "topmodel/top_model.h"

namespace tembrola {
namespace {

// A row pairs the word typed after --model with its enum value; oneOf and lookUp both rely on the
// member being called name.
struct ModelName {
    const char* name;
    ModelKind model;
};
// The order shows in messages, "simple, moog-bass, pad or custom", and the first row is what
// lookUp falls back on.
constexpr ModelName kModelNames[] = {
    {"simple", ModelKind::simple},
    {"moog-bass", ModelKind::moogBass},
    {"pad", ModelKind::pad},
    {"custom", ModelKind::custom},
};

// Has the same name member as ModelName, so the same two templates serve both tables.
struct PortamentoName {
    const char* name;
    PortamentoMode mode;
};
// Off comes first, so it is also the fallback of lookUp, in agreement with the request's default.
constexpr PortamentoName kPortamentoNames[] = {
    {"off", PortamentoMode::off},
    {"time", PortamentoMode::time},
    {"rate", PortamentoMode::rate},
};

// The custom model's value options, with the model dialog's ranges.
struct ValueOption {
    const char* flag;
    // A pointer to member lets one loop both bind the option to its field and ask valueField for
    // that field's maximum.
    int ModelValues::*value;
    const char* help;
};
// Each row becomes an option that is accepted only with --model custom. A new row needs no other
// change here, as registration and that check both follow from the table.
constexpr ValueOption kValueOptions[] = {
    {"--cutoff", &ModelValues::cutOff, "Filter cutoff"},
    {"--resonance", &ModelValues::resonance, "Filter resonance"},
    {"--attack", &ModelValues::ampA, "Amplitude envelope attack"},
    {"--decay", &ModelValues::ampD, "Amplitude envelope decay"},
    {"--sustain", &ModelValues::ampS, "Amplitude envelope sustain"},
    {"--release", &ModelValues::ampR, "Amplitude envelope release"},
    {"--r1", &ModelValues::r1, "Filter envelope rate 1"},
    {"--r2", &ModelValues::r2, "Filter envelope rate 2"},
    {"--r3", &ModelValues::r3, "Filter envelope rate 3"},
    {"--r4", &ModelValues::r4, "Filter envelope rate 4"},
    {"--l1", &ModelValues::l1, "Filter envelope level 1"},
    {"--l2", &ModelValues::l2, "Filter envelope level 2"},
    {"--l3", &ModelValues::l3, "Filter envelope level 3"},
    {"--l4", &ModelValues::l4, "Filter envelope level 4"},
};

// Accepts plain decimal digits within 0..max and hands CLI11 the number without leading zeros
// (it would read "010" as octal).
CLI::Validator valueRange(int max) {
    // Serves as the validator's description, the text the help shows for the range, such as "0-99"
    // for a maximum of 99.
    const std::string range = "0-" + std::to_string(max);
    return CLI::Validator(
        [max](std::string& text) -> std::string {
            int number = 0;
            const char* end = text.data() + text.size();
            // from_chars skips no blanks and takes no plus sign, and stops at the first character
            // that is not a digit. So " 5" and "+5" give an error, "5x" leaves stop short of end,
            // and a number too big for int is reported as out of range.
            const auto [stop, error] = std::from_chars(text.data(), end, number);
            if (text.empty() || error != std::errc() || stop != end || number < 0 || number > max) {
                return "must be an integer from 0 to " + std::to_string(max);
            }
            // With a maximum of 99, "007" is parsed as 7 and becomes "7". The change counts only
            // because the validator is attached with transform(), which passes the rewritten text
            // on.
            text = std::to_string(number);
            return {};
        },
        range);
}

// Takes the array by reference, so N is deduced and the validator can keep referring to the table.
// The table must therefore outlive the validator, as the two namespace-scope ones do.
template <class Entry, std::size_t N>
CLI::Validator oneOf(const Entry (&entries)[N]) {
    std::string choices, names;
    for (std::size_t i = 0; i < N; ++i) {
        // The separator goes before each name but the first, and is " or " before the last: three
        // entries give "off, time or rate" here and "off|time|rate" in names.
        choices += (i == 0 ? "" : i + 1 == N ? " or " : ", ") + std::string(entries[i].name);
        names += (i == 0 ? "" : "|") + std::string(entries[i].name);
    }
    return CLI::Validator(
        [&entries, choices](std::string& text) -> std::string {
            // The comparison is exact, so "Pad" is refused where "pad" is accepted.
            for (const Entry& entry : entries) {
                if (text == entry.name) return {};
            }
            return "must be " + choices;
        },
        names);
}

// Returns a copy of the row with this name. The names passed in are either defaults found in the
// tables or have been through oneOf, so the first row is returned only as a last resort.
template <class Entry, std::size_t N>
auto lookUp(const Entry (&entries)[N], const std::string& name) {
    for (const Entry& entry : entries) {
        if (name == entry.name) return entry;
    }
    return entries[0];
}

struct ModelRequest {
    // The two words stay text until the callback looks them up, so each default must be a name in
    // its table.
    std::string model = "simple";
    std::string portamento = "off";
    bool legato = false;
    ModelValues values = kSimpleValues;  // custom starts from Simple's values
    std::vector<std::string> files;
    bool convertSounds = false;
    bool dryRun = false;
    bool json = false;
};

// Only the names are used, so a sound that is not there still gets its program; the user may
// have mistyped the name, though.
void noteMissingSounds(JobUi& ui, const ModelPlan& plan) {
    for (const std::string& file : plan.missingSounds) ui.showMessage("Note: " + file + " is not there; its program is written from the name alone");
}

}  // namespace

// model [--model NAME] [custom values] FILE...: one program beside each sound file.
void addModelCommand(CLI::App& app, CommandContext& context) {
    CLI::App* command = app.add_subcommand("model", "Write one program beside each .wav FILE, shaped by a model");
    // Shared with the callback, which runs after this function has returned, while the options
    // write into its members.
    auto request = std::make_shared<ModelRequest>();
    command->add_option("--model", request->model, "simple writes FILE.s3p; moog-bass, pad and custom add _B, _P, _C. Only custom takes the value options, starting from simple's values")
        ->check(oneOf(kModelNames))
        ->capture_default_str();

    // Gathers the options that only the custom model takes, for the callback to go through. The
    // pointers stay valid because the command owns its options.
    std::vector<CLI::Option*> customOptions;
    for (const ValueOption& option : kValueOptions) {
        customOptions.push_back(command->add_option(option.flag, request->values.*option.value, option.help)->transform(valueRange(valueField(option.value).maximum)));
    }
    customOptions.push_back(command->add_option("--portamento", request->portamento, "Portamento mode (default off)")->check(oneOf(kPortamentoNames)));
    // Kept in a variable of its own as well as in the list, because the callback also checks it
    // against the portamento mode.
    CLI::Option* portamentoValue = command->add_option("--portamento-value", request->values.portamentoValue, "Portamento value, with --portamento time or rate")
                                       ->transform(valueRange(valueField(&ModelValues::portamentoValue).maximum));
    customOptions.push_back(portamentoValue);
    customOptions.push_back(command->add_flag("--legato", request->legato, "Legato on"));
    command->add_option("FILE", request->files, "Sound files (only the names of .wav files are used)")->required();
    command->add_flag("--convert-sounds", request->convertSounds,
                      std::string("Take FLAC, AIFF and Ogg sounds too: each sound that is not a 16-bit PCM WAV file is decoded into "
                                  "FOLDER/FOLDER") +
                          kConvertedModelSuffix + "/SAMPLE.wav, its program beside it");
    CLI::Option* dryRun = command->add_flag("--dry-run", request->dryRun, "Print what would be written, and write nothing");
    command->add_flag("--json", request->json, "With --dry-run: one JSON document per file")->needs(dryRun);

    command->callback([&context, request, customOptions, portamentoValue] {
        const ModelKind model = lookUp(kModelNames, request->model).model;
        if (model != ModelKind::custom) {
            for (const CLI::Option* option : customOptions) {
                // count() tells whether the option was given, whatever its value, so even a value
                // equal to the default is refused with another model.
                if (option->count() != 0) throw CLI::ValidationError(option->get_name(), "only with --model custom");
            }
        }
        ModelConversion conversion{model, presetValues(model)};
        if (model == ModelKind::custom) {
            // The whole struct is copied first. The mode and legato are parsed into separate
            // members of the request, so setting them before this copy would lose them.
            conversion.values = request->values;
            conversion.values.portamento = lookUp(kPortamentoNames, request->portamento).mode;
            conversion.values.legato = request->legato;
            // An off portamento has no value; one given would silently do nothing.
            if (conversion.values.portamento == PortamentoMode::off && portamentoValue->count() != 0) {
                throw CLI::ValidationError(portamentoValue->get_name(), "only with --portamento time or rate");
            }
        }

        // The checks above throw before this point, so a wrong combination of options ends the
        // command with nothing planned or written.
        ConsoleUi ui(context.err, context.errIsTerminal);
        // All the files are planned before the first is written, so refusals and missing sounds
        // are reported ahead of any output.
        const ModelPlan plan = planModelPrograms(conversion, eachInputOnce(ui, request->files),
                                                 request->convertSounds ? ModelSounds::convert : ModelSounds::wavFiles);
        noteMissingSounds(ui, plan);
        showRefusals(ui, plan, kConvertSoundHint);
        // Refusals make the command fail in the end, but the programs that could be planned are
        // still listed or written.
        if (!plan.refusals.empty()) context.exitCode = 1;
        if (request->dryRun) {
            PlanListing listing(context.out, request->json);
            for (std::size_t i = 0; i < plan.programs.size(); ++i) {
                // waves runs parallel to programs: entry i is set when program i needs its sound
                // decoded first, and that wave is listed ahead of its program.
                if (plan.waves[i]) listing.decode(*plan.waves[i]);
                listing.program(plan.programs[i]);
            }
            if (plan.unwritable) {
                // Where the real batch would end, with its message.
                ui.showMessage(plan.unwritable->what());
                // The programs planned up to here have already been listed. Returning skips the
                // warning about shared names, as the failed write below does.
                context.exitCode = 1;
                return;
            }
        } else {
            try {
                // Each path as it is written, so that those written before a failure are printed.
                writeModelPlan(ui, plan, [&context](const std::string& path) { context.out << nameOn(context.out, path) << '\n'; });
            } catch (const FileError& e) {
                // As in the application, the batch ends at the file that could not be written.
                ui.showMessage(e.what());
                context.exitCode = 1;
                return;
            }
        }
        // Reached after a full listing as well as after a full write, so a dry run gives the same
        // warning.
        warnOfSharedNames(ui, plan);
    });
}

}  // namespace tembrola
