// SPDX-License-Identifier: MIT
// The readable text form of a font file.
//
//   # a comment line
//   signature FE 47 4C 59 ...   (only when the first 20 bytes are not the usual ones)
//   key . 0                      (a character that stands for a palette index)
//   key a 17
//   glyph 65 12x16               (a record: code, width x height; "# A" may follow)
//   ..aaaa......                 (height rows of width key characters)
//   glyph 66 12x16 hex           (or rows of two hex digits per pixel)
//
// Records are written in file order, so a font compiles to the same bytes it
// was decompiled from.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tools/fontlib/font_file.h"
#include "tools/shared/failure.h"

namespace fontlib {

// A source that cannot be compiled; the message names the line.
class SourceError : public tools::Failure {
 public:
  using tools::Failure::Failure;
};

FontFile ParseFontSource(std::string_view text);
// With a palette the legend follows brightness (dark keys for dark colours)
// and notes each colour.
std::string FontSource(const FontFile& font, const std::optional<Palette>& palette);

}  // namespace fontlib
