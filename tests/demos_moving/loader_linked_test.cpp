// SPDX-License-Identifier: MIT
// The loaders with linked's own image.
#include <gtest/gtest.h>

#include <algorithm>

#include "demos/linked_assets.h"
#include "tests/demos_moving/loader_test.h"

namespace moving {
namespace {

TEST(LinkedImage, PaletteGoesToTheBufferAndTheDac) {
  LoadLinkedPalette();
  const std::vector<std::uint8_t> palette(Palette, Palette + kPaletteBytes);
  EXPECT_EQ(palette, ImagePalette());
  EXPECT_EQ(std::vector<std::uint8_t>(palette.begin(), palette.begin() + 3),
            (std::vector<std::uint8_t>{0, 0, 0}));  // the image's black background
  // The load must also reach the DAC state, with all 768 components unscaled and in image order.
  const auto& dac = vpc::State().dac;
  EXPECT_EQ(std::vector<std::uint8_t>(dac.begin(), dac.end()), palette);
}

TEST(LinkedImage, FontHoldsTheImagesCodesAndABlank15By16Space) {
  EXPECT_EQ(LinkedAssetsFontBytes, 10955u);
  LoadLinkedFont();
  // Code 33, 14 codes from 45, two from 62, 27 from 65 and code 93 make 45 glyphs. At 240 pixel
  // bytes each they take 10800 of the 10955 bytes, so a 46th would not fit: the space at 32 is
  // made by the loader.
  std::vector<int> expected{32, 33};
  for (int code = 45; code <= 58; ++code) expected.push_back(code);
  for (int code : {62, 63}) expected.push_back(code);
  for (int code = 65; code <= 91; ++code) expected.push_back(code);
  expected.push_back(93);
  EXPECT_EQ(LoadedCodes(), expected);
  for (int code : expected) {
    const GlyphEntry& entry = *FontEntry(code);
    EXPECT_EQ(entry.width, 15) << code;
    EXPECT_EQ(entry.height, 16) << code;
    // Holds for the space as well: no entry's pixels alias the image.
    EXPECT_FALSE(PointsIntoImage(entry)) << code;
  }
  const GlyphEntry& space = *FontEntry(' ');
  EXPECT_TRUE(std::all_of(space.pixels, space.pixels + 240, [](std::uint8_t v) { return v == 0; }));
  // The last record's pixels are copied from just before the palette image.
  const GlyphEntry& last = *FontEntry(']');
  // 15 x 16 = 240 bytes, image offsets 10715 to 10954.
  EXPECT_TRUE(
      std::equal(last.pixels, last.pixels + 240, LinkedAssets + LinkedAssetsFontBytes - 240));
  // Freeing must unload the made-up space too, leaving no code loaded.
  FreeFont();
  EXPECT_EQ(LoadedCodes(), std::vector<int>{});
}

}  // namespace
}  // namespace moving
