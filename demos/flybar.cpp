// SPDX-License-Identifier: MIT
// flybar: the scroll text runs through a 60-row strip on screen rows 70..129.
// Every glyph background pixel carries palette entry 200 + its row, and each
// frame a 12-entry red bar is written into entries 200..233 at a height taken
// from a sine table: a bar flies behind the letters by palette alone.
#include <cstdint>

#include "kit/font.h"
#include "kit/screen.h"
#include "kit/scroller.h"
#include "kit/sine.h"
#include "kit/tint.h"
#include "vpc/pc.h"

namespace {

constexpr int kStripRows = 60;
std::uint8_t ScrollStrip[kStripRows * kStripColumns];
constexpr std::uint16_t kStripOffset = 22400;  // screen row 70

// Entry 182 is the last one read: the phase runs 0..182 and starts over.
std::uint8_t SineTable[256];
constexpr int kPhaseCycle = 183;
std::uint8_t SinePhase;

// Red levels of palette entries 200..233: the rows that tinted backgrounds
// and gap columns show.
constexpr int kBarEntries = 34;
constexpr int kBarWidth = 12;
std::uint8_t BarLevels[kBarEntries];

constexpr std::string_view kText =
    "  OK.. NOW TIME TO SOME BACKGROUND EFFECT...  ONE SINUS FLYING BAR...  @@ HMMM.. NOTHING TO "
    "SAY .. :-]             ";
static_assert(kText.size() == 115);

// The column feeder of this program: a gap column is painted with the row
// colours 200 + r on rows 0..33 whatever the glyph's height; a glyph column
// is copied top-aligned (clipped at the strip's last row); rows the glyph does
// not cover keep what the shift left there. Nothing is painted into the
// column before the loaded test.
void EmitColumn(std::uint8_t code, std::uint16_t column, std::uint16_t x) {
  if (!GlyphLoaded(code)) return;
  if (!IsGapColumn(code, column)) {
    DrawGlyphColumn(ScrollStrip, code, column, x, 0);
    return;
  }
  for (int r = 0; r < kBarEntries; ++r) {
    ScrollStrip[r * kStripColumns + x] = static_cast<std::uint8_t>(kTintBase + r);
  }
}

void ApplyBar() {
  for (int i = 0; i < kBarEntries; ++i) {
    SetDacColor(static_cast<std::uint8_t>(kTintBase + i), BarLevels[i], 0, 0);
  }
}

// A bar from entry p to p + 11, brightest in its two middle entries. The
// table's values 1..21 keep it within entries 1..32.
void BuildBar(std::uint8_t p) {
  for (std::uint8_t& level : BarLevels) level = 0;
  for (int j = 0; j < kBarWidth / 2; ++j) {
    const auto level = static_cast<std::uint8_t>(9 * j + 10);
    BarLevels[p + j] = level;
    BarLevels[p + kBarWidth - 1 - j] = level;
  }
  ApplyBar();
}

}  // namespace

void RunProgram() {
  BuildSineTable(SineTable, 6, 555, 10, 11);
  SetGraphicsMode();
  LoadPalette("FONT010");
  LoadFont("FONT010", FontForm::kWithBlankSpace);
  TintGlyphBackgrounds(TintBy::kRow);
  StartScrollText(kText);
  SinePhase = 0;

  do {
    ShiftStrip(ScrollStrip, 3);
    FeedColumn(EmitColumn, 317);
    FeedColumn(EmitColumn, 318);
    FeedColumn(EmitColumn, 319);
    PresentStrip(ScrollStrip, kStripOffset);
    WaitRetrace();
    SinePhase = static_cast<std::uint8_t>(SinePhase + 1);
    if (SinePhase == kPhaseCycle) SinePhase = 0;
    BuildBar(SineTable[SinePhase]);
  } while (!pc::KeyPressed());

  FreeFont();
  SetTextMode();
}
