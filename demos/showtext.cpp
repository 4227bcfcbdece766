// SPDX-License-Identifier: MIT
// showtext: five fixed lines of text drawn straight onto the screen with the
// font, until a key is read.
#include <cstdint>
#include <iterator>
#include <string_view>

#include "kit/font.h"
#include "kit/screen.h"
#include "vpc/pc.h"

namespace {

struct TextLine {
  std::int16_t x;
  std::int16_t y;
  std::string_view text;
};

constexpr TextLine kLines[] = {
    {0, 0, "WADDA FUQ IS THAT?"}, {0, 30, "ITS ONLY SMALL"}, {0, 60, "EXAMPLE HOW TO"},
    {0, 90, "SHOW CHARS ON"},     {0, 120, "THE SCREEN"},
};

// Background bytes (0) are left out: the screen keeps what it had there.
void DrawGlyph(std::int16_t x, std::int16_t y, std::uint8_t code) {
  const GlyphEntry* entry = FontEntry(code);
  if (entry == nullptr || entry->loaded != 1) return;
  for (int r = 0; r < entry->height; ++r) {
    for (int c = 0; c < entry->width; ++c) {
      const std::uint8_t pixel = entry->pixels[r * entry->width + c];
      if (pixel != 0) {
        PutPixel(static_cast<std::int16_t>(x + c), static_cast<std::int16_t>(y + r), pixel);
      }
    }
  }
}

// Glyphs one background column apart. A space is never drawn and is as wide
// as the character after it plus one; at the end of the text, or before a
// code without a glyph, that width is 0 and the space advances the pen by 1.
void DrawString(std::int16_t x, std::int16_t y, std::string_view text) {
  std::int16_t pen = x;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto ch = static_cast<std::uint8_t>(text[i]);
    if (ch < kFirstCode || ch > kLastCode) continue;
    std::uint8_t width = GlyphWidth(ch);
    if (ch == ' ') {
      width = i + 1 < text.size() ? GlyphWidth(static_cast<std::uint8_t>(text[i + 1])) : 0;
    } else {
      DrawGlyph(pen, y, ch);
    }
    pen = static_cast<std::int16_t>(pen + width + 1);
  }
}

}  // namespace

void RunProgram() {
  SetGraphicsMode();
  LoadPalette("FONT018");
  LoadFont("FONT018", FontForm::kAsStored);
  for (int i = 0; i < static_cast<int>(std::size(kLines)); ++i) {
    const TextLine& line = kLines[i];
    DrawString(line.x, line.y, LineText(i, line.text));
  }
  pc::ReadKey();
  FreeFont();
  SetTextMode();
}
