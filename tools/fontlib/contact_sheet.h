// SPDX-License-Identifier: MIT
// A contact sheet of a font: every glyph enlarged on a grid, labelled with
// its code and character, in the palette's colours, with the palette below.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "tools/fontlib/font_file.h"
#include "vpc/capture/picture.h"

namespace fontlib {

struct SheetOptions {
  int scale = 2;      // each glyph pixel as scale x scale
  int columns = 8;    // glyph cells per row
  std::string title;  // drawn at the top
};

// The sheet's layout, drawn a band of rows at a time: a sheet of a large
// font is far taller than what it is worth holding whole.
class ContactSheet {
 public:
  // Keeps references to `font` and `palette`, which must outlive it.
  ContactSheet(const FontFile& font, const Palette& palette, const SheetOptions& options);

  int width() const { return width_; }
  int height() const { return height_; }
  // Rows top .. top + rows - 1 of the sheet as RGB into `rgb`, which holds
  // width() * rows * 3 bytes.
  void DrawRows(int top, int rows, std::span<std::uint8_t> rgb) const;

 private:
  const FontFile& font_;
  const Palette& palette_;
  std::string title_;
  int scale_ = 1;
  int columns_ = 1;
  int cell_width_ = 0;
  int cell_height_ = 0;
  int grid_rows_ = 0;
  int palette_top_ = 0;
  int width_ = 0;
  int height_ = 0;
};

// The whole sheet as one picture.
vpc::Picture DrawContactSheet(const FontFile& font, const Palette& palette,
                              const SheetOptions& options);

}  // namespace fontlib
