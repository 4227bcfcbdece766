// SPDX-License-Identifier: MIT
// Screen and palette: mode sets, the retrace wait, DAC registers, pixels and
// palette files.
#pragma once

#include <cstdint>
#include <string_view>

// The 768-byte image of the 256 DAC registers: red, green, blue of entry 0,
// then entry 1, ...; also the whole content of a palette file.
inline constexpr int kPaletteBytes = 768;
extern std::uint8_t Palette[kPaletteBytes];

void SetGraphicsMode();
void SetTextMode();
// Returns at the start of a vertical retrace; one in progress is waited out.
void WaitRetrace();
void SetDacColor(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
// Video byte (320 * y + x) modulo 65536, without clipping.
void PutPixel(std::int16_t x, std::int16_t y, std::uint8_t colour);
// Reads NAME.PAL (or the palette file a show gives instead) into Palette and programs all 256 DAC
// registers from it.
void LoadPalette(std::string_view name);
