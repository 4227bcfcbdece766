// SPDX-License-Identifier: MIT
// The loaders of the palette and font that linked and pingpong carry inside
// themselves. The asset image (LinkedAssets) is a font file image followed by
// a 768-byte palette file image; each program links its own image.
#pragma once

// Copies the palette image into Palette and programs all 256 DAC registers.
void LoadLinkedPalette();
// Walks the font image's glyph records into the FontTable (the glyphs are
// copies on the heap), then gives a missing space the blank glyph of "A".
void LoadLinkedFont();
