// The functions a batch spends its time in, measured in memory.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "automakit/automakit.h"
#include "awave/awave_text.h"
#include "programfile/program_file.h"
#include "programfile/shared_names.h"
#include "soundfont/soundfont.h"
#include "tests/soundfont/bank_builder.h"
#include "wave/unity_note.h"
#include "wave/wave_writer.h"

namespace tembrola {
namespace {

// A listing is read without anyone to show a message to.
class SilentUi : public JobUi {
public:
    void showMessage(std::string_view) override {}
    bool askYesNo(std::string_view) override { return false; }
    void drainMessages() override {}
    bool cancelRequested() override { return false; }
    std::optional<std::string> chooseFolder(std::string_view, std::string_view) override { return std::nullopt; }
    std::optional<std::vector<std::string>> chooseFiles(std::string_view) override { return std::nullopt; }
    void showDone() override {}
    void showProgress(const ConversionProgress&) override {}
};

std::vector<std::string> kitSampleNames() {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < kMaxKitSounds; ++i) names.push_back(sampleNameFromPath("Sound " + std::to_string(i) + ".wav"));
    return names;
}

// The whole kit: 61 keygroup blocks with their defaults, the program block, the file image.
void BM_BuildKitImage(benchmark::State& state) {
    const std::vector<std::string> names = kitSampleNames();
    for (auto _ : state) {
        std::vector<std::uint8_t> image = buildKitImage("DRUMS       ", names);
        benchmark::DoNotOptimize(image.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * programFileSize(kMaxKitSounds)));
}
BENCHMARK(BM_BuildKitImage);

// The image alone, from blocks already built.
void BM_AssembleProgramFile(benchmark::State& state) {
    ProgramBlock program{};
    applyProgramDefaults(program);
    std::vector<KeygroupBlock> keygroups;
    for (const std::string& name : kitSampleNames()) keygroups.push_back(prepareKeygroupBlock(name));
    for (auto _ : state) {
        ProgramFile image = assembleProgramFile(program, keygroups);
        benchmark::DoNotOptimize(image.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * programFileSize(kMaxKitSounds)));
}
BENCHMARK(BM_AssembleProgramFile);

// The largest listing the reader takes: 20 layers of 99 entries, with Windows line breaks.
std::string largestListing() {
    static constexpr const char* kNotes[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    std::string text = "Exported from Awave\r\ninstrument 'Grand Piano Layered'\r\n";
    for (std::size_t layer = 0; layer < kAwaveMaxLayers; ++layer) {
        text += "Layer: " + std::to_string(layer) + "\r\nkeyrange root waveform\r\n";
        for (std::size_t entry = 0; entry < kAwaveMaxWaveforms; ++entry) {
            const std::string note = std::string(kNotes[entry % 12]) + std::to_string(entry / 12);
            text += note + ".." + note + " " + note + " 'Samples\\Piano layer " + std::to_string(layer) + " note " +
                    std::to_string(entry) + "'\r\n";
        }
        text += "Total " + std::to_string(kAwaveMaxWaveforms) + " waveforms\r\n";
    }
    text += "Total size: 123456789 bytes\r\n";
    return text;
}

void BM_ReadAwaveText(benchmark::State& state) {
    const std::string text = largestListing();
    SilentUi ui;
    for (auto _ : state) {
        std::istringstream in(text);
        std::optional<AwaveInstrument> instrument = readAwaveText(in, ui);
        if (!instrument || instrument->layers.size() != kAwaveMaxLayers) {
            state.SkipWithError("the listing was not read whole");
            break;
        }
        benchmark::DoNotOptimize(instrument->layers.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadAwaveText);

// "RIFF", its size, "WAVE", a 16-byte "fmt " chunk, a data chunk of dataBytes, then zeros to
// length, all inside the RIFF size.
std::vector<std::uint8_t> waveWithZeros(std::size_t dataBytes, std::size_t length) {
    std::vector<std::uint8_t> wave(length, 0);
    const auto put = [&wave](std::size_t at, std::string_view text) { std::copy(text.begin(), text.end(), wave.begin() + static_cast<std::ptrdiff_t>(at)); };
    const auto put32 = [&wave](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) wave[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    put(0, "RIFF");
    put32(4, static_cast<std::uint32_t>(length - 8));
    put(8, "WAVEfmt ");
    put32(16, 16);
    put32(20, 0x00020001);  // PCM, stereo
    put32(24, 44100);
    put(36, "data");
    put32(40, static_cast<std::uint32_t>(dataBytes));
    std::fill_n(wave.begin() + 44, dataBytes, 0x55);
    return wave;
}

// The walk over a wave whose short data chunk is followed by 64 MiB of zeros: 8 million empty chunks.
void BM_PlanUnityNoteOverEmptyChunks(benchmark::State& state) {
    constexpr std::size_t kLength = 64 << 20;
    const std::vector<std::uint8_t> bytes = waveWithZeros(4096, kLength);
    MemoryWaveSource wave(bytes);
    for (auto _ : state) {
        std::optional<UnityNotePlan> plan = planUnityNote(wave);
        benchmark::DoNotOptimize(plan);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kLength));
}
BENCHMARK(BM_PlanUnityNoteOverEmptyChunks)->Unit(benchmark::kMillisecond);

// The walk over an ordinary wave: fmt and data, nothing after it.
void BM_PlanUnityNoteOrdinary(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = waveWithZeros(1 << 20, (1 << 20) + 44);
    MemoryWaveSource wave(bytes);
    for (auto _ : state) {
        std::optional<UnityNotePlan> plan = planUnityNote(wave);
        benchmark::DoNotOptimize(plan);
    }
}
BENCHMARK(BM_PlanUnityNoteOrdinary);

// A stereo pair of 1 Mi frames, two 16-bit mono ranges, made into a wave's samples in pieces of
// 1 MiB as the writer asks for them (no file).
void BM_PairSamples(benchmark::State& state, PairLayout layout) {
    constexpr std::uint64_t kFrames = 1 << 20;
    std::vector<std::uint8_t> bytes(4 * kFrames);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 31);
    MemoryWaveSource source(bytes);
    std::vector<std::uint8_t> piece(1 << 20);
    for (auto _ : state) {
        const SampleStream stream = pairSamples(source, 0, 2 * kFrames, kFrames, layout);
        for (std::uint64_t done = 0; done < stream.length; done += piece.size()) {
            const std::span<std::uint8_t> next = std::span(piece).first(static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), stream.length - done)));
            if (!stream.produce(next)) {
                state.SkipWithError("the pair was not read whole");
                return;
            }
            benchmark::DoNotOptimize(next.data());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK_CAPTURE(BM_PairSamples, interleaved, PairLayout::interleaved);
BENCHMARK_CAPTURE(BM_PairSamples, mixed, PairLayout::mixed);

// The preset data of a General MIDI bank of 148 MB (Debian's fluid-soundfont-gm, which
// scripts/setup.sh brings in with fluid-soundfont-gs): the chunk walk, the checks and every
// preset's zones, read from the file; the sample points stay in it.
void BM_ReadSoundFontPresetData(benchmark::State& state) {
    const std::filesystem::path bank = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
    for (auto _ : state) {
        SoundFontRead read = readSoundFontFile(bank);
        if (!read.bank) {
            state.SkipWithError(read.failure.c_str());
            break;
        }
        state.counters["presets"] = static_cast<double>(read.bank->presets.size());
        benchmark::DoNotOptimize(read.bank->presets.data());
    }
}
BENCHMARK(BM_ReadSoundFontPresetData)->Unit(benchmark::kMillisecond);

// A bank of 145 KB whose instrument has a global zone of 8,000 modulators over 8,000 zones: the
// zones inherit them, which must cost the zones and the modulators, not their product.
void BM_ReadSoundFontInheritedModulators(benchmark::State& state) {
    constexpr std::uint16_t kZones = 8000, kSampleId = 53, kAttenuation = 48;
    testing::TestBank bank;
    bank.presets = {{"Pad", 0, 0, {{{{41, 0}}}}}};
    testing::TestInstrument& instrument = bank.instruments.emplace_back(testing::TestInstrument{"Pad", {}});
    testing::TestZone& global = instrument.zones.emplace_back();
    for (std::uint16_t m = 0; m < kZones; ++m) global.modulators.push_back({m, kAttenuation, 1});
    for (std::uint16_t z = 0; z < kZones; ++z) instrument.zones.push_back({{{kSampleId, 0}}});
    bank.samples = {{"Pad", 100, 600, 200, 500}};
    const testing::BuiltBank built = testing::buildBank(bank);
    for (auto _ : state) {
        MemoryBankSource source(built.bytes);
        SoundFontRead read = readSoundFont(source);
        if (!read.bank) {
            state.SkipWithError(read.failure.c_str());
            break;
        }
        benchmark::DoNotOptimize(read.bank->presets.data());
    }
    state.counters["bank bytes"] = static_cast<double>(built.bytes.size());
}
BENCHMARK(BM_ReadSoundFontInheritedModulators)->Unit(benchmark::kMillisecond);

// 40,000 waves of one name, as a bank of that many presets of one sample name asks for: numbered
// in one pass, not each from 2 again.
void BM_UniqueSampleNamesOfOneName(benchmark::State& state) {
    const std::vector<std::string> names(40000, "PIANO");
    for (auto _ : state) benchmark::DoNotOptimize(uniqueSampleNames(names).data());
}
BENCHMARK(BM_UniqueSampleNamesOfOneName)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tembrola

BENCHMARK_MAIN();
