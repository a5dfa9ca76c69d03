// The chunk walk of a bank: the RIFF form, its three lists and the nine record chunks of the
// preset data, every size and index checked against what the file holds before anything is read
// through it. Only the preset data is read whole; of the sample data only the headers.

#include <algorithm>
#include <array>
#include <fstream>
#include <ios>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "files/byte_order.h"
#include "files/input_file.h"
#include "files/messages.h"
#include "files/path_text.h"
#include "files/refusal.h"
#include "soundfont/preset_records.h"
#include "soundfont/soundfont.h"
#include "wave/wave_file.h"

namespace tembrola {
namespace {

using namespace sf2;

// What the reader refuses is thrown inside it; readSoundFont gives it back as the failure.
[[noreturn]] void refuseBank(std::string text) { throw Refusal{RefusalKind::unreadable, std::move(text)}; }

[[noreturn]] void refuseDamaged(std::string_view chunk, std::uint64_t offset, std::string_view what) {
    refuseBank(soundFontDamage(chunk, offset, what));
}

// A chunk id as text; bytes that are no printable ASCII show as '?'.
std::string idText(const ChunkId& id) {
    std::string text;
    for (const std::uint8_t byte : id) text.push_back(byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '?');
    return text;
}
std::string listText(const ChunkId& type) { return "LIST " + idText(type); }

struct Chunk {
    ChunkId id;
    std::uint64_t offset;  // of its header
    std::uint32_t size;    // of its body, without the pad byte

    std::uint64_t body() const { return offset + kChunkHeaderSize; }
    std::uint64_t end() const { return body() + size; }
};

void readBytes(BankSource& source, std::uint64_t offset, std::span<std::uint8_t> into) {
    if (!source.readAt(offset, into)) refuseBank(std::string(kSoundFontUnreadable));
}

// The chunks of a parent's body [from, to), one after the other; a body that runs past the
// parent's end is damage. Fewer than 8 bytes left after the last chunk are passed over.
class ChunkList {
public:
    ChunkList(BankSource& source, std::string parent, std::uint64_t from, std::uint64_t to)
        : source_(source), parent_(std::move(parent)), position_(from), end_(to) {}

    std::optional<Chunk> next() {
        const std::optional<Chunk> chunk = headerAt(position_);
        if (!chunk) return std::nullopt;
        if (chunk->end() > end_) refuseDamaged(idText(chunk->id), chunk->offset, chunkRunsPast(chunk->size, parent_, end_));
        position_ = after(*chunk);
        return chunk;
    }

private:
    std::optional<Chunk> headerAt(std::uint64_t at) {
        if (at >= end_ || end_ - at < kChunkHeaderSize) return std::nullopt;
        std::array<std::uint8_t, kChunkHeaderSize> header{};
        readBytes(source_, at, header);
        return Chunk{{header[0], header[1], header[2], header[3]}, at, readU32le(header, kChunkSizeOffset)};
    }

    // A header that can begin a chunk: an id of printable characters and a body inside the parent.
    bool chunkFitsAt(std::uint64_t at) {
        const std::optional<Chunk> chunk = headerAt(at);
        return chunk && std::all_of(chunk->id.begin(), chunk->id.end(), [](std::uint8_t c) { return c >= 0x20 && c < 0x7F; }) && chunk->end() <= end_;
    }

    // Where the next chunk starts: after the pad byte of an odd-sized body, unless its writer left
    // the pad out, which shows when a chunk fits right after the body and none after the pad.
    std::uint64_t after(const Chunk& chunk) {
        if ((chunk.size & 1) == 0) return chunk.end();
        if (chunkFitsAt(chunk.end() + 1) || !chunkFitsAt(chunk.end())) return chunk.end() + 1;
        return chunk.end();
    }

    BankSource& source_;
    std::string parent_;
    std::uint64_t position_;
    std::uint64_t end_;
};

struct TopLists {
    std::optional<Chunk> info, samples, presets;
};

void readInfo(BankSource& source, const Chunk& info, SoundFontBank& bank);

// The RIFF header and the lists of its body; of each kind the first counts. INFO comes first in a
// bank, and its version is read as soon as it is met: what follows is read as that version has it,
// and a version that is not read is refused as such whatever follows.
TopLists walkRiff(BankSource& source, SoundFontBank& bank) {
    std::array<std::uint8_t, kFirstChunkOffset> start{};
    if (source.length() < start.size() || !source.readAt(0, start)) refuseBank(std::string(kSoundFontNotABank));
    const auto has = [&start](std::size_t at, const ChunkId& id) { return std::equal(id.begin(), id.end(), start.begin() + at); };
    if (!has(0, kRiff) || !has(kFormTypeOffset, kBankForm)) refuseBank(std::string(kSoundFontNotABank));
    const std::uint64_t riffEnd = kChunkHeaderSize + readU32le(start, kRiffSizeOffset);
    if (riffEnd > source.length()) refuseDamaged("RIFF", 0, chunkRunsPast(riffEnd - kChunkHeaderSize, "the file", source.length()));

    TopLists lists;
    ChunkList chunks(source, "RIFF", kFirstChunkOffset, riffEnd);
    while (const std::optional<Chunk> chunk = chunks.next()) {
        if (chunk->id != kList) continue;
        if (chunk->size < kListTypeSize) refuseDamaged("LIST", chunk->offset, kListWithoutType);
        ChunkId type{};
        readBytes(source, chunk->body(), type);
        std::optional<Chunk>* slot = type == kInfoList ? &lists.info : type == kSampleList ? &lists.samples : type == kPresetList ? &lists.presets : nullptr;
        if (!slot || *slot) continue;
        *slot = chunk;
        if (type == kInfoList) readInfo(source, *chunk, bank);
    }
    for (const auto& [list, type] : {std::pair(&lists.info, kInfoList), std::pair(&lists.samples, kSampleList), std::pair(&lists.presets, kPresetList)}) {
        if (!*list) refuseDamaged("RIFF", 0, chunkMissing(listText(type)));
    }
    return lists;
}

ChunkList childrenOf(BankSource& source, const Chunk& list, const ChunkId& type) {
    return ChunkList(source, listText(type), list.body() + kListTypeSize, list.end());
}

// INFO: the version (required) and the bank's name (if any). A version other than 2 and 3 is
// refused here, before anything that depends on it is read.
void readInfo(BankSource& source, const Chunk& info, SoundFontBank& bank) {
    std::optional<Chunk> version;
    ChunkList chunks = childrenOf(source, info, kInfoList);
    while (const std::optional<Chunk> chunk = chunks.next()) {
        if (chunk->id == kVersion && !version) {
            version = chunk;
        } else if (chunk->id == kBankName && bank.name.empty()) {
            std::vector<std::uint8_t> text(static_cast<std::size_t>(std::min<std::uint64_t>(chunk->size, kMaxInfoText)));
            readBytes(source, chunk->body(), text);
            bank.name.assign(text.begin(), std::find(text.begin(), text.end(), std::uint8_t{0}));
        }
    }
    if (!version) refuseDamaged(listText(kInfoList), info.offset, chunkMissing(idText(kVersion)));
    if (version->size < kVersionSize) refuseDamaged(idText(kVersion), version->offset, chunkTooShort(version->size, kVersionSize));
    std::array<std::uint8_t, kVersionSize> field{};
    readBytes(source, version->body(), field);
    bank.version = {readU16le(field, 0), readU16le(field, kVersionMinorOffset)};
    if (bank.version.majorNumber < kFirstMajorVersion || bank.version.majorNumber > kLastMajorVersion) {
        refuseBank(soundFontVersionUnread(bank.version.majorNumber, bank.version.minorNumber));
    }
}

// sdta: where smpl lies, and sm24 when it counts.
void findSamplePoints(BankSource& source, const Chunk& list, SoundFontBank& bank) {
    std::optional<Chunk> points, lowBytes;
    ChunkList chunks = childrenOf(source, list, kSampleList);
    while (const std::optional<Chunk> chunk = chunks.next()) {
        if (chunk->id == kSamplePoints && !points) points = chunk;
        if (chunk->id == kLowBytes && !lowBytes) lowBytes = chunk;
    }
    if (!points) refuseDamaged(listText(kSampleList), list.offset, chunkMissing(idText(kSamplePoints)));
    bank.points = {points->body(), points->size};
    if (!lowBytes) return;
    const std::uint64_t pointCount = points->size / kPointSize;
    const bool counts = bank.version.majorNumber > kLowBytesMajorVersion || bank.version.minorNumber >= kLowBytesMinorVersion;
    if (counts && lowBytes->size == pointCount + (pointCount & 1)) {
        bank.lowBytes = FileSpan{lowBytes->body(), lowBytes->size};
    } else {
        bank.reports.push_back({SoundFontIssue::lowBytesIgnored, std::nullopt, std::nullopt, lowBytesLeftOut(!counts)});
    }
}

// pdta: the nine record chunks in their order, each a whole number of records ending with the
// terminal one, and no more records than 16-bit indices reach. Their headers are walked first, so
// that only those bytes are read: at most some 9 MiB, whatever the chunks' sizes claim. The
// tables point into bytes.
PresetRecords readPresetData(BankSource& source, const Chunk& list, std::vector<std::uint8_t>& bytes) {
    std::array<Chunk, kRecordChunks.size()> chunks{};
    ChunkList children = childrenOf(source, list, kPresetList);
    for (std::size_t k = 0; k < kRecordChunks.size(); ++k) {
        const RecordChunk& expected = kRecordChunks[k];
        const std::string name = idText(expected.id);
        const std::optional<Chunk> chunk = children.next();
        if (!chunk) refuseDamaged(listText(kPresetList), list.offset, listEndsBefore(name));
        if (chunk->id != expected.id) refuseDamaged(idText(chunk->id), chunk->offset, chunkOutOfPlace(name));
        if (chunk->size % expected.size != 0) refuseDamaged(name, chunk->offset, recordsNotWhole(chunk->size, expected.size));
        if (chunk->size == 0) refuseDamaged(name, chunk->offset, kNoTerminalRecord);
        if (chunk->size / expected.size > kMaxRecords) refuseDamaged(name, chunk->offset, tooManyRecords(chunk->size / expected.size, kMaxRecords));
        chunks[k] = *chunk;
    }

    const std::uint64_t from = chunks.front().body();
    bytes.resize(static_cast<std::size_t>(chunks.back().end() - from));
    readBytes(source, from, bytes);
    PresetRecords records;
    for (std::size_t k = 0; k < kRecordChunks.size(); ++k) {
        const std::span<const std::uint8_t> body = std::span<const std::uint8_t>(bytes).subspan(static_cast<std::size_t>(chunks[k].body() - from), chunks[k].size);
        records.tables[k] = RecordTable(body, chunks[k].body(), kRecordChunks[k].size);
    }
    return records;
}

// Each record's index field rises and stays at or below the target's terminal record: record i
// then owns the targets [index(i), index(i + 1)).
void checkIndices(const PresetRecords& records, Records owner, std::size_t field, Records target, std::string_view what) {
    const RecordTable& table = records[owner];
    const std::size_t terminal = records[target].terminal();
    const std::string ownerName = idText(recordChunk(owner).id);
    std::uint16_t before = 0;
    for (std::size_t i = 0; i < table.count(); ++i) {
        const std::uint16_t index = table.u16(i, field);
        if (index < before) refuseDamaged(ownerName, table.fileOffset(i, field), indexGoesBack(i, what, index, before));
        if (index > terminal) {
            refuseDamaged(ownerName, table.fileOffset(i, field), indexPastTerminal(i, what, index, idText(recordChunk(target).id), terminal));
        }
        before = index;
    }
}

// Every generator that names an instrument or a sample names one before the terminal record.
void checkTargets(const PresetRecords& records, Records generators, std::uint16_t oper, Records target, std::string_view what) {
    const RecordTable& table = records[generators];
    const std::size_t terminal = records[target].terminal();
    for (std::size_t i = 0; i < table.terminal(); ++i) {
        if (table.u16(i, kGeneratorOperOffset) != oper) continue;
        const std::uint16_t index = table.u16(i, kGeneratorAmountOffset);
        if (index >= terminal) {
            refuseDamaged(idText(recordChunk(generators).id), table.fileOffset(i, kGeneratorAmountOffset),
                          namesPastTerminal(i, what, index, idText(recordChunk(target).id), terminal));
        }
    }
}

// Every preset zone plays each zone of its instrument: a small bank could ask for billions of
// pairs. Their number (counting every instrument generator, which bounds it from above) is held
// below a limit before any is resolved, so that time and memory stay bounded.
void checkZonePairs(const PresetRecords& records) {
    const RecordTable& generators = records[Records::pgen];
    const RecordTable& instruments = records[Records::inst];
    std::uint64_t pairs = 0;
    for (std::size_t i = 0; i < generators.terminal(); ++i) {
        if (generators.u16(i, kGeneratorOperOffset) != gen::instrument) continue;
        const std::uint16_t instrument = generators.u16(i, kGeneratorAmountOffset);
        pairs += instruments.u16(instrument + 1, kInstrumentBagOffset) - instruments.u16(instrument, kInstrumentBagOffset);
    }
    if (pairs > kMaxZonePairs) refuseBank(soundFontTooManyZones(pairs, kMaxZonePairs));
}

void checkIndices(const PresetRecords& records) {
    checkIndices(records, Records::phdr, kPresetBagOffset, Records::pbag, "bag");
    checkIndices(records, Records::pbag, kBagGeneratorOffset, Records::pgen, "generator");
    checkIndices(records, Records::pbag, kBagModulatorOffset, Records::pmod, "modulator");
    checkIndices(records, Records::inst, kInstrumentBagOffset, Records::ibag, "bag");
    checkIndices(records, Records::ibag, kBagGeneratorOffset, Records::igen, "generator");
    checkIndices(records, Records::ibag, kBagModulatorOffset, Records::imod, "modulator");
    checkTargets(records, Records::pgen, gen::instrument, Records::inst, "instrument");
    checkTargets(records, Records::igen, gen::sampleId, Records::shdr, "sample");
}

// The sample records, each inside smpl unless it lies in a ROM (reported instead): a plain sample's
// points, a compressed sample's bytes.
std::vector<SoundFontSample> readSamples(const RecordTable& table, SoundFontBank& bank) {
    const std::uint64_t pointCount = bank.points.length / kPointSize;
    return namedRecords<SoundFontSample>(table, [&](SoundFontSample& sample, std::size_t i) {
        sample.start = table.u32(i, kSampleStartOffset);
        sample.end = table.u32(i, kSampleEndOffset);
        sample.loopStart = table.u32(i, kSampleLoopStartOffset);
        sample.loopEnd = table.u32(i, kSampleLoopEndOffset);
        sample.sampleRate = table.u32(i, kSampleRateOffset);
        sample.originalPitch = table.u8(i, kSamplePitchOffset);
        sample.pitchCorrection = static_cast<std::int8_t>(table.u8(i, kSampleCorrectionOffset));
        sample.link = table.u16(i, kSampleLinkOffset);
        sample.type = table.u16(i, kSampleTypeOffset);

        if (sample.inRom()) {
            bank.reports.push_back({SoundFontIssue::romSample, std::nullopt, i, romSampleLeftOut(sample.name)});
            return;
        }
        const std::string chunk = idText(recordChunk(Records::shdr).id);
        if (sample.type & kCompressedSample) {
            if (sample.end < sample.start) refuseDamaged(chunk, table.fileOffset(i, kSampleEndOffset), streamEndsBeforeStart(i, sample.name, sample.end, sample.start));
            if (sample.end > bank.points.length) {
                refuseDamaged(chunk, table.fileOffset(i, kSampleEndOffset), streamEndsPastBytes(i, sample.name, sample.end, bank.points.length));
            }
            sample.stream = SoundFontStream{{bank.points.offset + sample.start, sample.end - sample.start}, {}, {}};
            sample.start = sample.end = 0;  // frames now, the end not known yet
            return;
        }
        if (sample.end < sample.start) refuseDamaged(chunk, table.fileOffset(i, kSampleEndOffset), sampleEndsBeforeStart(i, sample.name, sample.end, sample.start));
        if (sample.end > pointCount) refuseDamaged(chunk, table.fileOffset(i, kSampleEndOffset), sampleEndsPastPoints(i, sample.name, sample.end, pointCount));
    });
}

// An open file; its length is the one it had when it was opened.
class FileBankSource final : public BankSource {
public:
    explicit FileBankSource(std::ifstream& stream) : stream_(stream) {
        stream_.seekg(0, std::ios::end);
        const std::streamoff end = stream_.tellg();
        length_ = end > 0 ? static_cast<std::uint64_t>(end) : 0;
    }
    std::uint64_t length() const override { return length_; }
    bool readAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
        if (offset > length_ || into.size() > length_ - offset) return false;
        stream_.clear();
        stream_.seekg(static_cast<std::streamoff>(offset));
        stream_.read(reinterpret_cast<char*>(into.data()), static_cast<std::streamsize>(into.size()));
        return stream_.gcount() == static_cast<std::streamsize>(into.size());
    }

private:
    std::ifstream& stream_;
    std::uint64_t length_ = 0;
};

SoundFontBank readBank(BankSource& source) {
    SoundFontBank bank;
    const TopLists lists = walkRiff(source, bank);
    findSamplePoints(source, *lists.samples, bank);
    std::vector<std::uint8_t> bytes;
    const PresetRecords records = readPresetData(source, *lists.presets, bytes);
    checkIndices(records);
    checkZonePairs(records);
    bank.samples = readSamples(records[Records::shdr], bank);
    const RecordTable& instruments = records[Records::inst];
    for (std::size_t i = 0; i < instruments.terminal(); ++i) bank.instrumentNames.push_back(instruments.name(i));
    bank.presets = resolvePresets(records, bank.samples, bank.reports);
    return bank;
}

}  // namespace

bool MemoryBankSource::readAt(std::uint64_t offset, std::span<std::uint8_t> into) {
    if (offset > bytes_.size() || into.size() > bytes_.size() - offset) return false;
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), into.size(), into.begin());
    return true;
}

SampleChannel SoundFontSample::channel() const {
    switch (type & ~(kRomSample | kCompressedSample)) {
        case kMonoSample: return SampleChannel::mono;
        case kRightSample: return SampleChannel::right;
        case kLeftSample: return SampleChannel::left;
        case kLinkedSample: return SampleChannel::linked;
        default: return SampleChannel::unknown;
    }
}

SoundFontRead readSoundFont(BankSource& source) {
    try {
        return {readBank(source), {}};
    } catch (const Refusal& refusal) {
        return {std::nullopt, refusal.text};
    }
}

void placeStreams(SoundFontBank& bank, std::span<const StreamLook> looks) {
    // A loop needs its stream to hold the frames up to its end.
    std::vector<bool> looped(bank.samples.size());
    for (const SoundFontPreset& preset : bank.presets) {
        for (const SoundFontZone& zone : preset.zones) looped[zone.sample] = looped[zone.sample] || zone.sampleMode != SampleMode::noLoop;
    }
    for (std::size_t i = 0; i < bank.samples.size() && i < looks.size(); ++i) {
        SoundFontSample& sample = bank.samples[i];
        if (!sample.stream) continue;
        const StreamLook& look = looks[i];
        SoundFontStream& stream = *sample.stream;
        stream.format = look.format;
        if (!look.failure.empty()) {
            stream.failure = look.failure;
        } else if (look.channels != 1) {
            stream.failure = streamNotMono(look.channels);
        } else if (look.frames > kLargestStream) {
            stream.failure = streamTooLong(look.frames, kLargestStream);
        } else if (looped[i] && look.frames < sample.loopEnd) {
            stream.failure = streamShorterThanLoop(look.frames, sample.loopEnd);
        } else {
            sample.end = static_cast<std::uint32_t>(look.frames);
            sample.sampleRate = look.rate;
        }
    }
    placeStreamZones(bank.presets, bank.samples, bank.reports);
}

SoundFontRead readSoundFontFile(const std::filesystem::path& path) {
    // The input files refuse what is no regular file (a FIFO would hold the stream's open) and
    // say why a file cannot be opened; the stream then reads it the same way on every system.
    const std::string refused = readRegularFile(path, 0).failure;
    std::ifstream stream;
    if (refused.empty()) stream.open(path, std::ios::binary);
    if (!refused.empty() || !stream) return {std::nullopt, failedOn(kCannotRead, fromFsPath(path), refused.empty() ? kSoundFontUnreadable : refused)};
    FileBankSource file(stream);
    SoundFontRead read = readSoundFont(file);
    if (!read.bank) {
        read.failure = inBank(fromFsPath(path), read.failure);
        return read;
    }
    if (std::any_of(read.bank->samples.begin(), read.bank->samples.end(), [](const SoundFontSample& s) { return s.stream.has_value(); })) {
        // The decoder reads the streams at their offsets, without moving a shared position.
        std::string whyNot;
        std::optional<WaveFile> positional = WaveFile::open(path, &whyNot);
        if (!positional) return {std::nullopt, failedOn(kCannotRead, fromFsPath(path), whyNot)};
        placeStreams(*read.bank, lookAtStreams(*read.bank, *positional, path));
    }
    return read;
}

}  // namespace tembrola
