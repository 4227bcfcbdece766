// SPDX-License-Identifier: MIT
// Glyph pixels and a palette for the moving-strip tests: every pixel value
// tells which glyph row (and for numbered glyphs which column) it came from.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace moving {

// Row-coded: pixel (r, c) = 100 + r for every column.
inline constexpr int kRowBase = 100;
// Numbered: pixel (r, c) = 1 + r * width + c (at most 64 pixels).
inline constexpr int kNumberBase = 1;

inline std::vector<std::uint8_t> RowCodedPixels(int width, int height) {
  std::vector<std::uint8_t> pixels;
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) pixels.push_back(static_cast<std::uint8_t>(kRowBase + r));
  }
  return pixels;
}

inline std::vector<std::uint8_t> NumberedPixels(int width, int height) {
  std::vector<std::uint8_t> pixels;
  for (int i = 0; i < width * height; ++i)
    pixels.push_back(static_cast<std::uint8_t>(kNumberBase + i));
  return pixels;
}

// The glyph row of a pixel value, for row-coded glyphs and numbered glyphs of
// the given width.
inline std::optional<int> GlyphRowOf(std::uint8_t value, int numbered_width) {
  if (value >= kRowBase) return value - kRowBase;
  if (value >= kNumberBase && numbered_width > 0) return (value - kNumberBase) / numbered_width;
  return std::nullopt;
}

// Entry i = (i, 2i, 3i) modulo 64: black at 0, every entry different.
inline std::vector<std::uint8_t> FixturePalette() {
  std::vector<std::uint8_t> palette;
  for (int i = 0; i < 256; ++i) {
    palette.push_back(static_cast<std::uint8_t>(i % 64));
    palette.push_back(static_cast<std::uint8_t>((2 * i) % 64));
    palette.push_back(static_cast<std::uint8_t>((3 * i) % 64));
  }
  return palette;
}

}  // namespace moving
