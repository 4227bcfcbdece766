// SPDX-License-Identifier: MIT
// bars through `scrollkit run`: backgrounds tinted by column, the gap column
// 226 on the glyph's rows only, and the green ramp rotated once per frame.
#include <gtest/gtest.h>

#include "tests/demos_effects/effects_support.h"
#include "tests/support/case_names.h"

namespace sktest {
namespace {

constexpr int kStripTop = 70;

// The ramp as built, entries 200..226.
constexpr int kRamp[27] = {0,  17, 19, 21, 23, 25, 27, 29, 31, 33, 35, 37, 39, 37,
                           35, 33, 31, 29, 27, 25, 23, 21, 19, 17, 0,  0,  0};

// Every code but the space: even glyph columns are background, odd ones
// 50 + row; the loader gives the space a blank glyph the size of "A".
std::vector<GlyphRecord> FontWithoutSpace(std::uint8_t width, std::uint8_t height) {
  std::string codes;
  for (int code = 33; code <= 93; ++code) codes.push_back(static_cast<char>(code));
  return GlyphsFor(codes, width, height, [](int r, int c) {
    return static_cast<std::uint8_t>(c % 2 == 0 ? 0 : 50 + r % 100);
  });
}

std::vector<int> StripColumn(const Snapshot& shot, int x) {
  std::vector<int> column;
  for (int r = 0; r < 60; ++r) column.push_back(shot.Pixel(x, kStripTop + r));
  return column;
}

std::vector<int> Column(int value, int rows) {
  std::vector<int> column(60, 0);
  for (int r = 0; r < std::min(rows, 60); ++r) column[static_cast<std::size_t>(r)] = value;
  return column;
}

struct HeightCase {
  int height;
};

class BarsHeights : public ::testing::TestWithParam<HeightCase> {};

// Frame 1 feeds space columns 2, 3, 4 (glyph columns 1..3) into 317..319;
// frame 2 the gap column into 317, then the second space's columns 1 and 2.
TEST_P(BarsHeights, SpacesTintedByColumnAndGapOnTheGlyphsRowsOnly) {
  const int h = GetParam().height;
  TempDir dir;
  WriteFontFiles(dir.path(), "FONT010", FontWithoutSpace(4, static_cast<std::uint8_t>(h)));
  ASSERT_EQ(RunHeadless(dir.path(), "bars", 2).exit_code, 0);
  const Snapshot second = Frame(dir.path(), 2);
  EXPECT_EQ(StripColumn(second, 314), Column(201, h));
  EXPECT_EQ(StripColumn(second, 315), Column(202, h));
  EXPECT_EQ(StripColumn(second, 316), Column(203, h));
  EXPECT_EQ(StripColumn(second, 317), Column(226, h));
  EXPECT_EQ(StripColumn(second, 318), Column(200, h));
  EXPECT_EQ(StripColumn(second, 319), Column(201, h));
  for (int y = 0; y < 200; ++y) {
    if (y >= kStripTop && y < kStripTop + 60) continue;
    for (int x = 0; x < 320; ++x) ASSERT_EQ(second.Pixel(x, y), 0) << x << "," << y;
  }
}

INSTANTIATE_TEST_SUITE_P(Heights, BarsHeights,
                         ::testing::Values(HeightCase{3}, HeightCase{20}, HeightCase{60},
                                           HeightCase{70}),
                         [](const auto& test_case) {
                           return sktest::NumberName("h", test_case.param.height);
                         });

TEST(Bars, GlyphBackgroundsTakeTheirColumnColour) {
  TempDir dir;
  WriteFontFiles(dir.path(), "FONT010", FontWithoutSpace(4, 20));
  ASSERT_EQ(RunHeadless(dir.path(), "bars", 4).exit_code, 0);
  // "O" starts at step 9, fed in frame 4 at 317: columns 0, 1, 2 of it.
  const Snapshot shot = Final(dir.path());
  std::vector<int> odd(60, 0);
  for (int r = 0; r < 20; ++r) odd[static_cast<std::size_t>(r)] = 50 + r;
  EXPECT_EQ(StripColumn(shot, 317), Column(200, 20));
  EXPECT_EQ(StripColumn(shot, 318), odd);
  EXPECT_EQ(StripColumn(shot, 319), Column(202, 20));
}

TEST(Bars, RampRotatesOnceAFrameWithAPeriodOf27) {
  TempDir dir;
  WriteFontFiles(dir.path(), "FONT010", FontWithoutSpace(4, 20));
  ASSERT_EQ(RunHeadless(dir.path(), "bars", 56).exit_code, 0);
  const std::vector<std::uint8_t> file = TestPalette();
  // No ramp before the loop: the first frame is shown in the file's colours.
  EXPECT_EQ(Frame(dir.path(), 1).dac, file);
  // The first ramp written is already rotated once.
  const Snapshot second = Frame(dir.path(), 2);
  EXPECT_EQ(DacEntry(second, 200), (Rgb{0, 17, 0}));
  EXPECT_EQ(DacEntry(second, 211), (Rgb{0, 39, 0}));
  for (int i = 223; i <= 226; ++i) EXPECT_EQ(DacEntry(second, i), (Rgb{0, 0, 0})) << i;
  // After n rotations entry 200 + i holds ramp entry (i + n) mod 27; after 27
  // the ramp is back as built, the peak at entry 212 again.
  for (int n = 1; n <= 55; ++n) {
    const Snapshot shot = Frame(dir.path(), n + 1);
    for (int i = 0; i < 27; ++i) {
      const auto green = static_cast<std::uint8_t>(kRamp[(i + n) % 27]);
      ASSERT_EQ(DacEntry(shot, 200 + i), (Rgb{0, green, 0})) << "rotation " << n << " entry " << i;
    }
    for (int i : {0, 199, 227, 255}) ASSERT_EQ(DacEntry(shot, i), PaletteEntry(file, i));
  }
  EXPECT_EQ(DacEntry(Frame(dir.path(), 28), 212), (Rgb{0, 39, 0}));
  EXPECT_EQ(Frame(dir.path(), 28).dac, Frame(dir.path(), 55).dac);
}

}  // namespace
}  // namespace sktest
