// SPDX-License-Identifier: MIT
// The loaders with pingpong's own image.
#include <gtest/gtest.h>

#include "demos/linked_assets.h"
#include "tests/demos_moving/loader_test.h"

namespace moving {
namespace {

TEST(PingpongImage, FontHoldsTheImagesCodesAndABlank27By32Space) {
  EXPECT_EQ(LinkedAssetsFontBytes, 32099u);
  LoadLinkedFont();
  // The 37 codes besides the space take 37 * 27 * 32 = 31968 of the 32099 bytes. Another 864 would
  // not fit, so the space has no record of its own.
  std::vector<int> expected{32, 33};
  for (int code = 48; code <= 57; ++code) expected.push_back(code);
  for (int code = 65; code <= 90; ++code) expected.push_back(code);
  EXPECT_EQ(LoadedCodes(), expected);
  for (int code : expected) {
    EXPECT_EQ(FontEntry(code)->width, 27) << code;
    EXPECT_EQ(FontEntry(code)->height, 32) << code;
  }
  FreeFont();
}

TEST(PingpongImage, PaletteIsLoadedWithoutChange) {
  LoadLinkedPalette();
  EXPECT_EQ(std::vector<std::uint8_t>(Palette, Palette + kPaletteBytes), ImagePalette());
  // The DAC is compared with the image itself, so a change made on the way to it would show here
  // too.
  const auto& dac = vpc::State().dac;
  EXPECT_EQ(std::vector<std::uint8_t>(dac.begin(), dac.end()), ImagePalette());
}

}  // namespace
}  // namespace moving
