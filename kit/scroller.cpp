// SPDX-License-Identifier: MIT
#include "kit/scroller.h"

#include <algorithm>
#include <cstring>

#include "kit/font.h"
#include "vpc/pc.h"

// Turns text into a moving strip, one pixel column at a time. StartScrollText sets the shared
// ScrollText and TextCursor and has to run first, as the cursor indexes the text unchecked.
// FeedColumn then advances the cursor and passes the code and column under it to a feeder, which
// can use the drawing helpers to copy that column from the font table. ScrollText is a view, so
// its characters must outlive the scrolling.
std::string_view ScrollText;
TextCursorRecord TextCursor;

void StartScrollText(std::string_view text) {
  TextCursor.column = 1;
  ScrollText = pc::ShownText(0, text);
  TextCursor.position = 1;
}

std::uint8_t CursorCode() {
  return static_cast<std::uint8_t>(ScrollText[static_cast<std::size_t>(TextCursor.position - 1)]);
}

// A glyph of width 3 takes columns 1 to 3 and gap column 4, then the next character starts at 1. A
// code outside the table counts as width 0 and takes just its gap column.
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

// Moving first means that the first call after StartScrollText skips column 1 of the first
// character.
void FeedColumn(ColumnFeeder emit, std::uint16_t x) {
  AdvanceCursor();
  emit(CursorCode(), TextCursor.column, x);
}

std::uint16_t ScreenRowOffset(int row) {
  return static_cast<std::uint16_t>(row * kStripColumns);
}

bool IsGapColumn(std::uint8_t code, std::uint16_t column) {
  return column == GlyphWidth(code) + 1;
}

int CentredGlyphTop(int strip_rows, int height) {
  const int spare = strip_rows - height;
  // Division truncates toward zero, so a negative spare is lowered first: -3 becomes -4 / 2 = -2.
  return spare >= 0 ? spare / 2 : (spare - 1) / 2;
}

void ClearStripColumn(std::span<std::uint8_t> strip, std::uint16_t x) {
  for (std::size_t at = x; at < strip.size(); at += kStripColumns) strip[at] = 0;
}

void DrawGlyphColumn(std::span<std::uint8_t> strip, std::uint8_t code, std::uint16_t column,
                     std::uint16_t x, int top) {
  const int strip_rows = static_cast<int>(strip.size() / kStripColumns);
  // GlyphByte(code, k, column) for each row k, with the glyph's entry read
  // once (a store into the strip may, for the compiler, change the font
  // table) and the rows that fall off the strip's bottom cut in advance.
  const GlyphEntry& entry = *FontEntry(code);
  const int width = entry.width;
  const int first = std::max(0, -top);
  // With top 5 in an 8-row strip, at most glyph rows 0 to 2 remain.
  const int last = std::min<int>(entry.height, strip_rows - top);
  if (first >= last) return;
  const std::uint8_t* from = entry.pixels + first * width + (column - 1);
  std::uint8_t* to = strip.data() + (top + first) * kStripColumns + x;
  for (int k = first; k < last; ++k, from += width, to += kStripColumns) *to = *from;
}

void ClearThenDrawGlyphColumn(std::span<std::uint8_t> strip, std::uint8_t code,
                              std::uint16_t column, std::uint16_t x, int top) {
  ClearStripColumn(strip, x);
  if (!IsGapColumn(code, column)) DrawGlyphColumn(strip, code, column, x, top);
}

void EmitColumn(std::span<std::uint8_t> strip, std::uint8_t code, std::uint16_t column,
                std::uint16_t x) {
  if (!GlyphLoaded(code)) return;
  if (!IsGapColumn(code, column)) {
    DrawGlyphColumn(strip, code, column, x, 0);
    return;
  }
  const int strip_rows = static_cast<int>(strip.size() / kStripColumns);
  const int rows = std::min<int>(FontEntry(code)->height, strip_rows);
  for (int r = 0; r < rows; ++r) strip[static_cast<std::size_t>(r * kStripColumns + x)] = 0;
}

void ShiftStrip(std::span<std::uint8_t> strip, int n) {
  const auto shift = static_cast<std::size_t>(n);
  // The ranges overlap, hence memmove; n must lie in 0..strip.size(), or the length wraps.
  std::memmove(strip.data(), strip.data() + shift, strip.size() - shift);
  std::fill(strip.end() - n, strip.end(), std::uint8_t{0});
}

void PresentStrip(std::span<const std::uint8_t> strip, std::uint16_t offset) {
  pc::CopyToVideo(offset, strip);
}
