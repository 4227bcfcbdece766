// SPDX-License-Identifier: MIT
// The editor's drawing primitives, the editing screen and the caption.
#include <algorithm>
#include <string>

#include "editor/editor.h"
#include "kit/font.h"
#include "vpc/pc.h"

namespace {

// Screen coordinates are 16-bit: a sum wraps modulo 65536 and is read as a
// signed value, so a box or edge that wraps past 32767 comes out with its
// start beyond its end and draws nothing.
std::int16_t Wrap(unsigned value) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

// Maps a signed coordinate to 0..65535 so that sums are done in unsigned arithmetic, and Wrap
// turns the result back: -1 becomes 65535, and adding 11 gives 65546, which wraps to 10.
unsigned Unsigned(std::int16_t value) {
  return static_cast<std::uint16_t>(value);
}

bool Odd(int value) {
  return (value & 1) != 0;
}

constexpr std::int16_t kGridLeft = 10;
constexpr std::int16_t kGridTop = 40;

}  // namespace

// Both corners are inclusive. The int counters can step past 32767, so the loops still end when x2
// or y2 is the largest 16-bit value.
void DrawFrame(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
               std::uint8_t colour) {
  for (int x = x1; x <= x2; ++x) {
    PutPixel(static_cast<std::int16_t>(x), y1, colour);
    PutPixel(static_cast<std::int16_t>(x), y2, colour);
  }
  for (int y = y1; y <= y2; ++y) {
    PutPixel(x1, static_cast<std::int16_t>(y), colour);
    PutPixel(x2, static_cast<std::int16_t>(y), colour);
  }
}

// Dots fall on odd screen coordinates, not on odd distances from the corner: a top edge from 10 to
// 18 is dotted at 11, 13, 15 and 17.
void DrawDottedFrame(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                     std::uint8_t colour) {
  for (int x = x1; x <= x2; ++x) {
    if (!Odd(x)) continue;
    PutPixel(static_cast<std::int16_t>(x), y1, colour);
    PutPixel(static_cast<std::int16_t>(x), y2, colour);
  }
  for (int y = y1; y <= y2; ++y) {
    if (!Odd(y)) continue;
    PutPixel(x1, static_cast<std::int16_t>(y), colour);
    PutPixel(x2, static_cast<std::int16_t>(y), colour);
  }
}

void FillBox(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
             std::uint8_t colour) {
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      PutPixel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), colour);
    }
  }
}

// Must run before DrawRomText, which finds only zero bytes in RomFont until then and draws
// nothing.
void LoadRomFont() {
  const auto patterns = pc::CharacterFont8x16();
  std::copy(patterns.begin(), patterns.end(), RomFont);
}

void DrawRomText(std::string_view text, std::int16_t x, std::int16_t y, std::uint8_t colour) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto code = static_cast<std::uint8_t>(text[i]);
    // Characters are 8 pixels wide on a 10-pixel pitch, leaving two untouched columns between
    // them.
    const unsigned left = Unsigned(x) + 10u * static_cast<unsigned>(i);
    for (unsigned row = 0; row < 16; ++row) {
      // Each code owns 16 bytes, one per row with bit 7 leftmost: code 65 starts at byte 1040, and
      // code 255 ends at 4095, the last byte of the table.
      const std::uint8_t bits = RomFont[code * 16 + row];
      for (unsigned k = 0; k < 8; ++k) {
        if ((bits & (0x80u >> k)) == 0) continue;
        PutPixel(Wrap(left + k), Wrap(Unsigned(y) + row), colour);
      }
    }
  }
}

void DrawZoomedGlyph(std::int16_t x0, std::int16_t y0, std::uint8_t code, std::uint8_t zoom) {
  const GlyphEntry* entry = FontEntry(code);
  if (entry == nullptr || entry->loaded != 1) return;
  for (unsigned r = 0; r < entry->height; ++r) {
    for (unsigned c = 0; c < entry->width; ++c) {
      const unsigned left = Unsigned(x0) + zoom * c;
      const unsigned top = Unsigned(y0) + zoom * r;
      // FillBox includes both corners, so each box is zoom + 1 pixels wide and the next one
      // overwrites its last column: at zoom 8 from x 10, the boxes cover 10..18, then 18..26.
      // Pixels of colour 0 are painted too, which removes an erased pixel from the screen.
      FillBox(Wrap(left), Wrap(top), Wrap(left + zoom), Wrap(top + zoom),
              entry->pixels[r * entry->width + c]);
    }
  }
}

void RedrawEditor() {
  const GlyphEntry* entry = FontEntry(CurrentCode);
  if (entry != nullptr && entry->loaded == 1) {
    // The frame lies one pixel outside the boxes: at zoom 8 and width 16 the last box ends at 138
    // and the frame is at 139.
    DrawFrame(kGridLeft - 1, kGridTop - 1, Wrap(Zoom * unsigned{entry->width} + 11),
              Wrap(Zoom * unsigned{entry->height} + 41), kInterfaceColour);
    DrawZoomedGlyph(kGridLeft, kGridTop, CurrentCode, Zoom);
  }
  // Unsigned arithmetic modulo 2^32 agrees with 16-bit arithmetic modulo 65536.
  const unsigned left = Unsigned(kGridLeft) + Zoom * (Unsigned(CursorColumn) - 1u);
  const unsigned top = Unsigned(kGridTop) + Zoom * (Unsigned(CursorRow) - 1u);
  // Drawn after the glyph, whose boxes would otherwise cover the mark.
  DrawDottedFrame(Wrap(left), Wrap(top), Wrap(left + Zoom), Wrap(top + Zoom), kInterfaceColour);
}

// Reprograms register 255 as well, so a caller that wants its own interface colour must set it
// after this call.
void ApplyPalette() {
  for (int i = 0; i < 256; ++i) {
    SetDacColor(static_cast<std::uint8_t>(i), Palette[3 * i], Palette[3 * i + 1],
                Palette[3 * i + 2]);
  }
}

void ShowCaption() {
  // The host puts the program's name in front.
  std::string caption = FontName + ".GLY";
  if (UnsavedChanges) caption += " *";
  caption += " - code " + std::to_string(CurrentCode);
  // Only printable ASCII is shown as a character; the caption is not CP437.
  if (CurrentCode >= 32 && CurrentCode < 127) {
    caption += " \"";
    caption += static_cast<char>(CurrentCode);
    caption += '"';
  }
  caption += " - colour " + std::to_string(CurrentColour);
  caption += " - zoom " + std::to_string(Zoom);
  pc::SetCaption(caption);
}
