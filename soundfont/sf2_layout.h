#pragma once
// The layout of a SoundFont bank (".sf2", and the compressed ".sf3" of version 3) as far as the
// program reads it: the RIFF form and its three lists, the nine record chunks of the preset data with
// their field offsets, the generator numbers and the sample type bits. Numbers are little-endian;
// offsets count from a record's start.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tembrola::sf2 {

// A RIFF file: "RIFF", the size of what follows, the form type, then chunks of an id, a body size
// and the body, padded to an even length. (Some writers leave the pad byte out, at any level.)
using ChunkId = std::array<std::uint8_t, 4>;
inline constexpr ChunkId kRiff{'R', 'I', 'F', 'F'};
inline constexpr std::uint64_t kRiffSizeOffset = 4;
inline constexpr std::uint64_t kFormTypeOffset = 8;
inline constexpr std::uint64_t kFirstChunkOffset = 12;
inline constexpr std::uint64_t kChunkHeaderSize = 8;
inline constexpr std::uint64_t kChunkSizeOffset = 4;  // within the header

inline constexpr ChunkId kList{'L', 'I', 'S', 'T'};
inline constexpr ChunkId kBankForm{'s', 'f', 'b', 'k'};  // the RIFF form type
inline constexpr ChunkId kInfoList{'I', 'N', 'F', 'O'};
inline constexpr ChunkId kSampleList{'s', 'd', 't', 'a'};
inline constexpr ChunkId kPresetList{'p', 'd', 't', 'a'};
inline constexpr ChunkId kVersion{'i', 'f', 'i', 'l'};
inline constexpr ChunkId kBankName{'I', 'N', 'A', 'M'};
inline constexpr ChunkId kSamplePoints{'s', 'm', 'p', 'l'};
inline constexpr ChunkId kLowBytes{'s', 'm', '2', '4'};

inline constexpr std::uint64_t kListTypeSize = 4;  // a LIST's body opens with its type
inline constexpr std::uint64_t kVersionSize = 4;   // ifil: major u16, minor u16
inline constexpr std::uint64_t kVersionMinorOffset = 2;
inline constexpr std::uint64_t kMaxInfoText = 256;  // INFO texts, their terminating zero included
// The versions read: 2, and 3, whose samples may be compressed.
inline constexpr std::uint16_t kFirstMajorVersion = 2;
inline constexpr std::uint16_t kLastMajorVersion = 3;
inline constexpr std::uint16_t kLowBytesMajorVersion = 2;  // sm24 counts from 2.04 on
inline constexpr std::uint16_t kLowBytesMinorVersion = 4;
inline constexpr std::uint64_t kPointSize = 2;             // smpl: 16-bit signed points

// The record chunks of "pdta", in the order the bank holds them; each ends with a terminal record.
enum class Records : std::size_t { phdr, pbag, pmod, pgen, inst, ibag, imod, igen, shdr };
struct RecordChunk {
    ChunkId id;
    std::size_t size;  // bytes per record
};
inline constexpr std::array<RecordChunk, 9> kRecordChunks{{
    {{'p', 'h', 'd', 'r'}, 38},
    {{'p', 'b', 'a', 'g'}, 4},
    {{'p', 'm', 'o', 'd'}, 10},
    {{'p', 'g', 'e', 'n'}, 4},
    {{'i', 'n', 's', 't'}, 22},
    {{'i', 'b', 'a', 'g'}, 4},
    {{'i', 'm', 'o', 'd'}, 10},
    {{'i', 'g', 'e', 'n'}, 4},
    {{'s', 'h', 'd', 'r'}, 46},
}};
constexpr const RecordChunk& recordChunk(Records records) { return kRecordChunks[static_cast<std::size_t>(records)]; }

// Bags, generators, modulators, instruments and samples are found through 16-bit indices, so no
// record chunk needs more records than they reach, the terminal one included.
inline constexpr std::uint64_t kMaxRecords = 65536;

inline constexpr std::size_t kNameSize = 20;  // every name field: 20 bytes, zero-padded

// phdr: name, preset (program) u16, bank u16, first bag u16, library, genre, morphology (u32 each).
inline constexpr std::size_t kPresetProgramOffset = 20;
inline constexpr std::size_t kPresetBankOffset = 22;
inline constexpr std::size_t kPresetBagOffset = 24;
// inst: name, first bag u16.
inline constexpr std::size_t kInstrumentBagOffset = 20;
// pbag, ibag: first generator u16, first modulator u16.
inline constexpr std::size_t kBagGeneratorOffset = 0;
inline constexpr std::size_t kBagModulatorOffset = 2;
// pgen, igen: generator u16, amount (s16, or low and high byte of a range).
inline constexpr std::size_t kGeneratorOperOffset = 0;
inline constexpr std::size_t kGeneratorAmountOffset = 2;
// pmod, imod: source u16, destination u16, amount s16, amount source u16, transform u16; a
// conversion only needs to know whether a zone has any, which its bag's indices tell.
// shdr: name, start, end, loop start, loop end, rate (u32 each), original pitch u8, pitch
// correction s8 (cents), link u16, type u16. End and loop end are the first points after.
inline constexpr std::size_t kSampleStartOffset = 20;
inline constexpr std::size_t kSampleEndOffset = 24;
inline constexpr std::size_t kSampleLoopStartOffset = 28;
inline constexpr std::size_t kSampleLoopEndOffset = 32;
inline constexpr std::size_t kSampleRateOffset = 36;
inline constexpr std::size_t kSamplePitchOffset = 40;
inline constexpr std::size_t kSampleCorrectionOffset = 41;
inline constexpr std::size_t kSampleLinkOffset = 42;
inline constexpr std::size_t kSampleTypeOffset = 44;

// sampleType: one of the first four, possibly with the ROM bit or the compressed bit. A compressed
// sample is an Ogg Vorbis stream in smpl: its start and end are byte offsets into smpl (the end
// exclusive), its loop counts frames from the start of the decoded sound, and its rate is the
// stream's.
inline constexpr std::uint16_t kMonoSample = 1;
inline constexpr std::uint16_t kRightSample = 2;
inline constexpr std::uint16_t kLeftSample = 4;
inline constexpr std::uint16_t kLinkedSample = 8;
inline constexpr std::uint16_t kCompressedSample = 0x10;
inline constexpr std::uint16_t kRomSample = 0x8000;
inline constexpr std::uint64_t kLargestStream = 0xFFFFFFFF;  // the most frames a sample's 32-bit points count

// The generators, by their numbers in the bank.
namespace gen {
enum : std::uint16_t {
    startOffset = 0, endOffset = 1, loopStartOffset = 2, loopEndOffset = 3, startCoarseOffset = 4,
    modLfoToPitch = 5, vibLfoToPitch = 6, modEnvToPitch = 7, filterCutoff = 8, filterQ = 9,
    modLfoToFilterCutoff = 10, modEnvToFilterCutoff = 11, endCoarseOffset = 12, modLfoToVolume = 13,
    chorusSend = 15, reverbSend = 16, pan = 17,
    modLfoDelay = 21, modLfoFrequency = 22, vibLfoDelay = 23, vibLfoFrequency = 24,
    modEnvDelay = 25, modEnvAttack = 26, modEnvHold = 27, modEnvDecay = 28, modEnvSustain = 29, modEnvRelease = 30,
    keyToModEnvHold = 31, keyToModEnvDecay = 32,
    volEnvDelay = 33, volEnvAttack = 34, volEnvHold = 35, volEnvDecay = 36, volEnvSustain = 37, volEnvRelease = 38,
    keyToVolEnvHold = 39, keyToVolEnvDecay = 40,
    instrument = 41, keyRange = 43, velocityRange = 44, loopStartCoarseOffset = 45, fixedKey = 46, fixedVelocity = 47,
    attenuation = 48, loopEndCoarseOffset = 50, coarseTune = 51, fineTune = 52, sampleId = 53, sampleModes = 54,
    scaleTuning = 56, exclusiveClass = 57, overridingRootKey = 58,
};
}  // namespace gen
inline constexpr std::size_t kGeneratorCount = 61;  // numbers 0..60; 60 ends the list, the rest are unknown
inline constexpr std::int32_t kCoarseOffsetUnit = 32768;  // points per unit of a coarse offset

// How each generator number takes part in a zone.
enum class GeneratorUse : std::uint8_t {
    both,            // set at the instrument level; a preset-level value adds to it
    instrumentOnly,  // a preset-level value is ignored
    range,           // key or velocity range: a note must fall in those of both levels
    index,           // instrument (preset level) or sampleID (instrument level): ends a zone
    unused,          // unused or reserved numbers, and 60 and above: ignored
};
struct GeneratorInfo {
    std::string_view name;
    GeneratorUse use;
};
inline constexpr std::array<GeneratorInfo, kGeneratorCount> kGenerators{{
    {"startAddrsOffset", GeneratorUse::instrumentOnly},
    {"endAddrsOffset", GeneratorUse::instrumentOnly},
    {"startloopAddrsOffset", GeneratorUse::instrumentOnly},
    {"endloopAddrsOffset", GeneratorUse::instrumentOnly},
    {"startAddrsCoarseOffset", GeneratorUse::instrumentOnly},
    {"modLfoToPitch", GeneratorUse::both},
    {"vibLfoToPitch", GeneratorUse::both},
    {"modEnvToPitch", GeneratorUse::both},
    {"initialFilterFc", GeneratorUse::both},
    {"initialFilterQ", GeneratorUse::both},
    {"modLfoToFilterFc", GeneratorUse::both},
    {"modEnvToFilterFc", GeneratorUse::both},
    {"endAddrsCoarseOffset", GeneratorUse::instrumentOnly},
    {"modLfoToVolume", GeneratorUse::both},
    {"unused1", GeneratorUse::unused},
    {"chorusEffectsSend", GeneratorUse::both},
    {"reverbEffectsSend", GeneratorUse::both},
    {"pan", GeneratorUse::both},
    {"unused2", GeneratorUse::unused},
    {"unused3", GeneratorUse::unused},
    {"unused4", GeneratorUse::unused},
    {"delayModLFO", GeneratorUse::both},
    {"freqModLFO", GeneratorUse::both},
    {"delayVibLFO", GeneratorUse::both},
    {"freqVibLFO", GeneratorUse::both},
    {"delayModEnv", GeneratorUse::both},
    {"attackModEnv", GeneratorUse::both},
    {"holdModEnv", GeneratorUse::both},
    {"decayModEnv", GeneratorUse::both},
    {"sustainModEnv", GeneratorUse::both},
    {"releaseModEnv", GeneratorUse::both},
    {"keynumToModEnvHold", GeneratorUse::both},
    {"keynumToModEnvDecay", GeneratorUse::both},
    {"delayVolEnv", GeneratorUse::both},
    {"attackVolEnv", GeneratorUse::both},
    {"holdVolEnv", GeneratorUse::both},
    {"decayVolEnv", GeneratorUse::both},
    {"sustainVolEnv", GeneratorUse::both},
    {"releaseVolEnv", GeneratorUse::both},
    {"keynumToVolEnvHold", GeneratorUse::both},
    {"keynumToVolEnvDecay", GeneratorUse::both},
    {"instrument", GeneratorUse::index},
    {"reserved1", GeneratorUse::unused},
    {"keyRange", GeneratorUse::range},
    {"velRange", GeneratorUse::range},
    {"startloopAddrsCoarseOffset", GeneratorUse::instrumentOnly},
    {"keynum", GeneratorUse::instrumentOnly},
    {"velocity", GeneratorUse::instrumentOnly},
    {"initialAttenuation", GeneratorUse::both},
    {"reserved2", GeneratorUse::unused},
    {"endloopAddrsCoarseOffset", GeneratorUse::instrumentOnly},
    {"coarseTune", GeneratorUse::both},
    {"fineTune", GeneratorUse::both},
    {"sampleID", GeneratorUse::index},
    {"sampleModes", GeneratorUse::instrumentOnly},
    {"reserved3", GeneratorUse::unused},
    {"scaleTuning", GeneratorUse::both},
    {"exclusiveClass", GeneratorUse::instrumentOnly},
    {"overridingRootKey", GeneratorUse::instrumentOnly},
    {"unused5", GeneratorUse::unused},
    {"endOper", GeneratorUse::unused},
}};
constexpr GeneratorUse generatorUse(std::uint16_t number) {
    return number < kGeneratorCount ? kGenerators[number].use : GeneratorUse::unused;
}

// The instrument-level values of the generators that a zone carries, where a zone sets none.
inline constexpr std::int32_t kDefaultScaleTuning = 100;      // cents per key
inline constexpr std::int32_t kHighestScaleTuning = 1200;     // the generator's range is 0..1200
inline constexpr std::int32_t kNoOverridingRootKey = -1;
inline constexpr std::uint8_t kHighestKey = 127;
inline constexpr std::uint8_t kUnpitchedRootKey = 60;         // an original pitch of 128..255 means this

// The most pairs of a preset zone and an instrument zone a bank may ask for, all presets together:
// nearly 8 times the 16,912 of a General MIDI bank of 148 MB (FluidR3), and about 16 MiB of zones
// when every pair is kept.
inline constexpr std::uint64_t kMaxZonePairs = 1 << 17;

// Loops: playing needs at least this many points before and after the loop, and in it.
inline constexpr std::uint32_t kLoopGuardPoints = 8;
inline constexpr std::uint32_t kShortestLoop = 32;

}  // namespace tembrola::sf2
