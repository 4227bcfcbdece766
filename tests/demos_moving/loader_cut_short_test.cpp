// SPDX-License-Identifier: MIT
// The loaders with a malformed image whose last record runs past the font
// image: the walk stops inside the font image and never reads the palette.
#include <gtest/gtest.h>

#include "demos/linked_assets.h"
#include "tests/demos_moving/fixture_glyphs.h"
#include "tests/demos_moving/loader_test.h"

namespace moving {
namespace {

TEST(CutShortImage, WalkStopsBeforeARecordThatRunsPastTheEnd) {
  LoadLinkedFont();
  // A code without entry is stepped over, the second "B" replaces the first,
  // "C" would need 9 pixel bytes where 4 are left; no "A", so a 0 x 0 space.
  EXPECT_EQ(LoadedCodes(), (std::vector<int>{32, 66}));
  const GlyphEntry& b = *FontEntry('B');
  EXPECT_EQ(b.width, 2);
  EXPECT_EQ(b.height, 2);
  EXPECT_EQ(std::vector<std::uint8_t>(b.pixels, b.pixels + 4),
            (std::vector<std::uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(FontEntry(' ')->width, 0);
  EXPECT_EQ(FontEntry(' ')->height, 0);
  FreeFont();
}

TEST(CutShortImage, PaletteStartsAtTheFontImagesEnd) {
  LoadLinkedPalette();
  EXPECT_EQ(std::vector<std::uint8_t>(Palette, Palette + kPaletteBytes), FixturePalette());
}

}  // namespace
}  // namespace moving
