// SPDX-License-Identifier: MIT
// sinestrip: the scroll text runs through a 40-row strip, 2 pixels per frame,
// and the whole strip bobs up and down around screen row 70 on a sine table.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "kit/font.h"
#include "kit/screen.h"
#include "kit/scroller.h"
#include "kit/sine.h"
#include "vpc/pc.h"

namespace {

constexpr int kStripRows = 40;
constexpr int kGlyphTop = 5;  // glyphs hang 5 rows below the strip's top
std::uint8_t ScrollStrip[kStripRows * kStripColumns];

// Entries 0..182 are read: one whole period, 182 again equal to 0 (row 70).
std::uint8_t SineTable[256];
constexpr int kPhaseCount = 183;
std::uint8_t SinePhase;

constexpr std::string_view kText =
    "WTF IS THAAAT??? ITS ANOTHER SHITTY SCROLLING ....                HM.. YEAH.. BUT THAT IS "
    "SINUS SCROLLING...                       ";

// This demo's column feeder: the whole strip column is cleared, then the glyph
// column is drawn from strip row 5. A character without a glyph leaves the
// column as the shift left it. Glyph rows past the strip's bottom are dropped.
void EmitColumn(std::uint8_t code, std::uint16_t column, std::uint16_t x) {
  if (GlyphLoaded(code)) ClearThenDrawGlyphColumn(ScrollStrip, code, column, x, kGlyphTop);
}

}  // namespace

void RunProgram() {
  BuildSineTable(SineTable, 5, 455, 15, 70);
  SetGraphicsMode();
  LoadPalette("FONT003");
  LoadFont("FONT003", FontForm::kWithBlankSpace);
  StartScrollText(kText);
  SinePhase = 0;
  std::ranges::fill(ScrollStrip, std::uint8_t{0});

  // Copy, then wait.
  do {
    ShiftStrip(ScrollStrip, 2);
    FeedColumn(EmitColumn, 318);
    FeedColumn(EmitColumn, 319);
    PresentStrip(ScrollStrip, ScreenRowOffset(SineTable[SinePhase]));
    WaitRetrace();
    if (++SinePhase == kPhaseCount) SinePhase = 0;
  } while (!pc::KeyPressed());

  FreeFont();
  SetTextMode();
}
