// SPDX-License-Identifier: MIT
#include "kit/tint.h"

#include "kit/font.h"

// Recolours the loaded font itself, so it has to run after LoadFont; row or column 56 gives 256,
// which is stored as 0.
void TintGlyphBackgrounds(TintBy by) {
  for (GlyphEntry& entry : FontTable) {
    if (entry.loaded != 1) continue;
    for (int j = 0; j < entry.height; ++j) {
      for (int k = 0; k < entry.width; ++k) {
        std::uint8_t& pixel = entry.pixels[j * entry.width + k];
        if (pixel == 0) pixel = static_cast<std::uint8_t>(kTintBase + (by == TintBy::kRow ? j : k));
      }
    }
  }
}
