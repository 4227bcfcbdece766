// SPDX-License-Identifier: MIT
// Fonts from elsewhere as pack fonts (.GLY records and a .PAL palette), in
// memory, so the command line and anything else that reads fonts can use
// them: BMFont descriptors with their page pictures, and plain sheets of
// equal cells in code order.
//
// A BMFont character becomes a glyph that starts at the line's top, as the
// demos draw glyphs: its picture lands at (xoffset, yoffset) inside a glyph
// of xadvance - 1 columns (the demos add one gap column after a glyph) and
// yoffset + height rows, so text is as wide as other readers make it. A
// glyph is its width: the part of a picture left of the pen (a negative
// xoffset) or past the advance is cut, with a warning that counts it. A
// character without a picture but with an advance (a space) becomes a
// blank glyph of the line's height. Fonts this pack exports come back byte
// for byte.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/fontlib/font_file.h"
#include "tools/interchange/bmfont.h"
#include "tools/interchange/colour_match.h"

namespace interchange {

// The pixels a descriptor's pages may hold together: one 4096x4096 page, or
// four of 2048x2048 (256 glyphs of 255x255 fill one such page). Decoded as
// RGBA and matched to a palette they take about 6 bytes a pixel, so an
// import holds at most about 100 MiB of pictures.
inline constexpr std::uint64_t kMaxImportPagePixels = std::uint64_t{1} << 24;

struct ImportedFont {
  fontlib::FontFile font;
  fontlib::Palette palette{};
  PaletteOrigin origin = PaletteOrigin::kGiven;
  std::vector<std::string> warnings;
};

struct ImportOptions {
  std::optional<fontlib::Palette> palette;  // match pictures to this palette
};

// The bytes of a page picture named in a descriptor; throws FileError (or
// FormatError) when it cannot be had.
using PageLoader = std::function<std::vector<std::uint8_t>(const std::string& file)>;

// Throws FormatError; a page's trouble names the page.
ImportedFont ImportBmFont(const BmFont& descriptor, const PageLoader& load_page,
                          const ImportOptions& options);

struct SheetGrid {
  int cell_width = 0;
  int cell_height = 0;
  int first_code = fontlib::kFirstCode;
  bool auto_widths = false;  // width from the rightmost drawn column; a blank space half a cell
};

// A PNG sheet: cells left to right, top to bottom, codes from first_code.
// Blank cells give no glyph, except the space. Throws FormatError.
ImportedFont ImportSheet(std::span<const std::uint8_t> png, const SheetGrid& grid,
                         const ImportOptions& options);

}  // namespace interchange
