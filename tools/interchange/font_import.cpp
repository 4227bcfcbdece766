// SPDX-License-Identifier: MIT
#include "tools/interchange/font_import.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "tools/interchange/format_error.h"
#include "tools/interchange/png_image.h"

namespace interchange {

namespace {

// Builds font records from pictures drawn elsewhere, either a BMFont descriptor with its pages or
// one sheet cut into equal cells. Both ways decode the PNGs, hand them to MatchPictures for
// indices and a palette, and copy pixels into records where index 0 means nothing drawn. The
// descriptor way first settles which characters count and loads just the pages those draw from,
// and its later loops rely on both choices. Unusable input throws FormatError, while dropped
// pixels, repeats, high codes and kerning pairs are reported as warnings.
constexpr int kMaxGlyphSide = 255;
constexpr std::uint64_t kMaxPagePixels = kMaxImportPagePixels;

[[noreturn]] void FailAt(const std::string& where, const std::string& what) {
  throw FormatError(where + ": " + what);
}

std::string CharName(const BmChar& c) {
  return c.where + ": char id=" + std::to_string(c.id);
}

// Adds nothing when moved is 0, which includes pictures that kept their indices.
void AddColourWarning(ImportedFont& result, const MatchedPictures& matched) {
  if (matched.moved == 0) return;
  result.warnings.push_back(std::to_string(matched.moved) + " of " +
                            std::to_string(matched.colour_pixels) +
                            " drawn pixels are not in the palette and took the nearest of its "
                            "256 colours");
}

}  // namespace

ImportedFont ImportBmFont(const BmFont& descriptor, const PageLoader& load_page,
                          const ImportOptions& options) {
  const BmCommon& common = descriptor.common;
  if (common.packed != 0)
    throw FormatError("common packed=1: glyphs packed into separate colour channels are not read");
  // The last character of each code counts, as the programs take the last
  // record of a code; it also keeps a font to 256 glyphs.
  std::map<long long, std::size_t> last;
  // Later characters overwrite earlier ones, so last[id] ends as the index of the final character
  // with that id. The loops below compare it with their own index to find the one that counts.
  for (std::size_t i = 0; i < descriptor.chars.size(); ++i) last[descriptor.chars[i].id] = i;
  // The pages the kept characters draw from, in page order.
  std::map<int, std::size_t> page_slot;
  for (std::size_t i = 0; i < descriptor.chars.size(); ++i) {
    const BmChar& c = descriptor.chars[i];
    // Empty, replaced and high-code characters need no page, so a missing page that only they name
    // does not stop the import.
    if (c.width == 0 || c.height == 0 || c.id > 255 || last[c.id] != i) continue;
    if (descriptor.pages.count(c.page) == 0)
      FailAt(CharName(c),
             "draws from page " + std::to_string(c.page) + ", which no page line names");
    // The 0 is a placeholder until the page is loaded. The map runs in page id order, which also
    // decides whose suggested palette or background MatchPictures takes, as it looks at the first
    // picture.
    page_slot.emplace(c.page, 0);
  }
  std::vector<PngImage> pages;
  std::uint64_t pixels = 0;
  for (auto& [id, slot] : page_slot) {
    const std::string& file = descriptor.pages.at(id);
    // Many pages of the largest size would take gigabytes; a font needs far less.
    // The total is checked from the header before the pixels are decoded.
    const int page_id = id;
    // Adds to the running total of all pages, not just this one. Its message already starts with
    // "page ", which the handler below relies on.
    const auto add_pixels = [&](std::uint64_t width, std::uint64_t height) {
      pixels += width * height;
      if (pixels > kMaxPagePixels)
        throw FormatError("page " + std::to_string(page_id) + " (" + file +
                          "): the pages hold more than " + std::to_string(kMaxPagePixels) +
                          " pixels together");
    };
    try {
      const std::vector<std::uint8_t> bytes = load_page(file);
      const std::optional<PngSize> size = PeekPngSize(bytes);
      if (size) add_pixels(size->width, size->height);
      pages.push_back(DecodePng(bytes));
      // Without a size from the header the pixels can only be counted after decoding; each page is
      // counted once, here or above.
      if (!size) add_pixels(std::uint64_t(pages.back().width), std::uint64_t(pages.back().height));
    } catch (const FormatError& error) {
      // A message that already names its page, as add_pixels writes it, goes on unchanged; the
      // others get the page number and file put in front.
      if (std::string_view(error.what()).starts_with("page ")) throw;
      throw FormatError("page " + std::to_string(id) + " (" + file + "): " + error.what());
    } catch (const std::runtime_error& error) {
      throw FormatError("page " + std::to_string(id) + " (" + file + "): " + error.what());
    }
    // MatchPictures returns one picture for each input in the same order, so this index is valid
    // in matched.pictures too.
    slot = pages.size() - 1;
  }
  // Black is named as the background because a glyph may cover a page's top-left pixel, the
  // default choice; ExportFont places its first glyph at 0,0. It matters only for pages that have
  // no transparent pixel and do not keep their indices.
  const MatchedPictures matched = MatchPictures(pages, {options.palette, Rgb{0, 0, 0}});

  ImportedFont result;
  result.palette = matched.palette;
  result.origin = matched.origin;
  AddColourWarning(result, matched);

  // This looks at every character, so one out of range stops the import even if its code is above
  // 255 or a later character replaces it.
  for (const BmChar& c : descriptor.chars) {
    // The binary form's ranges; beyond them the arithmetic below could overflow.
    const auto within = [](int value, int low, int high) { return value >= low && value <= high; };
    if (!within(c.width, 0, 65535) || !within(c.height, 0, 65535) ||
        !within(c.xoffset, -32768, 32767) || !within(c.yoffset, -32768, 32767) ||
        !within(c.xadvance, -32768, 32767))
      FailAt(CharName(c),
             "width, height (0..65535), xoffset, yoffset or xadvance "
             "(-32768..32767) out of range");
  }
  // Starting from 0 means only negative offsets move anything. Offsets of -2 and 3 give top = -2
  // and a shift of 2, so those glyphs begin at rows 0 and 5 and keep their distance.
  int top = 0;
  for (std::size_t i = 0; i < descriptor.chars.size(); ++i) {
    const BmChar& c = descriptor.chars[i];
    if (c.width > 0 && c.height > 0 && c.id <= 255 && last[c.id] == i)
      top = std::min(top, c.yoffset);
  }
  const int shift_down = -top;  // glyphs that reach above the line move down, all alike
  std::size_t beyond = 0;
  std::size_t repeated = 0;
  std::size_t cut_chars = 0;
  std::size_t cut_pixels = 0;
  for (std::size_t i = 0; i < descriptor.chars.size(); ++i) {
    const BmChar& c = descriptor.chars[i];
    // Tested before the repeats, so a character above 255 is counted once, as beyond, even when
    // its id occurs again.
    if (c.id > 255) {
      ++beyond;
      continue;
    }
    if (last[c.id] != i) {
      ++repeated;
      continue;
    }
    fontlib::GlyphRecord record;
    record.code = static_cast<std::uint8_t>(c.id);
    const bool picture = c.width > 0 && c.height > 0;
    int width = 0;
    int height = 0;
    int left = 0;
    int upper = 0;
    // A character without a picture, such as a space, becomes a blank glyph of the line's height.
    // An xadvance of 9 gives 8 columns; 1 or less gives an empty 0x0 record.
    if (c.width == 0 && c.height == 0) {
      width = std::max(0, c.xadvance - 1);
      height = width > 0 ? common.line_height : 0;
    } else {
      // The glyph is the pen's advance less the gap column, as other readers
      // advance by xadvance; the picture sits at xoffset within it.
      left = c.xoffset;
      upper = c.yoffset + shift_down;
      width = std::max(0, c.xadvance - 1);
      height = std::max(0, upper + c.height);  // a row of nothing above the line is no row
    }
    // Must come before the casts to 8 bits, which would wrap 256 to 0.
    if (width > kMaxGlyphSide || height > kMaxGlyphSide)
      FailAt(CharName(c), "needs a glyph of " + std::to_string(width) + "x" +
                              std::to_string(height) + "; a font file holds at most 255x255");
    record.width = static_cast<std::uint8_t>(width);
    record.height = static_cast<std::uint8_t>(height);
    // Filled with 0 first, so rows above the picture and columns beside it stay undrawn.
    record.pixels.assign(static_cast<std::size_t>(width * height), 0);
    if (picture) {
      // at() finds the page because the loop that filled page_slot used the same conditions: a
      // picture, a code up to 255 and the last of its id.
      const IndexedPicture& page = matched.pictures[page_slot.at(c.page)];
      // x and y have no range check of their own, so the sums are made in 64 bits to keep a large
      // x from overflowing int.
      if (static_cast<long long>(c.x) + c.width > page.width ||
          static_cast<long long>(c.y) + c.height > page.height)
        FailAt(CharName(c), "its rectangle " + std::to_string(c.width) + "x" +
                                std::to_string(c.height) + " at " + std::to_string(c.x) + "," +
                                std::to_string(c.y) + " lies outside page " +
                                std::to_string(c.page) + " (" + std::to_string(page.width) + "x" +
                                std::to_string(page.height) + ")");
      // What lies left of the pen or past the advance is cut: a glyph is its width.
      bool cut = false;
      for (int row = 0; row < c.height; ++row) {
        for (int col = 0; col < c.width; ++col) {
          const std::uint8_t pixel = page.At(c.x + col, c.y + row);
          const int x = left + col;
          // With xoffset -1, width 5 and xadvance 4 the glyph is 3 wide and the columns land at x
          // = -1 to 3, so the first and last are cut. Only drawn pixels count as a loss; an empty
          // margin goes without a warning.
          if (x < 0 || x >= width || upper + row >= height) {
            if (pixel != 0) {
              cut = true;
              ++cut_pixels;
            }
            continue;
          }
          record.pixels[static_cast<std::size_t>((upper + row) * width + x)] = pixel;
        }
      }
      cut_chars += cut ? 1 : 0;
    }
    // Records follow the descriptor's order, a repeated id taking the place of its last character.
    result.font.records.push_back(std::move(record));
  }
  if (cut_chars > 0)
    result.warnings.push_back(std::to_string(cut_chars) + " characters draw " +
                              std::to_string(cut_pixels) +
                              " pixels left of the pen or past their advance; those are cut, as "
                              "a glyph is as wide as its advance less the gap column");
  if (repeated > 0)
    result.warnings.push_back(std::to_string(repeated) +
                              " characters are given again later with the same id; the last of "
                              "each is kept");
  if (beyond > 0)
    result.warnings.push_back(std::to_string(beyond) +
                              " characters above code 255 are left out: a font file holds "
                              "codes 0..255");
  if (!descriptor.kernings.empty())
    result.warnings.push_back(std::to_string(descriptor.kernings.size()) +
                              " kerning pairs are left out: the font file has no kerning");
  return result;
}

ImportedFont ImportSheet(std::span<const std::uint8_t> png, const SheetGrid& grid,
                         const ImportOptions& options) {
  const int w = grid.cell_width;
  const int h = grid.cell_height;
  // Also keeps the remainders and divisions by w and h below from dividing by zero.
  if (w < 1 || h < 1 || w > kMaxGlyphSide || h > kMaxGlyphSide)
    throw FormatError("cells of " + std::to_string(w) + "x" + std::to_string(h) +
                      ": a glyph is 1..255 pixels each way");
  if (grid.first_code < 0 || grid.first_code > 255)
    throw FormatError("first code " + std::to_string(grid.first_code) + " is not 0..255");
  std::vector<PngImage> images;
  images.push_back(DecodePng(png));
  const PngImage& sheet = images[0];
  if (sheet.width % w != 0 || sheet.height % h != 0)
    throw FormatError("the sheet is " + std::to_string(sheet.width) + "x" +
                      std::to_string(sheet.height) + ", not a whole number of " +
                      std::to_string(w) + "x" + std::to_string(h) + " cells");
  // No background is named, so in a sheet without transparency that does not keep its indices the
  // top-left pixel's colour becomes entry 0.
  const MatchedPictures matched = MatchPictures(images, {options.palette, std::nullopt});
  const IndexedPicture& picture = matched.pictures[0];
  ImportedFont result;
  result.palette = matched.palette;
  result.origin = matched.origin;
  AddColourWarning(result, matched);

  const int columns = sheet.width / w;
  const int rows = sheet.height / h;
  std::size_t lost = 0;
  // Cells are numbered along each row, then down. With 16 columns of 8x8 cells and first code 32,
  // cell 17 starts at 8,8 and is code 49.
  for (int cell = 0; cell < columns * rows; ++cell) {
    const int x0 = (cell % columns) * w;
    const int y0 = (cell / columns) * h;
    // Stays -1 for a blank cell; otherwise it is the last column with a drawn pixel in any row.
    int rightmost = -1;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (picture.At(x0 + x, y0 + y) != 0) rightmost = std::max(rightmost, x);
      }
    }
    const int code = grid.first_code + cell;
    // The loop goes on past 255 instead of stopping, so that every drawn cell left out is counted;
    // blank ones are no loss.
    if (code > 255) {
      lost += rightmost >= 0 ? 1 : 0;
      continue;
    }
    // Blank cells give no record, except the space, which is blank by nature and still needs a
    // width.
    if (rightmost < 0 && code != ' ') continue;
    int width = w;
    // Trims only the right side; empty columns on the left stay part of the glyph. A blank space
    // takes half the cell, rounded up, so 4 of 7 columns.
    if (grid.auto_widths) width = rightmost >= 0 ? rightmost + 1 : (w + 1) / 2;
    fontlib::GlyphRecord record;
    record.code = static_cast<std::uint8_t>(code);
    record.width = static_cast<std::uint8_t>(width);
    record.height = static_cast<std::uint8_t>(h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < width; ++x) record.pixels.push_back(picture.At(x0 + x, y0 + y));
    }
    result.font.records.push_back(std::move(record));
  }
  if (lost > 0)
    result.warnings.push_back(std::to_string(lost) +
                              " drawn cells lie beyond code 255 and are left out");
  if (result.font.records.empty()) throw FormatError("the sheet has no drawn cell");
  return result;
}

}  // namespace interchange
