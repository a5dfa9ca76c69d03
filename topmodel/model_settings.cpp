/*
 * Turns a model's numbers into the text record that an OK on the dialog would give, and reads
 * typed text back as a number. presetValues picks the numbers, settingsFromValues writes them out
 * through the shared field table, and parseDecimal reads one field's text without ever reporting
 * an error.
 */
#include "topmodel/model_settings.h"

#include <string>

namespace tembrola {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string portamentoModeText(PortamentoMode mode) {
    switch (mode) {
        case PortamentoMode::time:
            return "Time";
        case PortamentoMode::rate:
            return "Rate";
        case PortamentoMode::off:
            break;
    }
    return "Off";
}

}  // namespace

const ModelValues& presetValues(ModelKind model) {
    switch (model) {
        case ModelKind::moogBass:
            return kMoogBassValues;
        case ModelKind::pad:
            return kPadValues;
        case ModelKind::simple:
        case ModelKind::custom:
            break;
    }
    return kSimpleValues;
}

ModelSettings settingsFromValues(ModelKind model, const ModelValues& values) {
    ModelSettings settings;
    settings.model = static_cast<std::int32_t>(model);
    // A field without an entry in kValueFields would stay an empty text here, which parseDecimal
    // reads as 0.
    for (const ValueField& field : kValueFields) settings.*field.text = std::to_string(values.*field.value);
    settings.portamentoMode = portamentoModeText(values.portamento);
    settings.legato = values.legato ? 1 : 0;
    return settings;
}

std::int64_t parseDecimal(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && isBlank(text[at])) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    // Unsigned arithmetic wraps modulo 2^64, which keeps every low bit of an over-long number.
    std::uint64_t magnitude = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) magnitude = magnitude * 10 + static_cast<std::uint64_t>(text[at] - '0');
    // Negating while still unsigned avoids signed overflow: "-1" gives 2^64 - 1, which converts to
    // -1.
    return static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
}

}  // namespace tembrola
