// SPDX-License-Identifier: MIT
// bars: the scroll text runs through a 60-row strip on screen rows 70..129.
// Every glyph background pixel carries palette entry 200 + its column and
// every gap column entry 226; a green ramp over entries 200..226 is rotated
// one entry per frame, so vertical bars run sideways through every cell.
#include <cstdint>
#include <cstring>

#include "kit/font.h"
#include "kit/screen.h"
#include "kit/scroller.h"
#include "kit/tint.h"
#include "vpc/pc.h"

namespace {

constexpr int kStripRows = 60;
std::uint8_t ScrollStrip[kStripRows * kStripColumns];
constexpr std::uint16_t kStripOffset = 22400;  // screen row 70

// Green levels of palette entries 200..226; the gap column shows the last.
constexpr int kRampEntries = 27;
constexpr std::uint8_t kGapColour = kTintBase + kRampEntries - 1;  // 226
std::uint8_t RampLevels[kRampEntries];

constexpr std::string_view kText =
    "  OK.. NOW TIME TO SOME BACKGROUND EFFECT...  BACKGROUND BARS...  ## OFCOZ PALETTE ROTATION! "
    ".. :-]             ";
static_assert(kText.size() == 112);

// The column feeder of this program: a gap column is painted 226 on the
// glyph's own rows; a glyph column is copied top-aligned. Both are clipped at
// the strip's last row; rows below the glyph keep what the shift left there.
void EmitColumn(std::uint8_t code, std::uint16_t column, std::uint16_t x) {
  if (!GlyphLoaded(code)) return;
  const GlyphEntry& entry = *FontEntry(code);
  const bool gap = column == entry.width + 1;
  for (int k = 0; k < entry.height && k < kStripRows; ++k) {
    ScrollStrip[k * kStripColumns + x] = gap ? kGapColour : GlyphByte(code, k, column);
  }
}

// 0, 17, 19, ..., 37, 39 (entry 12), 37, ..., 19, 17 (entry 23), 0, 0, 0.
void BuildRamp() {
  for (std::uint8_t& level : RampLevels) level = 0;
  for (int j = 1; j <= 12; ++j) {
    const auto level = static_cast<std::uint8_t>(2 * j + 15);
    RampLevels[j] = level;
    RampLevels[24 - j] = level;
  }
}

// Every entry one place toward entry 0; the old entry 0 becomes entry 26.
void RotateRamp() {
  const std::uint8_t first = RampLevels[0];
  std::memmove(RampLevels, RampLevels + 1, kRampEntries - 1);
  RampLevels[kRampEntries - 1] = first;
}

void ApplyRamp() {
  for (int i = 0; i < kRampEntries; ++i) {
    SetDacColor(static_cast<std::uint8_t>(kTintBase + i), 0, RampLevels[i], 0);
  }
}

}  // namespace

void RunProgram() {
  SetGraphicsMode();
  LoadPalette("FONT010");
  LoadFont("FONT010", FontForm::kWithBlankSpace);
  TintGlyphBackgrounds(TintBy::kColumn);
  StartScrollText(kText);
  BuildRamp();

  do {
    ShiftStrip(ScrollStrip, 3);
    FeedColumn(EmitColumn, 317);
    FeedColumn(EmitColumn, 318);
    FeedColumn(EmitColumn, 319);
    PresentStrip(ScrollStrip, kStripOffset);
    WaitRetrace();
    RotateRamp();
    ApplyRamp();
  } while (!pc::KeyPressed());

  FreeFont();
  SetTextMode();
}
