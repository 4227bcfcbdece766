// The readable text form of a palette file: 256 lines "RED GREEN BLUE",
// entry 0 first, each component 0..63 (larger values are kept as they are,
// the DAC uses their low six bits). '#' starts a comment.
#pragma once

#include <string>
#include <string_view>

#include "tools/fontlib/font_file.h"
#include "tools/fontlib/font_source.h"

namespace fontlib {

Palette ParsePaletteSource(std::string_view text);  // throws SourceError
std::string PaletteSource(const Palette& palette);

}  // namespace fontlib
