// SPDX-License-Identifier: MIT
// Recolouring the background pixels of every loaded glyph in place, so a
// palette animation on entries 200 and up shows behind the letters without a
// strip pixel being redrawn. Shared by flybar (colour by glyph row) and bars
// (colour by glyph column).
#pragma once

#include <cstdint>

inline constexpr std::uint8_t kTintBase = 200;

enum class TintBy {
  kRow,     // a background pixel on glyph row j becomes 200 + j
  kColumn,  // a background pixel in glyph column k becomes 200 + k
};

// Every 0 pixel of every loaded glyph (a blank space glyph included) becomes
// 200 + its row or column, kept to 8 bits; other pixels keep their value.
void TintGlyphBackgrounds(TintBy by);
