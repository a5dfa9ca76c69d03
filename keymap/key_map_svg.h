#pragma once
// The key map as an SVG document: the shapes and texts of the layout, nothing decided here.

#include <string>

#include "keymap/key_map.h"

namespace tembrola {

std::string keyMapSvg(const KeyMap& map);

}  // namespace tembrola
