#pragma once
// Small programs built in a test: default blocks with the keys and sample names given.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "programfile/program_file.h"
#include "programfile/program_file_reader.h"

namespace tembrola::testing {

struct KeygroupEntry {
    const char* sample;
    int keyLow, keyHigh;
};

// A program named name with one default keygroup per entry, keys and zone 1 sample as given.
inline ProgramFileContents programContents(const char* name, const std::vector<KeygroupEntry>& entries) {
    ProgramFileContents contents;
    applyProgramDefaults(contents.program);
    encodeSamplerName(name, nameSlots(contents.program, program_byte::programName));
    setParameter(contents.program, program_byte::keygroupCount, static_cast<std::int64_t>(entries.size()));
    for (const KeygroupEntry& entry : entries) {
        KeygroupBlock block = prepareKeygroupBlock(entry.sample);
        setParameter(block, keygroup_byte::keyLow, entry.keyLow);
        setParameter(block, keygroup_byte::keyHigh, entry.keyHigh);
        contents.keygroups.push_back(block);
    }
    return contents;
}

inline std::vector<std::uint8_t> programImage(const char* name, std::initializer_list<KeygroupEntry> entries) {
    const ProgramFileContents contents = programContents(name, entries);
    return assembleProgramFile(contents.program, contents.keygroups);
}

}  // namespace tembrola::testing
