// SPDX-License-Identifier: MIT
#include "tools/fontlib/contact_sheet.h"

#include <algorithm>
#include <array>

#include "vpc/core/character_font.h"

namespace fontlib {

namespace {

using Rgb = std::array<std::uint8_t, 3>;

constexpr Rgb kPaper = {24, 24, 30};
constexpr Rgb kFrame = {70, 70, 84};
constexpr Rgb kLabel = {200, 200, 210};
constexpr Rgb kTitle = {255, 255, 255};
constexpr int kMargin = 8;
constexpr int kLabelHeight = 18;
// The step from one palette swatch to the next; the swatches are drawn 2 pixels smaller, so paper
// shows between them.
constexpr int kSwatch = 14;
constexpr int kGridTop = kMargin + 20;  // below the title

// A band of the sheet's rows: drawing anywhere on the sheet lands only on
// the rows the band holds.
class Canvas {
 public:
  // `rgb` has to hold width * rows * 3 bytes. The band is filled with paper first, so its former
  // content does not matter.
  Canvas(int width, int top, int rows, std::span<std::uint8_t> rgb)
      : width_(width), top_(top), bottom_(top + rows), rgb_(rgb) {
    Fill(0, top, width, rows, kPaper);
  }
  // Takes sheet coordinates and clips them to the sheet's width and the band's rows. The other
  // drawing methods go through here, so they need no bounds checks of their own.
  void Fill(int x, int y, int w, int h, const Rgb& colour) {
    const int left = std::max(0, x);
    const int right = std::min(width_, x + w);
    for (int yy = std::max(top_, y); yy < std::min(bottom_, y + h); ++yy) {
      // Three bytes a pixel, counted from the band's first row: with top 100 and width 200, the
      // pixel (5, 102) is at (2 * 200 + 5) * 3 = 1215.
      auto at = rgb_.begin() + (static_cast<std::ptrdiff_t>(yy - top_) * width_ + left) * 3;
      for (int xx = left; xx < right; ++xx, at += 3) std::copy(colour.begin(), colour.end(), at);
    }
  }
  void Frame(int x, int y, int w, int h, const Rgb& colour) {
    Fill(x, y, w, 1, colour);
    Fill(x, y + h - 1, w, 1, colour);
    Fill(x, y, 1, h, colour);
    Fill(x + w - 1, y, 1, h, colour);
  }
  // Text in the 8x16 character font, 8 pixels a character.
  void Text(int x, int y, const std::string& text, const Rgb& colour) {
    // Only a shortcut for text that misses the band; Fill would clip it anyway.
    if (y + 16 <= top_ || y >= bottom_) return;
    for (std::size_t i = 0; i < text.size(); ++i) {
      // A plain char may be negative from 128 up and would index before the table.
      const auto code = static_cast<unsigned char>(text[i]);
      for (int row = 0; row < 16; ++row) {
        // The table has 16 bytes a character, one for each row, with the leftmost pixel in the
        // highest bit.
        const unsigned bits = vpc::kCharacterFont8x16[code * 16u + static_cast<unsigned>(row)];
        for (int bit = 0; bit < 8; ++bit) {
          if (bits & (0x80u >> bit)) Fill(x + static_cast<int>(i) * 8 + bit, y + row, 1, 1, colour);
        }
      }
    }
  }

 private:
  int width_;
  int top_;
  int bottom_;
  std::span<std::uint8_t> rgb_;
};

Rgb Colour(const Palette& palette, std::uint8_t index) {
  // Three components an entry: index 5 reads bytes 15, 16 and 17.
  const std::size_t at = std::size_t{index} * 3;
  return {vpc::ExpandComponent(palette[at]), vpc::ExpandComponent(palette[at + 1]),
          vpc::ExpandComponent(palette[at + 2])};
}

}  // namespace

// Fixes the whole layout once: title, grid of equal cells, then palette. Cells are sized for the
// widest and the tallest glyph, so a position follows from the glyph's index alone and DrawRows
// can start at any row.
ContactSheet::ContactSheet(const FontFile& font, const Palette& palette,
                           const SheetOptions& options)
    : font_(font),
      palette_(palette),
      title_(options.title),
      scale_(std::max(1, options.scale)),
      columns_(std::max(1, options.columns)) {
  int widest = 0;
  int tallest = 0;
  for (const GlyphRecord& record : font.records) {
    widest = std::max(widest, int{record.width});
    tallest = std::max(tallest, int{record.height});
  }
  // At least 64 pixels, room for a label of seven characters: a widest glyph of 16 at scale 2
  // needs only 40 and still gets 64.
  cell_width_ = std::max(widest * scale_ + 8, 7 * 8 + 8);
  cell_height_ = kLabelHeight + tallest * scale_ + 8;
  const int count = static_cast<int>(font.records.size());
  // Rounds up: 100 glyphs in 16 columns take 115 / 16 = 7 rows, and an empty font takes none.
  grid_rows_ = (count + columns_ - 1) / columns_;
  // The extra 20 pixels hold the "palette" heading.
  palette_top_ = kGridTop + grid_rows_ * cell_height_ + kMargin + 20;
  // The palette needs 16 + 32 + 224 = 272 pixels, which sets the width when the grid has few
  // columns.
  width_ = std::max(2 * kMargin + columns_ * cell_width_, 2 * kMargin + 32 + 16 * kSwatch);
  height_ = palette_top_ + 16 * kSwatch + kMargin;
}

// Draws the sheet's rows from `top` on into `rgb`. Everything is placed in sheet coordinates, so
// the same row comes out the same however the sheet is cut into bands.
void ContactSheet::DrawRows(int top, int rows, std::span<std::uint8_t> rgb) const {
  Canvas canvas(width_, top, rows, rgb);
  canvas.Text(kMargin, kMargin, title_, kTitle);
  const Rgb background = Colour(palette_, 0);
  // Each cell stays inside its row of the grid: only the grid rows the band
  // meets are drawn.
  const int first_row = std::max(0, (top - kGridTop) / cell_height_);
  // With cells 50 high, the band of rows 100 to 199 meets grid rows (100 - 28) / 50 = 1 to (199 -
  // 28) / 50 = 3. Division truncates toward zero, so a band just above the grid may still pick row
  // 0; the canvas then clips it.
  const int last_row = std::min(grid_rows_ - 1, (top + rows - 1 - kGridTop) / cell_height_);
  const int count = static_cast<int>(font_.records.size());
  // The last grid row may be partly filled, hence the limit by count.
  for (int i = first_row * columns_; i < std::min(count, (last_row + 1) * columns_); ++i) {
    const GlyphRecord& record = font_.records[static_cast<std::size_t>(i)];
    const int x = kMargin + (i % columns_) * cell_width_;
    const int y = kGridTop + (i / columns_) * cell_height_;
    canvas.Frame(x, y, cell_width_ - 2, cell_height_ - 2, kFrame);
    const std::string character = CodeCharacter(record.code);
    canvas.Text(x + 3, y + 2,
                std::to_string(record.code) + (character.empty() ? "" : " " + character), kLabel);
    const int gx = x + 4;
    const int gy = y + kLabelHeight;
    // Colour 0 is laid down for the whole glyph here, so the loop below draws only the other
    // pixels.
    canvas.Fill(gx, gy, record.width * scale_, record.height * scale_, background);
    for (int r = 0; r < record.height; ++r) {
      // Skips glyph rows outside the band before their pixels are looked at.
      if (gy + (r + 1) * scale_ <= top || gy + r * scale_ >= top + rows) continue;
      for (int c = 0; c < record.width; ++c) {
        const std::uint8_t p = record.pixels[static_cast<std::size_t>(r * record.width + c)];
        if (p != 0) {
          canvas.Fill(gx + c * scale_, gy + r * scale_, scale_, scale_, Colour(palette_, p));
        }
      }
    }
  }
  // The band ends above the palette's heading, so nothing further can land in it.
  if (top + rows <= palette_top_ - 20) return;
  canvas.Text(kMargin, palette_top_ - 20, "palette", kLabel);
  for (int i = 0; i < 256; ++i) {
    if (i % 16 == 0) {
      const std::string label = std::to_string(i);
      // Right-aligned: "0" starts at 24 and "240" at 8, and both end at 32, 8 pixels before the
      // swatches.
      canvas.Text(kMargin + 24 - static_cast<int>(label.size()) * 8,
                  palette_top_ + (i / 16) * kSwatch - 1, label, kLabel);
    }
    canvas.Fill(kMargin + 32 + (i % 16) * kSwatch, palette_top_ + (i / 16) * kSwatch, kSwatch - 2,
                kSwatch - 2, Colour(palette_, static_cast<std::uint8_t>(i)));
  }
}

// Draws the sheet as one band covering its full height.
vpc::Picture DrawContactSheet(const FontFile& font, const Palette& palette,
                              const SheetOptions& options) {
  const ContactSheet sheet(font, palette, options);
  vpc::Picture picture;
  picture.width = sheet.width();
  picture.height = sheet.height();
  // Widened before multiplying, so the byte count of a large sheet is not computed in int.
  picture.rgb.resize(static_cast<std::size_t>(picture.width) *
                     static_cast<std::size_t>(picture.height) * 3);
  sheet.DrawRows(0, picture.height, picture.rgb);
  return picture;
}

}  // namespace fontlib
