/*
 * Gathers one program block and a list of keygroup blocks, then hands both to assembleProgramFile.
 */
#include "programfile/program_builder.h"

namespace tembrola {

ProgramBuilder::ProgramBuilder(std::string_view name) {
    encodeSamplerName(name, nameSlots(program_, program_byte::programName));
    applyProgramDefaults(program_);
}

KeygroupBlock& ProgramBuilder::addKeygroup(std::string_view sampleName) {
    // The reference points into the vector: a further addKeygroup may move the blocks, so finish
    // with one keygroup before adding the next.
    return keygroups_.emplace_back(prepareKeygroupBlock(sampleName));
}

KeygroupBlock& ProgramBuilder::addKeygroup(std::string_view sampleName, std::uint8_t lowKey, std::uint8_t highKey) {
    KeygroupBlock& keygroup = addKeygroup(sampleName);
    setParameter(keygroup, keygroup_byte::keyLow, lowKey);
    setParameter(keygroup, keygroup_byte::keyHigh, highKey);
    return keygroup;
}

ProgramFile ProgramBuilder::assemble() const {
    // Counting on a copy leaves the builder unchanged, so it can take more keygroups and be
    // assembled again.
    ProgramBlock program = program_;
    setParameter(program, program_byte::keygroupCount, static_cast<std::int64_t>(keygroups_.size()));
    return assembleProgramFile(program, keygroups_);
}

}  // namespace tembrola
