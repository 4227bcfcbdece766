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
constexpr int kSwatch = 14;

class Canvas {
 public:
  Canvas(int width, int height) {
    picture_.width = width;
    picture_.height = height;
    picture_.rgb.resize(static_cast<std::size_t>(width * height * 3));
    Fill(0, 0, width, height, kPaper);
  }
  void Fill(int x, int y, int w, int h, const Rgb& colour) {
    for (int yy = std::max(0, y); yy < std::min(picture_.height, y + h); ++yy) {
      for (int xx = std::max(0, x); xx < std::min(picture_.width, x + w); ++xx) {
        std::copy(colour.begin(), colour.end(),
                  picture_.rgb.begin() + (yy * picture_.width + xx) * 3);
      }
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
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto code = static_cast<unsigned char>(text[i]);
      for (int row = 0; row < 16; ++row) {
        const unsigned bits = vpc::kCharacterFont8x16[code * 16u + static_cast<unsigned>(row)];
        for (int bit = 0; bit < 8; ++bit) {
          if (bits & (0x80u >> bit)) Fill(x + static_cast<int>(i) * 8 + bit, y + row, 1, 1, colour);
        }
      }
    }
  }
  vpc::Picture HandOverPicture() { return std::move(picture_); }

 private:
  vpc::Picture picture_;
};

Rgb Colour(const Palette& palette, std::uint8_t index) {
  const std::size_t at = std::size_t{index} * 3;
  return {vpc::ExpandComponent(palette[at]), vpc::ExpandComponent(palette[at + 1]),
          vpc::ExpandComponent(palette[at + 2])};
}

}  // namespace

vpc::Picture DrawContactSheet(const FontFile& font, const Palette& palette,
                              const SheetOptions& options) {
  const int scale = std::max(1, options.scale);
  const int columns = std::max(1, options.columns);
  int widest = 0;
  int tallest = 0;
  for (const GlyphRecord& record : font.records) {
    widest = std::max(widest, int{record.width});
    tallest = std::max(tallest, int{record.height});
  }
  const int cell_width = std::max(widest * scale + 8, 7 * 8 + 8);
  const int cell_height = kLabelHeight + tallest * scale + 8;
  const int count = static_cast<int>(font.records.size());
  const int rows = (count + columns - 1) / columns;
  const int palette_top = kMargin + 20 + rows * cell_height + kMargin + 20;
  const int width = std::max(2 * kMargin + columns * cell_width, 2 * kMargin + 32 + 16 * kSwatch);
  const int height = palette_top + 16 * kSwatch + kMargin;

  Canvas canvas(width, height);
  canvas.Text(kMargin, kMargin, options.title, kTitle);
  const Rgb background = Colour(palette, 0);
  for (int i = 0; i < count; ++i) {
    const GlyphRecord& record = font.records[static_cast<std::size_t>(i)];
    const int x = kMargin + (i % columns) * cell_width;
    const int y = kMargin + 20 + (i / columns) * cell_height;
    canvas.Frame(x, y, cell_width - 2, cell_height - 2, kFrame);
    const std::string character = CodeCharacter(record.code);
    canvas.Text(x + 3, y + 2,
                std::to_string(record.code) + (character.empty() ? "" : " " + character), kLabel);
    const int gx = x + 4;
    const int gy = y + kLabelHeight;
    canvas.Fill(gx, gy, record.width * scale, record.height * scale, background);
    for (int r = 0; r < record.height; ++r) {
      for (int c = 0; c < record.width; ++c) {
        const std::uint8_t p = record.pixels[static_cast<std::size_t>(r * record.width + c)];
        if (p != 0) canvas.Fill(gx + c * scale, gy + r * scale, scale, scale, Colour(palette, p));
      }
    }
  }
  canvas.Text(kMargin, palette_top - 20, "palette", kLabel);
  for (int i = 0; i < 256; ++i) {
    if (i % 16 == 0) {
      const std::string label = std::to_string(i);
      canvas.Text(kMargin + 24 - static_cast<int>(label.size()) * 8,
                  palette_top + (i / 16) * kSwatch - 1, label, kLabel);
    }
    canvas.Fill(kMargin + 32 + (i % 16) * kSwatch, palette_top + (i / 16) * kSwatch, kSwatch - 2,
                kSwatch - 2, Colour(palette, static_cast<std::uint8_t>(i)));
  }
  return canvas.HandOverPicture();
}

}  // namespace fontlib
