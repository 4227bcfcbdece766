// SPDX-License-Identifier: MIT
#include "kit/screen.h"

#include <string>

#include "vpc/pc.h"

// Reaches the display through the pc layer's ports and video memory. LoadPalette fills Palette
// first and then programs the DAC from it, so a later change to Palette alone does not show until
// SetDacColor sends it.
std::uint8_t Palette[kPaletteBytes];

void SetGraphicsMode() {
  pc::SetVideoMode(pc::kGraphicsMode);
}

void SetTextMode() {
  pc::SetVideoMode(pc::kTextMode);
}

void WaitRetrace() {
  // Leaving a retrace already under way makes the second loop end at a fresh start, never in the
  // middle of one.
  while ((pc::InPort(pc::kInputStatus) & pc::kRetraceBit) != 0) {
  }
  while ((pc::InPort(pc::kInputStatus) & pc::kRetraceBit) == 0) {
  }
}

void SetDacColor(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  pc::OutPort(pc::kDacWriteIndex, index);
  pc::OutPort(pc::kDacData, red);
  pc::OutPort(pc::kDacData, green);
  pc::OutPort(pc::kDacData, blue);
}

// (5, 1) gives offset 325; (-1, 0) wraps to 65535.
void PutPixel(std::int16_t x, std::int16_t y, std::uint8_t colour) {
  // 16-bit arithmetic as the original: the offset wraps modulo 65536.
  const auto offset = static_cast<std::uint16_t>(320u * static_cast<std::uint16_t>(y) +
                                                 static_cast<std::uint16_t>(x));
  pc::PokeVideo(offset, colour);
}

void LoadPalette(std::string_view name) {
  const std::string file_name = std::string(name) + ".PAL";
  pc::File file;
  pc::OpenFile(file, pc::ShownPaletteFile(file_name));
  pc::ReadFile(file, Palette);
  pc::CloseFile(file);
  for (int i = 0; i < 256; ++i) {
    SetDacColor(static_cast<std::uint8_t>(i), Palette[3 * i], Palette[3 * i + 1],
                Palette[3 * i + 2]);
  }
}
