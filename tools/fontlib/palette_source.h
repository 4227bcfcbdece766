// SPDX-License-Identifier: MIT
// The readable text form of a palette file: 256 lines "RED GREEN BLUE",
// entry 0 first, each component 0..63 (the DAC's six bits). '#' starts a
// comment. A value over 63 is refused with its line (an 8-bit palette is a
// mistake there), unless a line "raw" before the entries lets bytes up to 255
// through unchanged: the decompiler writes it for a file that holds such
// bytes, so that every palette file decompiles and compiles back.
#pragma once

#include <string>
#include <string_view>

#include "tools/fontlib/font_file.h"
#include "tools/fontlib/font_source.h"

namespace fontlib {

Palette ParsePaletteSource(std::string_view text);  // throws SourceError
std::string PaletteSource(const Palette& palette);

}  // namespace fontlib
