// SPDX-License-Identifier: MIT
#include "tools/interchange/font_export.h"

#include <algorithm>
#include <array>
#include <map>
#include <numeric>

#include "tools/interchange/png_image.h"

namespace interchange {

namespace {

// A page's name (and the face's) as both descriptor forms can write it and a file system
// can hold it: a quote (which BMFont text cannot escape), a slash, a
// backslash or a control byte becomes '_', so the descriptor names the very
// file written beside it.
std::string PageStem(std::string_view stem) {
  std::string out;
  for (const char c : stem) {
    const auto byte = static_cast<unsigned char>(c);
    out += byte < 0x20 || byte == 0x7F || c == '"' || c == '/' || c == '\\' ? '_' : c;
  }
  return out;
}

}  // namespace

namespace {

// Lays a font's glyphs out on PNG pages and builds the BMFont descriptor that points into them.
// ExportFont drops replaced records, lets Pack place the rest, then fills the descriptor and one
// index buffer per page from the same placements, so that character boxes and pixels agree. The
// glyph list, the placements and the descriptor's characters run in parallel, in record order.
// Pages are encoded last, as palette or RGBA pictures, and oddities met on the way become warnings
// rather than stopping the export.
constexpr int kGap = 1;  // transparent pixels between glyphs on a page

// The page number and top-left corner of a glyph; all zero for a glyph without area.
struct Placement {
  int page = 0;
  int x = 0;
  int y = 0;
};

// Gives 64 for 64, 128 for 65, and 1 for zero or less. Values above 2^30 would overflow the
// doubling.
int PowerOfTwoAtLeast(int value) {
  int side = 1;
  while (side < value) side *= 2;
  return side;
}

// Shelf packing, tallest glyphs first, into pages of `width` columns and at
// most `max_height` rows. Returns the rows each page uses.
std::vector<int> Pack(const std::vector<const fontlib::GlyphRecord*>& glyphs, int width,
                      int max_height, std::vector<Placement>& placements) {
  // Sorts positions instead of the glyphs themselves, so each placement can be stored at its
  // glyph's own index. Glyphs of equal height stay in record order.
  std::vector<std::size_t> order(glyphs.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return glyphs[a]->height > glyphs[b]->height;
  });
  placements.assign(glyphs.size(), {});
  // One page exists from the start, so even a font with nothing to draw yields a page.
  std::vector<int> used{0};
  int x = 0;
  int y = 0;
  int shelf = 0;
  for (const std::size_t i : order) {
    const int w = glyphs[i]->width;
    const int h = glyphs[i]->height;
    if (w == 0 || h == 0) continue;  // nothing to draw: no room taken
    // On a 64-column page, glyphs 30 wide and 10 high go to x 0 and 31; the third would end at 92,
    // so it starts a shelf at y 11. The caller must pass a width no smaller than the widest glyph.
    if (x > 0 && x + w > width) {
      y += shelf + kGap;
      x = 0;
      shelf = 0;
    }
    // Tested after the shelf change, because that is what moves y down. Since heights only fall,
    // the first glyph of a shelf decides whether the shelf fits.
    if (y + h > max_height) {
      used.push_back(0);
      x = 0;
      y = 0;
      shelf = 0;
    }
    placements[i] = {static_cast<int>(used.size()) - 1, x, y};
    used.back() = std::max(used.back(), y + h);
    shelf = std::max(shelf, h);
    x += w + kGap;
  }
  return used;
}

// The row the letters and digits stand on: the most common bottom of their
// drawn pixels, or the line height when there are none.
int Baseline(const std::vector<const fontlib::GlyphRecord*>& glyphs, int line_height) {
  std::map<int, int> bottoms;
  for (const fontlib::GlyphRecord* glyph : glyphs) {
    const int code = glyph->code;
    // Lower-case codes have no vote in the baseline.
    const bool alphanumeric = (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z');
    if (!alphanumeric) continue;
    int bottom = 0;
    for (int row = 0; row < glyph->height; ++row) {
      for (int col = 0; col < glyph->width; ++col) {
        // Index 0 is transparent, so only other values count as drawn. The bottom is one past the
        // last drawn row: row 9 gives 10.
        if (glyph->pixels[static_cast<std::size_t>(row * glyph->width + col)] != 0)
          bottom = row + 1;
      }
    }
    // A blank glyph has no bottom and must not vote for row 0.
    if (bottom > 0) ++bottoms[bottom];
  }
  if (bottoms.empty()) return line_height;
  // Of equally common bottoms the smallest wins, as the map is ascending and max_element returns
  // the first maximum.
  return std::max_element(bottoms.begin(), bottoms.end(),
                          [](const auto& a, const auto& b) { return a.second < b.second; })
      ->first;
}

}  // namespace

ExportedFont ExportFont(const fontlib::FontFile& font, const fontlib::Palette& palette,
                        const ExportOptions& options) {
  ExportedFont result;
  if (!std::equal(font.signature.begin(), font.signature.end(), fontlib::kFontSignature.begin(),
                  fontlib::kFontSignature.end()))
    result.warnings.push_back(
        "the font's first 20 bytes are not the usual signature; an import writes the usual one");
  if (std::any_of(palette.begin(), palette.end(), [](std::uint8_t v) { return v > 63; }))
    result.warnings.push_back(
        "the palette has components above 63; the export shows their low six bits, as the DAC "
        "does");

  // The record that counts for each code is the last one, as the loaders take it.
  std::map<int, std::size_t> last;
  for (std::size_t i = 0; i < font.records.size(); ++i) last[font.records[i].code] = i;
  std::vector<const fontlib::GlyphRecord*> glyphs;
  for (std::size_t i = 0; i < font.records.size(); ++i) {
    if (last[font.records[i].code] == i) glyphs.push_back(&font.records[i]);
  }
  if (glyphs.size() < font.records.size())
    result.warnings.push_back(std::to_string(font.records.size() - glyphs.size()) +
                              " records are replaced by later ones for the same code; only "
                              "the later ones, which the programs use, are exported");

  int line_height = 0;
  int widest = 0;
  for (const fontlib::GlyphRecord* glyph : glyphs) {
    line_height = std::max(line_height, int{glyph->height});
    widest = std::max(widest, int{glyph->width});
  }

  // The narrowest page width from 64 up whose glyphs fit a square page; past
  // the largest size, more pages.
  std::vector<Placement> placements;
  std::vector<int> used;
  int width = std::max(64, PowerOfTwoAtLeast(widest));
  for (;; width *= 2) {
    used = Pack(glyphs, width, kMaxPageSide, placements);
    if ((used.size() == 1 && used[0] <= width) || width == kMaxPageSide) break;
  }
  const int height = used.size() == 1 ? std::max(PowerOfTwoAtLeast(used[0]), 16) : kMaxPageSide;
  if (used.size() > 1)
    result.warnings.push_back("the glyphs need " + std::to_string(used.size()) + " pages of " +
                              std::to_string(kMaxPageSide) + "x" + std::to_string(kMaxPageSide) +
                              "; readers that take one page will miss glyphs");

  BmFont& d = result.descriptor;
  d.info.face = PageStem(options.face);
  d.info.size = line_height;
  d.info.unicode = 1;
  d.info.smooth = 0;
  d.info.aa = 1;
  d.info.padding = {0, 0, 0, 0};
  d.info.spacing = {kGap, kGap};
  d.common.line_height = line_height;
  d.common.base = Baseline(glyphs, line_height);
  d.common.scale_w = width;
  d.common.scale_h = height;
  d.common.pages = static_cast<int>(used.size());
  d.common.packed = 0;
  // Colour glyphs: every channel holds the glyph's own picture.
  d.common.alpha_chnl = kChannelGlyph;
  d.common.red_chnl = d.common.green_chnl = d.common.blue_chnl = kChannelGlyph;

  std::vector<Rgb> colours = FromPackPalette(palette).colours;
  const std::size_t page_pixels =
      static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  std::vector<std::vector<std::uint8_t>> indices(used.size(),
                                                 std::vector<std::uint8_t>(page_pixels, 0));
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const fontlib::GlyphRecord& glyph = *glyphs[i];
    const Placement& at = placements[i];
    const bool drawn = glyph.width > 0 && glyph.height > 0;
    for (int row = 0; row < glyph.height && drawn; ++row) {
      std::copy_n(glyph.pixels.begin() + row * glyph.width, glyph.width,
                  indices[static_cast<std::size_t>(at.page)].begin() +
                      static_cast<std::ptrdiff_t>((at.y + row) * width + at.x));
    }
    BmChar c;
    c.id = glyph.code;
    c.x = drawn ? at.x : 0;
    c.y = drawn ? at.y : 0;
    c.width = glyph.width;
    c.height = glyph.height;
    c.xoffset = 0;
    c.yoffset = 0;
    c.xadvance = glyph.width + 1;
    c.page = drawn ? at.page : 0;
    c.chnl = kAllChannels;
    d.chars.push_back(c);
  }
  if (options.rgba) {
    // An RGBA page holds colours, not entries: an import takes the lowest
    // entry of a colour, so entries that repeat an earlier one's colour come back as it.
    std::array<bool, 256> in_use{};
    for (const auto& page : indices)
      for (const std::uint8_t index : page) in_use[index] = true;
    int shared = 0;
    for (std::size_t k = 2; k < 256; ++k) {
      if (!in_use[k]) continue;
      for (std::size_t j = 1; j < k; ++j) {
        if (std::equal(palette.begin() + static_cast<std::ptrdiff_t>(3 * j),
                       palette.begin() + static_cast<std::ptrdiff_t>(3 * j + 3),
                       palette.begin() + static_cast<std::ptrdiff_t>(3 * k))) {
          ++shared;
          break;
        }
      }
    }
    if (shared > 0)
      result.warnings.push_back(
          std::to_string(shared) +
          " palette entries the glyphs use repeat the colour of a lower entry; an RGBA page "
          "cannot tell them apart, so an import gives the lower entry (the palette page keeps "
          "them)");
  }
  for (std::size_t p = 0; p < used.size(); ++p) {
    ExportedPage page;
    page.file = PageStem(options.page_stem) + "_" + std::to_string(p) + ".png";
    d.pages[static_cast<int>(p)] = page.file;
    if (options.rgba) {
      std::vector<std::uint8_t> rgba;
      rgba.reserve(page_pixels * 4);
      for (const std::uint8_t index : indices[p]) {
        const Rgb& c = colours[index];
        rgba.insert(rgba.end(), {c.r, c.g, c.b, static_cast<std::uint8_t>(index == 0 ? 0 : 255)});
      }
      page.png = EncodeRgbaPng(width, height, rgba, colours);
    } else {
      page.png = EncodeIndexedPng(width, height, indices[p], colours);
    }
    result.pages.push_back(std::move(page));
  }
  return result;
}

}  // namespace interchange
