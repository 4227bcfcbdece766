// SPDX-License-Identifier: MIT
// linked: a moving-strip scroller that needs no data files. Its palette and
// font are carried inside the program; a 30-row strip scrolls 2 pixels per
// frame and bobs between screen rows 46 and 94 on a sine table.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "demos/linked_assets.h"
#include "kit/font.h"
#include "kit/screen.h"
#include "kit/scroller.h"
#include "kit/sine.h"
#include "vpc/pc.h"

namespace {

constexpr int kStripRows = 30;
constexpr int kGlyphTop = 7;  // 16-row glyphs: 7 background rows above and below
std::uint8_t ScrollStrip[kStripRows * kStripColumns];

// Entries 0..100 are read; the period is about 100.7 entries, so 100 (row 69)
// is followed by 0 (row 70).
std::uint8_t SineTable[256];
constexpr int kPhaseCount = 101;
std::uint8_t SinePhase;

constexpr std::string_view kText =
    " OK DUDE! THERE IS A SMALL EXAMPLE HOW TO LINK .PAL AND .GLY  FILES INTO ONE EXE! I LIKE "
    "THIS FONT... BECUZ ITS SMALL AND PRETTY :]   U CAN USE PKLITE OR LZEXE TO SMALL IT!!! "
    ".............               ";

// The background shows dark purple; the Palette buffer keeps the image's black.
void TintBackground() {
  SetDacColor(0, 11, 1, 11);
}

// This demo's column feeder: the whole strip column is cleared, then the glyph
// column is drawn from strip row 7. A character without a glyph leaves the
// column as the shift left it. Glyph rows past the strip's bottom are dropped.
void EmitColumn(std::uint8_t code, std::uint16_t column, std::uint16_t x) {
  if (GlyphLoaded(code)) ClearThenDrawGlyphColumn(ScrollStrip, code, column, x, kGlyphTop);
}

}  // namespace

void RunProgram() {
  BuildSineTable(SineTable, 15, 755, 24, 70);
  SetGraphicsMode();
  LoadLinkedPalette();
  TintBackground();
  LoadLinkedFont();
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
