// SPDX-License-Identifier: MIT
// standin: the roster test's stand-in demo. A line of text crawls along the
// top 40 rows of the screen, 2 pixels per frame, until a key is waiting.
#include <cstdint>
#include <string_view>

#include "kit/font.h"
#include "kit/screen.h"
#include "kit/scroller.h"
#include "vpc/pc.h"

namespace {

constexpr int kStripRows = 40;
std::uint8_t ScrollStrip[kStripRows * kStripColumns];

constexpr std::string_view kText = "A STAND-IN JOINS THE PACK BY ONE STATEMENT        ";

void FeedColumn(std::uint16_t x) {
  AdvanceCursor();
  EmitColumn(ScrollStrip, CursorCode(), TextCursor.column, x);
}

}  // namespace

void RunProgram() {
  SetGraphicsMode();
  LoadPalette("FONT000");
  LoadFont("FONT000", FontForm::kWithBlankSpace);
  StartScrollText(kText);

  do {
    ShiftStrip(ScrollStrip, 2);
    FeedColumn(318);
    FeedColumn(319);
    PresentStrip(ScrollStrip, 0);
    WaitRetrace();
  } while (!pc::KeyPressed());

  FreeFont();
  SetTextMode();
}
