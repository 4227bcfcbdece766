// SPDX-License-Identifier: MIT
// The asset image that linked and pingpong carry inside themselves: a font
// file image directly followed by a palette file image. Each program links
// the library that holds its own image (linked_image or pingpong_image).
#pragma once

#include <cstddef>
#include <cstdint>

// Font image at offset 0, LinkedAssetsFontBytes (F) long, then the 768-byte
// palette image at offset F.
extern const std::uint8_t LinkedAssets[];
extern const std::size_t LinkedAssetsBytes;      // F + 768
extern const std::size_t LinkedAssetsFontBytes;  // F
