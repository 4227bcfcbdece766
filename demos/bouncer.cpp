// SPDX-License-Identifier: MIT
// bouncer: a greetings text runs through a 60-row strip, 2 pixels per frame,
// and the whole strip swings between screen rows 25 and 115 on one sine
// period every 62 frames.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "kit/font.h"
#include "kit/screen.h"
#include "kit/scroller.h"
#include "kit/sine.h"
#include "vpc/pc.h"

namespace {

constexpr int kStripRows = 60;
std::uint8_t ScrollStrip[kStripRows * kStripColumns];

// Entries 0..61 are read: exactly one period.
std::uint8_t SineTable[256];
constexpr int kPhaseCount = 62;
std::uint8_t SinePhase;

// The opening, then our own slogan and greetings: 255 characters in all.
constexpr std::string_view kText =
    "NEXT SCROLL...   "
    "PIXELS ARE CHEAP BUT STYLE IS PRICELESS! BOUNCING UP AND DOWN AT SEVENTY HERTZ - "
    "NO FPU HARMED. GREETINGS FLY OUT TO: THE MIDNIGHT CODERS - THE RASTER CREW - "
    "THE COPPER KIDS - ALL SCENERS WHO STILL COUNT CYCLES... KEEP IT LOUD! SEE YA!   ";
static_assert(kText.size() == 255);

// This demo's column feeder: the whole strip column is cleared, then the glyph
// column is drawn centred. A character without a glyph leaves the column as
// the shift left it. Glyph rows above or below the strip are dropped.
void EmitColumn(std::uint8_t code, std::uint16_t column, std::uint16_t x) {
  if (!GlyphLoaded(code)) return;
  ClearThenDrawGlyphColumn(ScrollStrip, code, column, x,
                           CentredGlyphTop(kStripRows, FontEntry(code)->height));
}

}  // namespace

void RunProgram() {
  BuildSineTable(SineTable, 5, 155, 45, 70);
  SetGraphicsMode();
  LoadPalette("FONT099");
  LoadFont("FONT099", FontForm::kWithBlankSpace);
  StartScrollText(kText);
  SinePhase = 0;
  std::ranges::fill(ScrollStrip, std::uint8_t{0});

  // Wait, then copy: the strip reaches the screen right after the retrace begins.
  do {
    ShiftStrip(ScrollStrip, 2);
    FeedColumn(EmitColumn, 318);
    FeedColumn(EmitColumn, 319);
    WaitRetrace();
    PresentStrip(ScrollStrip, ScreenRowOffset(SineTable[SinePhase]));
    if (++SinePhase == kPhaseCount) SinePhase = 0;
  } while (!pc::KeyPressed());

  FreeFont();
  SetTextMode();
}
