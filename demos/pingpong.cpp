// SPDX-License-Identifier: MIT
// pingpong: big glyphs carried inside the program scroll through a 60-row
// strip, 2 pixels per frame, and the whole strip moves straight up and down
// one row per frame, turning at two fixed rows like a ping-pong ball.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "demos/linked_assets.h"
#include "kit/font.h"
#include "kit/screen.h"
#include "kit/scroller.h"
#include "vpc/pc.h"

namespace {

constexpr int kStripRows = 60;
std::uint8_t ScrollStrip[kStripRows * kStripColumns];

constexpr int kScreenRows = 200;
std::uint16_t RowOffsets[kScreenRows];

constexpr int kStartRow = 100;
constexpr int kTopTurnRow = 40;
std::int16_t StripRow;
std::int16_t StripStep;
// The lower turning row, 158 minus the height of "A" (126 with 32-row glyphs).
std::int16_t BottomTurnRow;

constexpr std::string_view kText =
    "NOW TIME FOR PING-PONG SCROLLING......    BIGGGG SHIIIT.....              ";

// The turning rows are only ever met by stepping one row at a time from the
// start row, so the lower one must lie below it, and the strip must end on the
// screen there. A font whose "A" is missing or outside 18..57 rows would break
// either; its turning row is clamped to 101..140 instead.
std::int16_t LowerTurnRow() {
  const int turn = 158 - FontEntry('A')->height;
  return static_cast<std::int16_t>(std::clamp(turn, kStartRow + 1, kScreenRows - kStripRows));
}

// This demo's column feeder: the whole strip column is cleared, also for a
// character without a glyph, which becomes a blank column; then the glyph
// column is drawn centred. Glyph rows above or below the strip are dropped.
void EmitColumn(std::uint8_t code, std::uint16_t column, std::uint16_t x) {
  ClearStripColumn(ScrollStrip, x);
  if (!GlyphLoaded(code) || IsGapColumn(code, column)) return;
  DrawGlyphColumn(ScrollStrip, code, column, x,
                  CentredGlyphTop(kStripRows, FontEntry(code)->height));
}

}  // namespace

void RunProgram() {
  SetGraphicsMode();
  LoadLinkedPalette();
  LoadLinkedFont();
  StartScrollText(kText);
  std::ranges::fill(ScrollStrip, std::uint8_t{0});
  StripRow = kStartRow;
  StripStep = 1;
  for (int i = 0; i < kScreenRows; ++i) RowOffsets[i] = static_cast<std::uint16_t>(i * 320);
  BottomTurnRow = LowerTurnRow();

  // Wait, then copy: the strip reaches the screen right after the retrace begins.
  do {
    ShiftStrip(ScrollStrip, 2);
    FeedColumn(EmitColumn, 318);
    FeedColumn(EmitColumn, 319);
    WaitRetrace();
    PresentStrip(ScrollStrip, RowOffsets[StripRow]);
    StripRow = static_cast<std::int16_t>(StripRow + StripStep);
    if (StripRow == kTopTurnRow || StripRow == BottomTurnRow) {
      StripStep = static_cast<std::int16_t>(-StripStep);
    }
  } while (!pc::KeyPressed());

  FreeFont();
  SetTextMode();
}
