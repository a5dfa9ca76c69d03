#pragma once
// The block sequence of every program a job makes: the program block with its name and defaults,
// one keygroup block per sample (its defaults, the sample in zone 1, its keys), the keygroup count,
// then the file image. A job sets its own bytes on the blocks in between.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "programfile/program_file.h"

namespace tembrola {

class ProgramBuilder {
public:
    // name: as the sampler shows it (12 characters; longer is cut, shorter padded with blanks).
    explicit ProgramBuilder(std::string_view name);

    // The program block, for the bytes a job sets beyond the defaults.
    ProgramBlock& program() noexcept { return program_; }

    // A keygroup playing sampleName: on the default keys, or on lowKey..highKey.
    KeygroupBlock& addKeygroup(std::string_view sampleName);
    KeygroupBlock& addKeygroup(std::string_view sampleName, std::uint8_t lowKey, std::uint8_t highKey);
    std::size_t keygroupCount() const noexcept { return keygroups_.size(); }

    // The file image, the keygroup count set. More than kMaxKeygroups keygroups throw std::length_error.
    ProgramFile assemble() const;

private:
    ProgramBlock program_{};
    std::vector<KeygroupBlock> keygroups_;
};

}  // namespace tembrola
