// SPDX-License-Identifier: MIT
// The files that `scrollkit font` finds by itself: the palette beside a font,
// and the file a source compiles to when no output is named.
#pragma once

#include <string>
#include <string_view>

namespace scrollkit {

// True for a name ending in ".PAL" (any case).
bool HasPaletteExtension(std::string_view path);

// F.GLY -> F.PAL, f.gly -> f.pal, F -> F.PAL.
std::string PaletteBeside(const std::string& font_path);

// The file beside a source that it compiles to: NAME.gly.txt -> NAME.GLY and
// NAME.pal.txt -> NAME.PAL; any other name gets .GLY, or .PAL when the text
// reads as a palette source (its first entry is a line of numbers).
std::string CompiledPathFor(const std::string& source_path, std::string_view text);

}  // namespace scrollkit
