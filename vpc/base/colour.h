// SPDX-License-Identifier: MIT
// The DAC's colours as the screen shows them: a 6-bit DAC component as an
// 8-bit one and back, and a colour as the 0x00RRGGBB pixel every host and
// picture draws with. Header-only, so that a tool or the window module uses
// it without linking anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vpc {

// A 6-bit DAC component as an 8-bit one: (v * 255 + 31) / 63.
constexpr std::uint8_t ExpandComponent(std::uint8_t v) {
  return static_cast<std::uint8_t>(((v & 63u) * 255u + 31u) / 63u);
}
// An 8-bit colour as a 0x00RRGGBB pixel, the form the windows draw.
constexpr std::uint32_t RgbPixel(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b;
}
// Colour `index` of a table of 6-bit components, three to a colour (the
// DAC's registers, the 16 text colours), as such a pixel.
constexpr std::uint32_t DacPixel(std::span<const std::uint8_t> table, std::size_t index) {
  return RgbPixel(ExpandComponent(table[3 * index]), ExpandComponent(table[3 * index + 1]),
                  ExpandComponent(table[3 * index + 2]));
}
// Its inverse for 8-bit colours from elsewhere: the 6-bit component whose
// expansion lies nearest, (c * 63 + 127) / 255; it gives back v for every
// ExpandComponent(v).
constexpr std::uint8_t ReduceComponent(std::uint8_t c) {
  return static_cast<std::uint8_t>((c * 63u + 127u) / 255u);
}

}  // namespace vpc
