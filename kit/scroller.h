// SPDX-License-Identifier: MIT
// The strip scroller: the text cursor, the column feeder, the strip shift and
// the copy of the strip to the screen. A strip is H rows of 320 bytes; each
// demo owns its own strip array and passes it in.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

inline constexpr int kStripColumns = 320;

// The scroll text, each character used as a code into the FontTable: a
// program's own of 1..255 characters, or a show's of up to 65536.
extern std::string_view ScrollText;

struct TextCursorRecord {
  int position;          // 1-based character of ScrollText, up to 65536
  std::uint16_t column;  // 1..width + 1; wide enough for a 255-pixel glyph's gap
};
extern TextCursorRecord TextCursor;

// Puts the cursor on the first character, column 1, of `text` (or of the
// text a show gives in its place).
void StartScrollText(std::string_view text);
// Moves the cursor one column on, to the next character after the gap column.
void AdvanceCursor();
// The character under the cursor.
std::uint8_t CursorCode();

// Writes glyph column `column` of `code` (or its gap column) top-aligned into
// strip column x; rows below the glyph are not written, rows past the strip
// are clipped.
void EmitColumn(std::span<std::uint8_t> strip, std::uint8_t code, std::uint16_t column,
                std::uint16_t x);
// Moves the strip n bytes toward its start as one run; the last n bytes become 0.
void ShiftStrip(std::span<std::uint8_t> strip, int n);
// Copies the whole strip into video memory at offset (wrapping at 64 KiB).
void PresentStrip(std::span<const std::uint8_t> strip, std::uint16_t offset);
// The pixel of `code`'s glyph at (row, column - 1), for the demos' own feeders.
std::uint8_t GlyphByte(std::uint8_t code, int row, std::uint16_t column);

// A demo's own column feeder: writes glyph column `column` of `code` (or its
// gap column) into strip column x of the demo's strip.
using ColumnFeeder = void (*)(std::uint8_t code, std::uint16_t column, std::uint16_t x);
// Feeds one new strip column: the cursor moves one column on first, then
// `emit` writes the column under it.
void FeedColumn(ColumnFeeder emit, std::uint16_t x);
// The video offset of the first byte of a screen row.
std::uint16_t ScreenRowOffset(int row);

// Pieces of the demos' own column feeders.
// True when `column` is the gap column after `code`'s glyph (width + 1).
bool IsGapColumn(std::uint8_t code, std::uint16_t column);
// The strip row of the first row of a glyph centred in the strip:
// (strip_rows - height) div 2 rounded toward minus infinity, also when the
// glyph is taller than the strip.
int CentredGlyphTop(int strip_rows, int height);
// Sets every row of strip column x to 0.
void ClearStripColumn(std::span<std::uint8_t> strip, std::uint16_t x);
// Writes pixel column `column` (1..width) of `code`'s loaded glyph into strip
// column x with the glyph's first row on strip row `top`; glyph rows that fall
// outside the strip, above or below, are not written.
void DrawGlyphColumn(std::span<std::uint8_t> strip, std::uint8_t code, std::uint16_t column,
                     std::uint16_t x, int top);
// The feeder step that several demos share: strip column x is cleared, then
// pixel column `column` of `code`'s loaded glyph is drawn into it from strip
// row `top` (nothing for the gap column). The caller tests GlyphLoaded.
void ClearThenDrawGlyphColumn(std::span<std::uint8_t> strip, std::uint8_t code,
                              std::uint16_t column, std::uint16_t x, int top);
