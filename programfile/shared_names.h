#pragma once
// Names that the sampler cannot tell apart. A sampler finds a sample, and keeps a program, by its
// 12-character name as it shows it, so two sounds whose names differ only in characters it does
// not show play as one.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tembrola {

// A name going into a program file and what it comes from (a sound's file name, a program's path).
struct NamedItem {
    std::string name;
    std::string item;
};

// One name the sampler shows for several items, with those items in their order.
struct SharedName {
    std::string name;  // as the sampler shows it: 12 characters of its own alphabet
    std::vector<std::string> items;
};

// The text as the sampler shows it: fitted to 12 characters, every character it has no symbol for
// (lower-case letters included) shown as a blank.
std::string samplerShownName(std::string_view text);

// The names shown for two or more items, in the order of their first item.
std::vector<SharedName> findSharedNames(std::span<const NamedItem> names);

// One part of a warning: the heading line, then one line per shared name with its items.
// Empty when nothing is shared.
std::string sharedNamesText(std::string_view heading, std::span<const SharedName> shared);

// New sample names for sounds whose names the sampler shows alike: the first sound of each shown
// name keeps it, the others end in a number (" 2", " 3", ...) within the 12 characters, and a
// name of blanks becomes "SOUND 1", "SOUND 2", ... No two results are equal, and each is made
// only of characters the sampler shows, so that sampleNameFromPath(copyFileName(name)) gives it back.
// Names that files take lose their leading dots first (".." would name the hidden "...wav"); other
// names (a program's) keep them.
enum class LeadingDots { drop, keep };
std::vector<std::string> uniqueSampleNames(std::span<const std::string> sampleNames, LeadingDots dots = LeadingDots::drop);
// The file name of a copy named sampleName: the name without its padding blanks, then ".wav".
std::string copyFileName(std::string_view sampleName);

}  // namespace tembrola
