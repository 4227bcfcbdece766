// SPDX-License-Identifier: MIT
// Pictures of the screen: mode 13h through the DAC, text mode through the
// character font and the 16 text colours, crisp integer scales, PNG files.
#include <gtest/gtest.h>

#include <memory>

#include "tests/runner/support.h"
#include "tests/support/case_names.h"
#include "vpc/capture/picture.h"
#include "vpc/core/character_font.h"
#include "vpc/core/default_palette.h"

namespace {

using sktest::Shown;
using Rgb = std::array<std::uint8_t, 3>;

// The pattern makes a wrong row or column show. Along a row the index steps by 7, so 256
// neighbours hold all 256 values; from row to row it moves by 7 * 320 + 1 = 2241, or 193 modulo
// 256, so no two of the 200 rows start alike. Without i / 320 the step would be 192 and the
// picture would repeat every four rows.
std::unique_ptr<vpc::MachineState> GraphicsScreen() {
  auto state = std::make_unique<vpc::MachineState>();
  state->mode = 0x13;
  for (std::size_t i = 0; i < state->video.size(); ++i) {
    state->video[i] = static_cast<std::uint8_t>(i * 7 + i / 320);
  }
  const std::vector<std::uint8_t> palette = sktest::TestPalette();
  std::copy(palette.begin(), palette.end(), state->dac.begin());
  return state;
}

// Rows are packed with three bytes a pixel and no padding: in a picture 640 wide, (5, 2) starts at
// byte (1280 + 5) * 3 = 3855. Nothing is checked here, so callers assert width and height first.
Rgb PixelOf(const vpc::Picture& picture, int x, int y) {
  const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) +
                         static_cast<std::size_t>(x)) *
                        3;
  return {picture.rgb[i], picture.rgb[i + 1], picture.rgb[i + 2]};
}

Rgb DacColour(const vpc::MachineState& state, std::uint8_t index) {
  return {Shown(state.dac[index * 3u]), Shown(state.dac[index * 3u + 1]),
          Shown(state.dac[index * 3u + 2])};
}

TEST(PictureTest, ComponentsSpreadOverTheFullRange) {
  EXPECT_EQ(vpc::ExpandComponent(0), 0);
  EXPECT_EQ(vpc::ExpandComponent(63), 255);
  EXPECT_EQ(vpc::ExpandComponent(1), 4);     // (255 + 31) / 63
  // This one tells rounding from truncation: 8160 / 63 is about 129.5, which would be cut to 129
  // without the added 31.
  EXPECT_EQ(vpc::ExpandComponent(32), 130);  // (8160 + 31) / 63
}

class GraphicsPictureTest : public testing::TestWithParam<unsigned> {};

TEST_P(GraphicsPictureTest, EachPixelIsItsDacColourScaleTimesScale) {
  const unsigned scale = GetParam();
  const auto state = GraphicsScreen();
  const vpc::Picture picture = vpc::RenderPicture(*state, scale);
  const int k = static_cast<int>(scale);
  ASSERT_EQ(picture.width, 320 * k);
  ASSERT_EQ(picture.height, 200 * k);
  ASSERT_EQ(picture.rgb.size(), static_cast<std::size_t>(320 * 200 * 3 * k * k));
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      // Integer division sends each k by k block back to one source pixel: at scale 3, (7, 4)
      // comes from column 2 of row 1, video byte 322.
      const std::uint8_t index = state->video[static_cast<std::size_t>((y / k) * 320 + x / k)];
      ASSERT_EQ(PixelOf(picture, x, y), DacColour(*state, index)) << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, GraphicsPictureTest, testing::Values(1u, 2u, 3u),
                         [](const auto& test_case) {
                           return sktest::NumberName("x", test_case.param);
                         });

TEST(PictureTest, RenderingIntoAPictureReusesItAcrossModes) {
  const auto graphics = GraphicsScreen();
  vpc::Picture picture;
  vpc::RenderPictureInto(*graphics, 1, picture);
  EXPECT_EQ(picture.rgb, vpc::RenderPicture(*graphics, 1).rgb);
  // A default MachineState is in text mode, so the same picture has to grow from 320 by 200 to
  // 1280 by 800. The comparison with a fresh picture shows that nothing of the first screen is
  // left over.
  vpc::MachineState text;
  vpc::RenderPictureInto(text, 2, picture);
  EXPECT_EQ(picture.width, 1280);
  EXPECT_EQ(picture.height, 800);
  EXPECT_EQ(picture.rgb, vpc::RenderPicture(text, 2).rgb);
}

class TextPictureTest : public testing::TestWithParam<unsigned> {};

TEST_P(TextPictureTest, CellsAreFontPatternsInTheirAttributeColours) {
  const unsigned scale = GetParam();
  vpc::MachineState state;
  state.mode = 0x03;
  // The character code steps by 5 and so takes all 256 values. The attribute's cell / 80 term
  // keeps a character from meeting the same attribute each time it returns: cell 81 gets character
  // 149 and attribute 244, colour 4 on 15.
  for (std::size_t cell = 0; cell < 2000; ++cell) {
    state.text[2 * cell] = static_cast<std::uint8_t>(cell * 5);
    // Every foreground on every background, the top bit included (no blink).
    state.text[2 * cell + 1] = static_cast<std::uint8_t>(cell * 3 + cell / 80);
  }
  const vpc::Picture picture = vpc::RenderPicture(state, scale);
  const int k = static_cast<int>(scale);
  ASSERT_EQ(picture.width, 640 * k);
  ASSERT_EQ(picture.height, 400 * k);
  const std::array<std::uint8_t, 48>& colours = vpc::TextColours();
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const int px = x / k;
      const int py = y / k;
      // For px 13 and py 35 this is cell 2 * 80 + 1 = 161; the same pixel reads row 3 of the glyph
      // and, as bit 7 is leftmost, bit 2.
      const std::size_t cell = static_cast<std::size_t>((py / 16) * 80 + px / 8);
      const std::uint8_t character = state.text[2 * cell];
      const std::uint8_t attribute = state.text[2 * cell + 1];
      const std::uint8_t row =
          vpc::kCharacterFont8x16[static_cast<std::size_t>(character * 16 + py % 16)];
      const bool ink = ((row >> (7 - px % 8)) & 1) != 0;
      // The high four bits are all background, so 1Fh is colour 15 on colour 1 and F0h is colour 0
      // on colour 15.
      const unsigned colour = ink ? attribute & 15u : attribute >> 4;
      const Rgb expected{Shown(colours[colour * 3]), Shown(colours[colour * 3 + 1]),
                         Shown(colours[colour * 3 + 2])};
      ASSERT_EQ(PixelOf(picture, x, y), expected) << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, TextPictureTest, testing::Values(1u, 2u),
                         [](const auto& test_case) {
                           return sktest::NumberName("x", test_case.param);
                         });

TEST(PngTest, WritesThePictureExactly) {
  const sktest::TempDir dir;
  const vpc::Picture picture = vpc::RenderPicture(*GraphicsScreen(), 2);
  std::string error;
  ASSERT_TRUE(vpc::WritePng((dir / "shot.png").string(), picture, error)) << error;
  const sktest::PngPicture back = sktest::ReadPng(dir / "shot.png");
  EXPECT_EQ(back.width, picture.width);
  EXPECT_EQ(back.height, picture.height);
  EXPECT_EQ(back.rgb, picture.rgb);
}

TEST(PngTest, ReportsAFileItCannotWrite) {
  const sktest::TempDir dir;
  const vpc::Picture picture = vpc::RenderPicture(vpc::MachineState{}, 1);
  std::string error;
  // The folder is never created, so the file can't be opened; WritePng has to return false and
  // name the file in its message.
  EXPECT_FALSE(vpc::WritePng((dir / "missing" / "shot.png").string(), picture, error));
  EXPECT_NE(error.find("shot.png"), std::string::npos) << error;
}

TEST(PngTest, RefusesAPictureWhosePixelsDoNotFitItsSize) {
  const sktest::TempDir dir;
  // Sixteen pixels need 48 bytes and this picture holds 10, so writing it by its size would read
  // past the end of the vector.
  vpc::Picture picture{4, 4, std::vector<std::uint8_t>(10)};
  std::string error;
  EXPECT_FALSE(vpc::WritePng((dir / "shot.png").string(), picture, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
