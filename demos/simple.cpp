// SPDX-License-Identifier: MIT
// simple: the scroll text runs along the top 40 rows of the screen, 3 pixels
// per frame, until a key is waiting.
#include <cstdint>

#include "kit/font.h"
#include "kit/screen.h"
#include "kit/scroller.h"
#include "vpc/pc.h"

namespace {

constexpr int kStripRows = 40;
std::uint8_t ScrollStrip[kStripRows * kStripColumns];

constexpr std::string_view kText =
    "HMM... THAT IS SIMPLE SCROLLING. AS U SEE....  IT USE FONT000.GLY TO PLAY              ";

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
    ShiftStrip(ScrollStrip, 3);
    FeedColumn(317);
    FeedColumn(318);
    FeedColumn(319);
    PresentStrip(ScrollStrip, 0);
    WaitRetrace();
  } while (!pc::KeyPressed());

  FreeFont();
  SetTextMode();
}
