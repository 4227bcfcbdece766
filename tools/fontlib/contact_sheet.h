// SPDX-License-Identifier: MIT
// A contact sheet of a font: every glyph enlarged on a grid, labelled with
// its code and character, in the palette's colours, with the palette below.
#pragma once

#include <string>

#include "tools/fontlib/font_file.h"
#include "vpc/capture/picture.h"

namespace fontlib {

struct SheetOptions {
  int scale = 2;      // each glyph pixel as scale x scale
  int columns = 8;    // glyph cells per row
  std::string title;  // drawn at the top
};

vpc::Picture DrawContactSheet(const FontFile& font, const Palette& palette,
                              const SheetOptions& options);

}  // namespace fontlib
