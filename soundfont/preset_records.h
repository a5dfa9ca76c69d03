#pragma once
// The nine record chunks of a bank's preset data as the reader holds them, shared by its two
// halves: the chunk walk that finds and checks them (soundfont_reader.cpp) and the zone resolution
// that reads presets out of them (soundfont_zones.cpp).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "files/byte_order.h"
#include "soundfont/sf2_layout.h"
#include "soundfont/soundfont.h"

namespace tembrola::sf2 {

// One record chunk's body, a whole number of records. Reads take a record number below count()
// and a field that lies inside the record.
class RecordTable {
public:
    RecordTable() = default;
    RecordTable(std::span<const std::uint8_t> body, std::uint64_t bodyOffset, std::size_t recordSize)
        : body_(body), bodyOffset_(bodyOffset), recordSize_(recordSize) {}

    std::size_t count() const { return body_.size() / recordSize_; }  // the terminal record included
    std::size_t terminal() const { return count() - 1; }              // at least one record is there
    std::uint64_t fileOffset(std::size_t record, std::size_t field = 0) const { return bodyOffset_ + record * recordSize_ + field; }

    std::uint8_t u8(std::size_t record, std::size_t field) const { return body_[record * recordSize_ + field]; }
    std::uint16_t u16(std::size_t record, std::size_t field) const { return readU16le(body_, record * recordSize_ + field); }
    std::int16_t s16(std::size_t record, std::size_t field) const { return static_cast<std::int16_t>(u16(record, field)); }
    std::uint32_t u32(std::size_t record, std::size_t field) const { return readU32le(body_, record * recordSize_ + field); }
    // A name field: up to its first zero byte.
    std::string name(std::size_t record) const {
        const std::span<const std::uint8_t> field = body_.subspan(record * recordSize_, kNameSize);
        std::string text;
        for (const std::uint8_t byte : field) {
            if (byte == 0) break;
            text.push_back(static_cast<char>(byte));
        }
        return text;
    }

private:
    std::span<const std::uint8_t> body_;
    std::uint64_t bodyOffset_ = 0;
    std::size_t recordSize_ = 1;
};

// An item for each record of table but the terminal one, in order, named after its record and then
// filled by fill(item, record).
template <typename Item, typename Fill>
std::vector<Item> namedRecords(const RecordTable& table, Fill fill) {
    std::vector<Item> items;
    items.reserve(table.terminal());
    for (std::size_t i = 0; i < table.terminal(); ++i) {
        Item& item = items.emplace_back();
        item.name = table.name(i);
        fill(item, i);
    }
    return items;
}

// The tables in the order of Records. Once the walk has checked them: every bag index of phdr and
// inst rises and stays at or below the terminal bag, every generator and modulator index of a
// bag rises and stays at or below the terminal generator or modulator, and every instrument and
// sampleID generator names a record below the terminal one.
struct PresetRecords {
    std::array<RecordTable, kRecordChunks.size()> tables;
    const RecordTable& operator[](Records records) const { return tables[static_cast<std::size_t>(records)]; }
};

// Every preset with its zones resolved. A zone that plays a ROM sample is left out; what the
// resolution passed over or found doubtful is added to reports. A zone that plays a compressed
// sample is placed within it later (placeStreamZones), once its frames are known.
std::vector<SoundFontPreset> resolvePresets(const PresetRecords& records, const std::vector<SoundFontSample>& samples,
                                            std::vector<SoundFontReport>& reports);

// Places the zones that play the compressed samples whose frames are now known (their end), as
// resolvePresets places the others; those of a stream that cannot be decoded stay unplaced.
void placeStreamZones(std::vector<SoundFontPreset>& presets, const std::vector<SoundFontSample>& samples, std::vector<SoundFontReport>& reports);

}  // namespace tembrola::sf2
