// SPDX-License-Identifier: MIT
#include "tools/interchange/palette_picture.h"

#include <string>

#include "vpc/base/colour.h"
#include "vpc/core/character_font.h"

namespace interchange {

namespace {

// Draws a palette as a 16 by 16 chart of swatches, each with its entry number in the middle. The
// picture is first filled with the border grey, then each swatch is painted over it and its number
// over the swatch, so that order must stay. Pixels are three bytes, row by row.
constexpr int kSwatch = 32;  // pixels each way
constexpr int kBorder = 2;   // grey between swatches
constexpr int kPerRow = 16;
constexpr std::uint8_t kBorderGrey = 96;

// Has no bounds check: x and y must lie inside the picture, and rgb must already have its full
// size.
void Put(vpc::Picture& picture, int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) +
                          static_cast<std::size_t>(x)) *
                         3;
  picture.rgb[at] = r;
  picture.rgb[at + 1] = g;
  picture.rgb[at + 2] = b;
}

// Each character has 16 bytes in the font, one per row, and moves the pen 8 pixels. Text is not
// clipped, so it has to fit where it is put.
void DrawText(vpc::Picture& picture, const std::string& text, int x, int y, std::uint8_t level) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto code = static_cast<std::size_t>(static_cast<unsigned char>(text[i]));
    for (int row = 0; row < 16; ++row) {
      const std::uint8_t bits = vpc::kCharacterFont8x16[code * 16 + static_cast<std::size_t>(row)];
      for (int bit = 0; bit < 8; ++bit) {
        // The highest bit is the leftmost pixel. Clear bits draw nothing, which leaves the
        // swatch's colour as the background.
        if ((bits >> (7 - bit) & 1) != 0)
          Put(picture, x + static_cast<int>(i) * 8 + bit, y + row, level, level, level);
      }
    }
  }
}

}  // namespace

vpc::Picture DrawPaletteSwatches(const fontlib::Palette& palette) {
  vpc::Picture picture;
  const int pitch = kSwatch + kBorder;
  // The extra border closes the right and bottom edges: 16 * 34 + 2 = 546. Entry 255 starts at 2 +
  // 15 * 34 = 512 and ends before 544, leaving two grey pixels.
  picture.width = kPerRow * pitch + kBorder;
  picture.height = kPerRow * pitch + kBorder;
  picture.rgb.assign(static_cast<std::size_t>(picture.width * picture.height) * 3, kBorderGrey);
  for (int entry = 0; entry < 256; ++entry) {
    const auto at = static_cast<std::size_t>(entry) * 3;
    const std::uint8_t r = vpc::ExpandComponent(palette[at]);
    const std::uint8_t g = vpc::ExpandComponent(palette[at + 1]);
    const std::uint8_t b = vpc::ExpandComponent(palette[at + 2]);
    const int x0 = kBorder + (entry % kPerRow) * pitch;
    const int y0 = kBorder + (entry / kPerRow) * pitch;
    for (int y = 0; y < kSwatch; ++y) {
      for (int x = 0; x < kSwatch; ++x) Put(picture, x0 + x, y0 + y, r, g, b);
    }
    // Rec. 601 brightness decides the colour of the number.
    const int brightness = (299 * r + 587 * g + 114 * b) / 1000;
    const std::string number = std::to_string(entry);
    // Centres the number by its length: three digits are 24 pixels wide and start 4 pixels in, one
    // digit starts 12 in.
    const int text_x = x0 + (kSwatch - static_cast<int>(number.size()) * 8) / 2;
    DrawText(picture, number, text_x, y0 + (kSwatch - 16) / 2,
             brightness >= 128 ? std::uint8_t{0} : std::uint8_t{255});
  }
  return picture;
}

}  // namespace interchange
