// SPDX-License-Identifier: MIT
// flybar through `scrollkit run`: tinted backgrounds by row, the gap column,
// the first frame's colours and the red bar that follows the sine table.
#include <gtest/gtest.h>

#include "tests/demos_effects/effects_support.h"
#include "tests/support/case_names.h"

namespace sktest {
namespace {

constexpr int kStripTop = 70;

// Every code but the space: even glyph columns are background (0), odd ones
// 50 + row. The space gets a blank glyph the size of "A" from the loader.
std::vector<GlyphRecord> FontWithoutSpace(std::uint8_t width, std::uint8_t height) {
  std::string codes;
  for (int code = 33; code <= 93; ++code) codes.push_back(static_cast<char>(code));
  return GlyphsFor(codes, width, height, [](int r, int c) {
    return static_cast<std::uint8_t>(c % 2 == 0 ? 0 : 50 + r % 100);
  });
}

// Strip column x of the picture of frame `shot`, rows 0..59.
std::vector<int> StripColumn(const Snapshot& shot, int x) {
  std::vector<int> column;
  for (int r = 0; r < 60; ++r) column.push_back(shot.Pixel(x, kStripTop + r));
  return column;
}

std::vector<int> Column(const std::function<int(int)>& byte_of_row) {
  std::vector<int> column;
  for (int r = 0; r < 60; ++r) column.push_back(byte_of_row(r));
  return column;
}

// The bar's first entry (0..33) in the DAC, or -1 when 200..233 are all black.
int BarStart(const Snapshot& shot) {
  for (int i = 0; i < 34; ++i) {
    if (DacEntry(shot, 200 + i).red != 0) return i;
  }
  return -1;
}

void ExpectBarAt(const Snapshot& shot, int p) {
  const int levels[12] = {10, 19, 28, 37, 46, 55, 55, 46, 37, 28, 19, 10};
  for (int i = 0; i < 34; ++i) {
    const int red = i >= p && i < p + 12 ? levels[i - p] : 0;
    ASSERT_EQ(DacEntry(shot, 200 + i), (Rgb{static_cast<std::uint8_t>(red), 0, 0}))
        << "entry " << 200 + i;
  }
  const std::vector<std::uint8_t> file = TestPalette();
  for (int i : {0, 1, 199, 234, 255}) ASSERT_EQ(DacEntry(shot, i), PaletteEntry(file, i));
}

struct HeightCase {
  int height;
};

class FlybarHeights : public ::testing::TestWithParam<HeightCase> {};

// The text starts with two spaces, 4 columns wide: frame 1 feeds space
// columns 2, 3, 4 into strip columns 317..319; frame 2 feeds the gap column
// into 317, then the second space's columns 1 and 2.
TEST_P(FlybarHeights, SpacesAreTintedAndGapsPaintRows0To33) {
  const int h = GetParam().height;
  TempDir dir;
  WriteFontFiles(dir.path(), "FONT010", FontWithoutSpace(4, static_cast<std::uint8_t>(h)));
  ASSERT_EQ(RunHeadless(dir.path(), "flybar", 2).exit_code, 0);
  const Snapshot second = Frame(dir.path(), 2);
  // The blank space is tinted by row, clipped at strip row 59 (the tint keeps
  // 8 bits: row 56 is 0 again); rows below a short glyph stay as shifted (0),
  // and the odd 60-pass loop paints nothing, not even row 4.
  const std::vector<int> space = Column([&](int r) { return r < h ? (200 + r) & 0xFF : 0; });
  for (int x : {314, 315, 316, 318, 319}) EXPECT_EQ(StripColumn(second, x), space) << x;
  EXPECT_EQ(StripColumn(second, 317), Column([](int r) { return r < 34 ? 200 + r : 0; }));
  // Nothing outside screen rows 70..129 is written.
  for (int y = 0; y < 200; ++y) {
    if (y >= kStripTop && y < kStripTop + 60) continue;
    for (int x = 0; x < 320; ++x) ASSERT_EQ(second.Pixel(x, y), 0) << x << "," << y;
  }
}

INSTANTIATE_TEST_SUITE_P(Heights, FlybarHeights,
                         ::testing::Values(HeightCase{3}, HeightCase{20}, HeightCase{34},
                                           HeightCase{70}),
                         [](const auto& test_case) {
                           return sktest::NumberName("h", test_case.param.height);
                         });

TEST(Flybar, GlyphBackgroundsTakeTheirRowColour) {
  TempDir dir;
  WriteFontFiles(dir.path(), "FONT010", FontWithoutSpace(4, 20));
  ASSERT_EQ(RunHeadless(dir.path(), "flybar", 4).exit_code, 0);
  // Two spaces take steps 0..8; "O" starts at step 9, fed in frame 4 at 317.
  const Snapshot shot = Final(dir.path());
  auto glyph = [](int c) {
    return Column([c](int r) { return r >= 20 ? 0 : c % 2 == 0 ? 200 + r : 50 + r; });
  };
  EXPECT_EQ(StripColumn(shot, 317), glyph(0));
  EXPECT_EQ(StripColumn(shot, 318), glyph(1));
  EXPECT_EQ(StripColumn(shot, 319), glyph(2));
}

TEST(Flybar, FirstFrameInFileColoursThenTheBarFollowsTheSine) {
  TempDir dir;
  WriteFontFiles(dir.path(), "FONT010", FontWithoutSpace(4, 20));
  ASSERT_EQ(RunHeadless(dir.path(), "flybar", 185).exit_code, 0);
  // The first frame is shown before the first bar: the file's colours.
  const Snapshot first = Frame(dir.path(), 1);
  EXPECT_EQ(first.dac, TestPalette());
  EXPECT_EQ(StripColumn(first, 319), Column([](int r) { return r < 20 ? 200 + r : 0; }));
  // The first bar (SineTable[1] = 11) lights entries 211..222.
  ExpectBarAt(Frame(dir.path(), 2), 11);
  // Phase 182 -> 0: the start goes 10 -> 11, one row like every step.
  ExpectBarAt(Frame(dir.path(), 183), 10);
  ExpectBarAt(Frame(dir.path(), 184), 11);
  int lowest = 99;
  int highest = -1;
  int previous = BarStart(Frame(dir.path(), 2));
  for (int n = 3; n <= 185; ++n) {
    const int p = BarStart(Frame(dir.path(), n));
    ASSERT_LE(std::abs(p - previous), 1) << "frame " << n;
    lowest = std::min(lowest, p);
    highest = std::max(highest, p);
    previous = p;
  }
  EXPECT_EQ(lowest, 1);
  EXPECT_EQ(highest, 21);
  // A cycle of 183 frames.
  ExpectBarAt(Frame(dir.path(), 185), BarStart(Frame(dir.path(), 2)));
}

}  // namespace
}  // namespace sktest
