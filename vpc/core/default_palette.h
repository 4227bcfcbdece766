// SPDX-License-Identifier: MIT
// The colours a mode set loads into the DAC: 16 text colours, 16 greys,
// nine hue groups of 24 and a black tail, each component 0..63.
#pragma once

#include <array>
#include <cstdint>

namespace vpc {

const std::array<std::uint8_t, 768>& DefaultPalette();
// The 16 text colours (R, G, B 0..63) of the text screen.
const std::array<std::uint8_t, 48>& TextColours();

}  // namespace vpc
