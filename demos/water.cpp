// SPDX-License-Identifier: MIT
// water: the scroll text runs through a 20-row strip on screen rows 160..179,
// and from row 181 down its reflection: the strip upside down, each row
// pushed right by a shift from a sine table that is rotated every frame.
#include <cstdint>
#include <cstring>

#include "kit/font.h"
#include "kit/screen.h"
#include "kit/scroller.h"
#include "kit/sine.h"
#include "vpc/pc.h"

namespace {

constexpr int kStripRows = 20;
constexpr int kStripBytes = kStripRows * kStripColumns;
std::uint8_t ScrollStrip[kStripBytes];
std::uint8_t Reflection[kStripBytes];
constexpr std::uint16_t kStripOffset = 51200;       // screen row 160
constexpr std::uint16_t kReflectionOffset = 57920;  // screen row 181; row 19 lands past 64000

// Entries 0..38 are rotated every frame and 1..20 read; 39..255 stay unread.
std::uint8_t RowShifts[256];
constexpr int kRotatedShifts = 39;

constexpr std::string_view kText =
    "SHIITT... WATTER EFFECT??? EHH..  IF U WANT MAIL ME TO: "
    "SCROLLKIT@EXAMPLE.ORG"
    " ,OR CATCH ME ON IRC..    THIS SCROLLY IS FAST ON AT 16MHZ!!                        ";
// 56 characters, the address, 84 characters; at most 255 in all.
static_assert(kText.size() == 56 + 21 + 84 && kText.size() <= 255);

// The column feeder of this program: a loaded glyph's column is cleared, then
// the glyph hangs from the top row, clipped at the strip's last row.
void EmitColumn(std::uint8_t code, std::uint16_t column, std::uint16_t x) {
  if (GlyphLoaded(code)) ClearThenDrawGlyphColumn(ScrollStrip, code, column, x, 0);
}

// Reflection row 20 - i is strip row i - 1 shifted right by RowShifts[i];
// the columns left of the shift keep what an earlier frame left there. Then
// the shifts move one entry along, over entries 0..38.
void BuildReflection() {
  for (int i = 1; i <= kStripRows; ++i) {
    const int s = RowShifts[i];
    std::memcpy(Reflection + (kStripRows - i) * kStripColumns + s,
                ScrollStrip + (i - 1) * kStripColumns, static_cast<std::size_t>(kStripColumns - s));
  }
  const std::uint8_t first = RowShifts[0];
  std::memmove(RowShifts, RowShifts + 1, kRotatedShifts - 1);
  RowShifts[kRotatedShifts - 1] = first;
}

// All 20 rows: row 19 goes to window offsets 64000..64319, which are not shown.
void PresentReflection() {
  PresentStrip(Reflection, kReflectionOffset);
}

}  // namespace

void RunProgram() {
  BuildSineTable(RowShifts, 5, 100, 3, 3);
  SetGraphicsMode();
  LoadPalette("FONT005");
  LoadFont("FONT005", FontForm::kWithBlankSpace);
  StartScrollText(kText);
  for (std::uint8_t& byte : ScrollStrip) byte = 0;
  for (std::uint8_t& byte : Reflection) byte = 0;

  do {
    ShiftStrip(ScrollStrip, 2);
    FeedColumn(EmitColumn, 318);
    FeedColumn(EmitColumn, 319);
    BuildReflection();
    PresentStrip(ScrollStrip, kStripOffset);
    PresentReflection();
    WaitRetrace();
  } while (!pc::KeyPressed());

  FreeFont();
  SetTextMode();
}
