#pragma once
// A small bank for the desktop's SoundFont conversion: one preset, "Lead" (bank 0, program 0),
// over one instrument whose zones each play a sample of their own on keys of their own. Each
// sample holds 200 points, with guard points around it.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/soundfont/bank_builder.h"

namespace tembrola::testing {

// Generators by the format's numbers.
constexpr std::uint16_t kPanGenerator = 17, kInstrumentGenerator = 41, kKeyRangeGenerator = 43, kSampleIdGenerator = 53;

constexpr std::uint32_t kLeadSamplePoints = 200, kLeadSampleStride = 300, kLeadFirstSample = 100;

struct LeadZone {
    std::string sample;
    std::uint8_t low, high;
};

// pan: the preset's zone sets a pan, which a program cannot carry: the conversion reports it.
inline std::vector<std::uint8_t> leadBank(const std::vector<LeadZone>& zones, bool pan = false) {
    TestBank bank;
    bank.points = kLeadFirstSample + kLeadSampleStride * static_cast<std::uint32_t>(zones.size());
    TestInstrument instrument{"Lead", {}};
    for (std::size_t i = 0; i < zones.size(); ++i) {
        const std::uint32_t start = kLeadFirstSample + kLeadSampleStride * static_cast<std::uint32_t>(i);
        bank.samples.push_back({zones[i].sample, start, start + kLeadSamplePoints, 0, 0});
        instrument.zones.push_back({{range(kKeyRangeGenerator, zones[i].low, zones[i].high), amount(kSampleIdGenerator, static_cast<std::int16_t>(i))}});
    }
    bank.instruments = {instrument};
    TestZone presetZone{{amount(kInstrumentGenerator, 0)}};
    if (pan) presetZone.generators.insert(presetZone.generators.begin(), amount(kPanGenerator, 250));
    bank.presets = {{"Lead", 0, 0, {presetZone}}};
    return buildBank(bank).bytes;
}

// A wave of n mono 16-bit points: RIFF's 12 bytes, "fmt " 8 + 16, "smpl" 8 + 36 (no loop),
// "data" 8 + 2n.
constexpr std::uintmax_t leadWaveSize(std::uint32_t points = kLeadSamplePoints) { return 12 + 24 + 44 + 8 + 2 * std::uintmax_t{points}; }

// Program files: 408 bytes and 397 more per keygroup.
constexpr std::uintmax_t leadProgramSize(std::size_t keygroups) { return 408 + 397 * std::uintmax_t{keygroups}; }

}  // namespace tembrola::testing
