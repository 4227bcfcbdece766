// SPDX-License-Identifier: MIT
// colwave: the scroll text runs through a 60-row strip that is never copied as
// a block: every strip column is drawn on a row of its own, a travelling sine
// wave plus a fixed ripple, so the text rides a moving wave.
#include <cstdint>

#include "kit/font.h"
#include "kit/screen.h"
#include "kit/scroller.h"
#include "kit/sine.h"
#include "vpc/pc.h"

namespace {

constexpr int kStripRows = 60;
std::uint8_t ScrollStrip[kStripRows * kStripColumns];

// One wave period over entries 0..229 (entry 230 is built, never read), and
// one ripple period over entries 0..114.
constexpr int kWavePeriod = 230;
constexpr int kRipplePeriod = 115;
std::uint8_t WaveTable[kWavePeriod + 1];
std::uint8_t RippleTable[kRipplePeriod + 1];

// Where each strip column's row 0 is drawn in video memory.
std::uint16_t ColumnOffsets[kStripColumns];
// Even, at most 232: it steps by 4 modulo 230, so the wave index never jumps.
std::uint8_t WavePhase;

constexpr std::string_view kText =
    "NOW MAYBE SOME REALLY SINUS SCROLLING!!!!  DO EYE LIKE IT?   &&& FONT IS COOL TOO... ###  "
    ":-]           THATS ALL DUDE!              ";
static_assert(kText.size() == 133);

void BuildWaveTables() {
  BuildSineTable(WaveTable, 2, 230, 20, 20);
  BuildSineTable(RippleTable, 2, 115, 3, 3);
}

// The column feeder of this program: a loaded glyph's column is cleared and
// the glyph centred in it, rows d + 1 .. d + h with d = (60 - h) div 2; rows
// that fall outside the strip, above or below, are not written.
void EmitColumn(std::uint8_t code, std::uint16_t column, std::uint16_t x) {
  if (!GlyphLoaded(code)) return;
  const int d = CentredGlyphTop(kStripRows, FontEntry(code)->height);
  ClearThenDrawGlyphColumn(ScrollStrip, code, column, x, d + 1);
}

void BuildColumnOffsets() {
  for (int i = 0; i < kStripColumns; ++i) {
    const int row = WaveTable[(WavePhase + i) % kWavePeriod] + RippleTable[i % kRipplePeriod];
    ColumnOffsets[i] = static_cast<std::uint16_t>(row * 320 + i);
  }
}

// Column by column, one byte at a time down each column.
void PresentWave() {
  for (int i = 0; i < kStripColumns; ++i) {
    for (int r = 0; r < kStripRows; ++r) {
      pc::PokeVideo(static_cast<std::uint16_t>(ColumnOffsets[i] + r * 320),
                    ScrollStrip[r * kStripColumns + i]);
    }
  }
}

}  // namespace

void RunProgram() {
  BuildWaveTables();
  SetGraphicsMode();
  LoadPalette("FONT010");
  LoadFont("FONT010", FontForm::kWithBlankSpace);
  StartScrollText(kText);
  for (std::uint8_t& byte : ScrollStrip) byte = 0;
  WavePhase = 0;

  do {
    ShiftStrip(ScrollStrip, 2);
    FeedColumn(EmitColumn, 318);
    FeedColumn(EmitColumn, 319);
    WaitRetrace();
    BuildColumnOffsets();
    PresentWave();
    WavePhase = static_cast<std::uint8_t>(WavePhase % kWavePeriod + 4);
  } while (!pc::KeyPressed());

  FreeFont();
  SetTextMode();
}
