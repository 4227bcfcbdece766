// SPDX-License-Identifier: MIT
#include "demos/linked_assets.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "assets/linked_image.h"
#include "kit/font.h"
#include "kit/screen.h"
#include "vpc/pc.h"

namespace {

// The three facts about the image: the font image starts at 0 and is F bytes
// long; the palette image starts at F. Both are read only inside the image.
std::size_t FontImageBytes() {
  return std::min(LinkedAssetsFontBytes, LinkedAssetsBytes);
}

std::uint16_t GlyphBytes(const GlyphEntry& entry) {
  return static_cast<std::uint16_t>(entry.width * entry.height);
}

void StoreGlyph(GlyphEntry& entry, std::uint8_t width, std::uint8_t height) {
  // A later record for the same code replaces the earlier glyph.
  if (entry.loaded == 1) pc::FreeMem(entry.pixels, GlyphBytes(entry));
  entry.width = width;
  entry.height = height;
  entry.pixels = pc::GetMem(GlyphBytes(entry));
  entry.loaded = 1;
}

}  // namespace

void LoadLinkedPalette() {
  const std::size_t start = FontImageBytes();
  const std::size_t bytes = std::min<std::size_t>(kPaletteBytes, LinkedAssetsBytes - start);
  std::copy_n(LinkedAssets + start, bytes, Palette);
  for (int i = 0; i < 256; ++i) {
    SetDacColor(static_cast<std::uint8_t>(i), Palette[3 * i], Palette[3 * i + 1],
                Palette[3 * i + 2]);
  }
}

void LoadLinkedFont() {
  const std::size_t end = FontImageBytes();
  std::size_t position = kSignatureBytes;  // the signature is skipped unread
  while (position < end) {
    // A record that would run past the font image is never read; the build
    // rejects such an image, so a well-formed walk meets the end exactly.
    if (end - position < 3) break;
    const std::uint8_t code = LinkedAssets[position];
    const std::uint8_t width = LinkedAssets[position + 1];
    const std::uint8_t height = LinkedAssets[position + 2];
    const std::size_t pixels = static_cast<std::size_t>(width) * height;
    if (pixels > end - position - 3) break;
    position += 3;
    if (GlyphEntry* entry = FontEntry(code); entry != nullptr) {
      StoreGlyph(*entry, width, height);
      std::copy_n(LinkedAssets + position, pixels, entry->pixels);
    }
    position += pixels;
  }
  if (!GlyphLoaded(' ')) {
    const GlyphEntry& letter_a = *FontEntry('A');
    const std::uint8_t width = letter_a.loaded == 1 ? letter_a.width : 0;
    const std::uint8_t height = letter_a.loaded == 1 ? letter_a.height : 0;
    GlyphEntry& space = *FontEntry(' ');
    StoreGlyph(space, width, height);
    std::fill_n(space.pixels, GlyphBytes(space), std::uint8_t{0});
  }
}
