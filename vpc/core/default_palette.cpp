// SPDX-License-Identifier: MIT
// The colours a mode set loads: the 16 text colours, a grey ramp, nine
// groups of 24 colours round the hue circle (three intensities, each
// saturated, pale and paler) and a black tail.
#include "vpc/core/default_palette.h"

#include <cstddef>

namespace vpc {

namespace {

constexpr std::array<std::uint8_t, 48> kTextColours = {
    0,  0,  0,  0,  0,  42, 0,  42, 0,  0,  42, 42, 42, 0,  0,  42, 0,  42, 42, 21, 0,  42, 42, 42,
    21, 21, 21, 21, 21, 63, 21, 63, 21, 21, 63, 63, 63, 21, 21, 63, 21, 63, 63, 63, 21, 63, 63, 63};

constexpr std::array<std::uint8_t, 16> kGreys = {0,  5,  8,  11, 14, 17, 20, 24,
                                                 28, 32, 36, 40, 45, 50, 56, 63};

// Five levels from a floor to a peak: the steps one hue turns into the next.
using Levels = std::array<std::uint8_t, 5>;

constexpr Levels Steps(int floor, int peak) {
  Levels levels{};
  for (int i = 0; i < 5; ++i) {
    levels[static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>(floor + ((peak - floor) * i + 1) / 4);
  }
  return levels;
}

// Entry k (0..23) of a hue group: blue, magenta, red, yellow, green, cyan and
// back towards blue, four steps between neighbours.
void HueGroup(const Levels& lv, std::uint8_t* out) {
  const std::uint8_t f = lv[0];
  const std::uint8_t p = lv[4];
  for (std::size_t k = 0; k < 24; ++k) {
    const std::size_t j = k % 4;
    std::uint8_t r = 0, g = 0, b = 0;
    switch (k / 4) {
      case 0:
        r = lv[j], g = f, b = p;
        break;
      case 1:
        r = p, g = f, b = lv[4 - j];
        break;
      case 2:
        r = p, g = lv[j], b = f;
        break;
      case 3:
        r = lv[4 - j], g = p, b = f;
        break;
      case 4:
        r = f, g = p, b = lv[j];
        break;
      default:
        r = f, g = lv[4 - j], b = p;
        break;
    }
    out[3 * k] = r;
    out[3 * k + 1] = g;
    out[3 * k + 2] = b;
  }
}

std::array<std::uint8_t, 768> BuildPalette() {
  std::array<std::uint8_t, 768> palette{};
  for (std::size_t i = 0; i < kTextColours.size(); ++i) palette[i] = kTextColours[i];
  for (std::size_t i = 0; i < kGreys.size(); ++i) {
    for (std::size_t c = 0; c < 3; ++c) palette[3 * (16 + i) + c] = kGreys[i];
  }
  // Peak 63, 28 and 16; each saturated (floor 0), then paler and palest.
  const Levels groups[9] = {Steps(0, 63), Steps(31, 63), Steps(45, 63),
                            Steps(0, 28), Steps(14, 28), Steps(20, 28),
                            Steps(0, 16), Steps(8, 16),  Steps(11, 16)};
  for (std::size_t g = 0; g < 9; ++g) HueGroup(groups[g], &palette[3 * (32 + 24 * g)]);
  return palette;  // entries 248..255 stay black
}

}  // namespace

const std::array<std::uint8_t, 768>& DefaultPalette() {
  static const std::array<std::uint8_t, 768> palette = BuildPalette();
  return palette;
}

const std::array<std::uint8_t, 48>& TextColours() {
  return kTextColours;
}

}  // namespace vpc
