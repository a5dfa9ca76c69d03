#pragma once
// Small SoundFont banks built in the test from tables of presets, instruments and samples. The
// builder adds every terminal record and every bag, generator and modulator index; the offset of
// each chunk's body is kept so that a test can damage one field afterwards and name its byte.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tembrola::testing {

struct TestGenerator {
    std::uint16_t oper;
    std::uint16_t amount;  // as stored: a signed amount's two's complement, or low | high << 8
};
// Conversion to unsigned is modulo 65536, so -20 is stored as 65516 (0xFFEC).
inline TestGenerator amount(std::uint16_t oper, std::int16_t value) { return {oper, static_cast<std::uint16_t>(value)}; }
// The low end sits in the low byte: keys 10 to 45 give 10 + 45 * 256 = 11530.
inline TestGenerator range(std::uint16_t oper, std::uint8_t low, std::uint8_t high) {
    return {oper, static_cast<std::uint16_t>(low | high << 8)};
}

struct TestModulator {
    std::uint16_t source, destination;
    std::int16_t amount;
    std::uint16_t amountSource = 0, transform = 0;
};

// Generators are written in the order given. The format wants a key range first, a velocity range
// after it and the instrument or sample index last; a first zone without that index is a global
// zone.
struct TestZone {
    std::vector<TestGenerator> generators;
    std::vector<TestModulator> modulators = {};
};

struct TestPreset {
    std::string name;
    std::uint16_t program = 0, bank = 0;
    std::vector<TestZone> zones;
};

struct TestInstrument {
    std::string name;
    std::vector<TestZone> zones;
};

struct TestSample {
    std::string name;
    // Positions count points from the start of smpl, and both ends are the first point after: 100
    // to 300 is 200 points.
    std::uint32_t start, end, loopStart, loopEnd;
    std::uint8_t originalPitch = 60;
    std::int8_t pitchCorrection = 0;
    std::uint16_t link = 0, type = 1;  // mono
    std::uint32_t sampleRate = 44100;
};

struct TestBank {
    std::uint16_t major = 2, minor = 1;
    std::optional<std::string> name = "Test bank";
    std::uint32_t points = 1000;                  // of smpl, zeros
    std::vector<std::uint8_t> smpl = {};          // smpl's bytes instead, when there are any (compressed samples' streams)
    std::string infoText = {};                    // an ICMT chunk of this text, no terminating zero, when not empty
    bool pad = true;                              // false: odd-sized chunks and lists get no pad byte, as some writers leave them
    std::optional<std::uint32_t> lowBytes = {};   // sm24's size, when it has one
    std::vector<TestPreset> presets;
    std::vector<TestInstrument> instruments;
    std::vector<TestSample> samples;
};

struct BuiltBank {
    std::vector<std::uint8_t> bytes;
    // A list's offset is that of its four-letter type, a chunk's that of the first byte after its
    // size.
    std::map<std::string, std::uint64_t> body;  // where each chunk's body starts ("phdr", "LIST pdta", ...)

    void put16(std::uint64_t at, std::uint32_t value) {
        bytes[at] = static_cast<std::uint8_t>(value);
        bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
    }
    void put32(std::uint64_t at, std::uint32_t value) {
        put16(at, value & 0xFFFF);
        put16(at + 2, value >> 16);
    }
};

namespace bank_detail {

using Bytes = std::vector<std::uint8_t>;
inline void u16(Bytes& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}
inline void u32(Bytes& out, std::uint32_t value) {
    u16(out, value & 0xFFFF);
    u16(out, value >> 16);
}
// A fixed field of 20 bytes: a shorter name is filled with zeros, a longer one is cut and then has
// no terminating zero.
inline void name(Bytes& out, const std::string& text) {
    for (std::size_t i = 0; i < 20; ++i) out.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
}

// The bags, generators and modulators of a level's zones; bagOf gets each owner's first bag.
struct Level {
    Bytes bags, generators, modulators;
    std::uint32_t bagCount = 0, generatorCount = 0, modulatorCount = 0;

    std::uint32_t add(const std::vector<TestZone>& zones) {
        const std::uint32_t first = bagCount;
        for (const TestZone& zone : zones) {
            // The bag must come before the zone's own records, since it stores the counts as they
            // stand as the zone's first indices. Zones of one and two generators get 0 and 1, and
            // the next bag gets 3.
            bag();
            for (const TestGenerator& g : zone.generators) u16(generators, g.oper), u16(generators, g.amount), ++generatorCount;
            for (const TestModulator& m : zone.modulators) {
                u16(modulators, m.source), u16(modulators, m.destination), u16(modulators, static_cast<std::uint16_t>(m.amount));
                u16(modulators, m.amountSource), u16(modulators, m.transform), ++modulatorCount;
            }
        }
        return first;
    }
    void bag() { u16(bags, generatorCount), u16(bags, modulatorCount), ++bagCount; }
    // A zone ends where the next bag's indices begin, so the last zone needs this extra bag. Call
    // it once, after the last add and after the owners' terminal record has taken bagCount. The
    // zeros are one generator record of 4 bytes and one modulator record of 10.
    void terminate() {
        bag();
        generators.insert(generators.end(), 4, 0);
        modulators.insert(modulators.end(), 10, 0);
    }
};

}  // namespace bank_detail

inline BuiltBank buildBank(const TestBank& bank) {
    using namespace bank_detail;
    BuiltBank built;
    Bytes& out = built.bytes;
    std::vector<std::size_t> open;  // the size fields of the lists being written
    const auto list = [&](const std::string& type) {
        out.insert(out.end(), {'L', 'I', 'S', 'T', 0, 0, 0, 0});
        open.push_back(out.size() - 4);
        built.body["LIST " + type] = out.size();
        out.insert(out.end(), type.begin(), type.end());
    };
    const auto close = [&] {
        const std::size_t at = open.back();
        open.pop_back();
        built.put32(at, static_cast<std::uint32_t>(out.size() - at - 4));
        if ((out.size() - at - 4) % 2 && bank.pad) out.push_back(0);
    };
    const auto chunk = [&](const std::string& id, const Bytes& body) {
        out.insert(out.end(), id.begin(), id.end());
        u32(out, static_cast<std::uint32_t>(body.size()));
        built.body[id] = out.size();
        out.insert(out.end(), body.begin(), body.end());
        if (body.size() % 2 && bank.pad) out.push_back(0);
    };

    out.insert(out.end(), {'R', 'I', 'F', 'F', 0, 0, 0, 0, 's', 'f', 'b', 'k'});
    list("INFO");
    Bytes version;
    u16(version, bank.major), u16(version, bank.minor);
    chunk("ifil", version);
    if (bank.name) {
        Bytes text(bank.name->begin(), bank.name->end());
        text.resize(text.size() + 2 - text.size() % 2, 0);  // zero-terminated, even
        chunk("INAM", text);
    }
    if (!bank.infoText.empty()) chunk("ICMT", Bytes(bank.infoText.begin(), bank.infoText.end()));
    close();
    list("sdta");
    chunk("smpl", bank.smpl.empty() ? Bytes(2 * std::size_t{bank.points}, 0) : bank.smpl);
    if (bank.lowBytes) chunk("sm24", Bytes(*bank.lowBytes, 0));
    close();

    Level presets, instruments;
    Bytes phdr, inst, shdr;
    for (const TestPreset& p : bank.presets) {
        name(phdr, p.name), u16(phdr, p.program), u16(phdr, p.bank), u16(phdr, presets.add(p.zones));
        u32(phdr, 0), u32(phdr, 0), u32(phdr, 0);
    }
    name(phdr, "EOP"), u16(phdr, 0), u16(phdr, 0), u16(phdr, presets.bagCount), u32(phdr, 0), u32(phdr, 0), u32(phdr, 0);
    presets.terminate();
    for (const TestInstrument& i : bank.instruments) name(inst, i.name), u16(inst, instruments.add(i.zones));
    name(inst, "EOI"), u16(inst, instruments.bagCount);
    instruments.terminate();
    for (const TestSample& s : bank.samples) {
        name(shdr, s.name), u32(shdr, s.start), u32(shdr, s.end), u32(shdr, s.loopStart), u32(shdr, s.loopEnd), u32(shdr, s.sampleRate);
        shdr.push_back(s.originalPitch), shdr.push_back(static_cast<std::uint8_t>(s.pitchCorrection)), u16(shdr, s.link), u16(shdr, s.type);
    }
    name(shdr, "EOS"), shdr.insert(shdr.end(), 26, 0);

    list("pdta");
    chunk("phdr", phdr), chunk("pbag", presets.bags), chunk("pmod", presets.modulators), chunk("pgen", presets.generators);
    chunk("inst", inst), chunk("ibag", instruments.bags), chunk("imod", instruments.modulators), chunk("igen", instruments.generators);
    chunk("shdr", shdr);
    close();
    built.put32(4, static_cast<std::uint32_t>(out.size() - 8));
    return built;
}

}  // namespace tembrola::testing
