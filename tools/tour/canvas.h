// SPDX-License-Identifier: MIT
// A picture of 0x00RRGGBB pixels that the tour draws into: the program's
// screen, the menu, the key overlay, the error page. Text is drawn with the
// PC's own 8x16 character font.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "vpc/core/state.h"

namespace tour {

struct Canvas {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  void Reset(int w, int h, std::uint32_t colour);
  void Fill(int x, int y, int w, int h, std::uint32_t colour);
  // Darkens a rectangle to `percent` of its brightness.
  void Dim(int x, int y, int w, int h, int percent);
  void Frame(int x, int y, int w, int h, int thickness, std::uint32_t colour);
  // One line of text (code page 437 bytes) at x, y; clipped at the edges.
  void Text(int x, int y, std::string_view text, std::uint32_t colour);
};

// One of the 16 text colours as a pixel.
std::uint32_t TextColour(int index);

// The program's screen as the window shows it: mode 13h through the DAC,
// text mode through the character font, with the text cursor when
// `cursor_on` (it blinks where the window host's does).
void DrawMachineScreen(const vpc::MachineState& state, bool cursor_on, Canvas& canvas);
bool CursorShows(const vpc::MachineState& state);
// True when the screen shows nothing but black (the cursor aside).
bool IsBlackScreen(const vpc::MachineState& state);
// Rows first .. last of a mode 13h screen into a 320 x 200 canvas.
void DrawGraphicsRows(const vpc::MachineState& state, int first, int last, Canvas& canvas);

}  // namespace tour
