// SPDX-License-Identifier: MIT
// A pack font as an AngelCode BMFont: each glyph becomes a character whose
// picture sits on a page with a transparent gap of one pixel around it (the
// info line's spacing; padding stays 0). Characters keep the font's record
// order; glyphs hang from the top of the line as the demos draw them, so
// every yoffset is 0, and xadvance is the width plus the one gap column the
// demos leave after a glyph. The page is an 8-bit palette PNG (the font's
// palette in PLTE, entry 0 transparent by tRNS) or, when asked, RGBA with
// the palette kept in an sPLT chunk so an import finds the same entries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/fontlib/font_file.h"
#include "tools/interchange/bmfont.h"

namespace interchange {

inline constexpr int kMaxPageSide = 2048;  // the largest page size readers commonly accept

struct ExportOptions {
  std::string face;       // the font's name in the descriptor
  std::string page_stem;  // pages are PAGE_STEM_0.png, ... (a quote, slash or control byte: '_')
  bool rgba = false;
};

struct ExportedPage {
  std::string file;  // as named in the descriptor
  std::vector<std::uint8_t> png;
};

struct ExportedFont {
  BmFont descriptor;
  std::vector<ExportedPage> pages;
  std::vector<std::string> warnings;
};

ExportedFont ExportFont(const fontlib::FontFile& font, const fontlib::Palette& palette,
                        const ExportOptions& options);

}  // namespace interchange
