#pragma once
// What the model dialog shows and fills, and the values of the three fixed models. One table
// serves the dialog, the batch tool and the tests.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tembrola {

enum class ModelKind : std::int32_t { simple = 0, moogBass = 1, pad = 2, custom = 3 };
enum class PortamentoMode : int { off = 0, time = 1, rate = 2 };  // drop-down index

// The record the dialog fills on OK: value texts exactly as the fields hold them.
struct ModelSettings {
    std::int32_t model = 0;  // a ModelKind
    std::string filterEnvR1, filterEnvR2, filterEnvR3, filterEnvR4;
    std::string filterEnvL1, filterEnvL2, filterEnvL3, filterEnvL4;
    std::string ampEnvS, ampEnvR, ampEnvD, ampEnvA;
    std::string resonance;
    std::string portamentoMode;  // "Time", "Rate" or "Off"
    std::string cutOff;
    std::string portamentoValue;
    std::int32_t legato = 0;
};

// The values one fixed model shows in the dialog.
struct ModelValues {
    PortamentoMode portamento;
    int portamentoValue;
    bool legato;
    int cutOff, resonance;
    int ampA, ampD, ampS, ampR;
    int r1, r2, r3, r4;
    int l1, l2, l3, l4;
};

// The largest number a value takes, in the dialog and from the batch tool.
inline constexpr int kValueMaximum = 99;
inline constexpr int kResonanceMaximum = 15;

// Each value: its text in the record, its number among the shown values, and its largest number.
// The dialog lays out its controls, and the batch tool its options, in this order.
struct ValueField {
    std::string ModelSettings::*text;
    int ModelValues::*value;
    int maximum;
};
inline constexpr ValueField kValueFields[] = {
    {&ModelSettings::portamentoValue, &ModelValues::portamentoValue, kValueMaximum},
    {&ModelSettings::cutOff, &ModelValues::cutOff, kValueMaximum},
    {&ModelSettings::resonance, &ModelValues::resonance, kResonanceMaximum},
    {&ModelSettings::ampEnvA, &ModelValues::ampA, kValueMaximum},
    {&ModelSettings::ampEnvD, &ModelValues::ampD, kValueMaximum},
    {&ModelSettings::ampEnvS, &ModelValues::ampS, kValueMaximum},
    {&ModelSettings::ampEnvR, &ModelValues::ampR, kValueMaximum},
    {&ModelSettings::filterEnvR1, &ModelValues::r1, kValueMaximum},
    {&ModelSettings::filterEnvR2, &ModelValues::r2, kValueMaximum},
    {&ModelSettings::filterEnvR3, &ModelValues::r3, kValueMaximum},
    {&ModelSettings::filterEnvR4, &ModelValues::r4, kValueMaximum},
    {&ModelSettings::filterEnvL1, &ModelValues::l1, kValueMaximum},
    {&ModelSettings::filterEnvL2, &ModelValues::l2, kValueMaximum},
    {&ModelSettings::filterEnvL3, &ModelValues::l3, kValueMaximum},
    {&ModelSettings::filterEnvL4, &ModelValues::l4, kValueMaximum},
};

// The field of a shown value.
constexpr const ValueField& valueField(int ModelValues::*value) {
    for (const ValueField& field : kValueFields) {
        if (field.value == value) return field;
    }
    return kValueFields[0];  // every value has its field
}

inline constexpr ModelValues kSimpleValues{PortamentoMode::off, 0, false, 99, 0, 0, 0, 99, 45, 0, 0, 0, 0, 0, 0, 0, 0};
inline constexpr ModelValues kMoogBassValues{PortamentoMode::time, 17, false, 0, 0, 0, 60, 0, 60, 0, 50, 0, 50, 90, 0, 0, 0};
inline constexpr ModelValues kPadValues{PortamentoMode::off, 0, false, 99, 0, 80, 60, 99, 85, 0, 0, 0, 0, 0, 0, 0, 0};

// The values shown for a fixed model (custom starts from Simple's).
const ModelValues& presetValues(ModelKind model);

// The record an OK on the dialog would give for these shown values.
ModelSettings settingsFromValues(ModelKind model, const ModelValues& values);

// Reads a number as the program reads typed numbers: leading white space and one sign allowed,
// reading stops at the first non-digit, no digits give 0. Wraps instead of overflowing, so the
// low 8 bits are always right.
std::int64_t parseDecimal(std::string_view text);

}  // namespace tembrola
