// SPDX-License-Identifier: MIT
// In-process checks of LoadLinkedPalette and LoadLinkedFont against the image
// linked into the test program.
#pragma once

#include <cstdint>
#include <vector>

#include "assets/linked_image.h"
#include "kit/font.h"
#include "kit/screen.h"
#include "vpc/core/machine.h"

namespace moving {

inline std::vector<std::uint8_t> ImagePalette() {
  return {LinkedAssets + LinkedAssetsFontBytes, LinkedAssets + LinkedAssetsFontBytes + 768};
}

inline std::vector<int> LoadedCodes() {
  std::vector<int> codes;
  for (int code = kFirstCode; code <= kLastCode; ++code) {
    if (GlyphLoaded(code)) codes.push_back(code);
  }
  return codes;
}

inline bool PointsIntoImage(const GlyphEntry& entry) {
  return entry.pixels >= LinkedAssets && entry.pixels < LinkedAssets + LinkedAssetsBytes;
}

}  // namespace moving
