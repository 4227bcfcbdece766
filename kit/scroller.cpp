#include "kit/scroller.h"

#include <algorithm>
#include <cstring>

#include "kit/font.h"
#include "vpc/pc.h"

std::string_view ScrollText;
TextCursorRecord TextCursor;

void StartScrollText(std::string_view text) {
  TextCursor.column = 1;
  ScrollText = text;
  TextCursor.position = 1;
}

std::uint8_t CursorCode() {
  return static_cast<std::uint8_t>(ScrollText[static_cast<std::size_t>(TextCursor.position - 1)]);
}

void AdvanceCursor() {
  const std::uint16_t width = GlyphWidth(CursorCode());
  ++TextCursor.column;
  if (TextCursor.column > width + 1) {
    TextCursor.column = 1;
    ++TextCursor.position;
    if (TextCursor.position > static_cast<int>(ScrollText.size())) TextCursor.position = 1;
  }
}

std::uint8_t GlyphByte(std::uint8_t code, int row, std::uint16_t column) {
  const GlyphEntry& entry = *FontEntry(code);
  return entry.pixels[row * entry.width + (column - 1)];
}

void EmitColumn(std::span<std::uint8_t> strip, std::uint8_t code, std::uint16_t column,
                std::uint16_t x) {
  if (!GlyphLoaded(code)) return;
  const GlyphEntry& entry = *FontEntry(code);
  const int strip_rows = static_cast<int>(strip.size() / kStripColumns);
  const int rows = std::min<int>(entry.height, strip_rows);
  const bool gap = column == entry.width + 1;
  for (int r = 0; r < rows; ++r) {
    strip[static_cast<std::size_t>(r * kStripColumns + x)] = gap ? 0 : GlyphByte(code, r, column);
  }
}

void ShiftStrip(std::span<std::uint8_t> strip, int n) {
  const auto shift = static_cast<std::size_t>(n);
  std::memmove(strip.data(), strip.data() + shift, strip.size() - shift);
  std::fill(strip.end() - n, strip.end(), std::uint8_t{0});
}

void PresentStrip(std::span<const std::uint8_t> strip, std::uint16_t offset) {
  pc::CopyToVideo(offset, strip);
}
