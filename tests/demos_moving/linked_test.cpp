// SPDX-License-Identifier: MIT
// linked: the carried palette and font, a 30-row strip with glyphs from strip
// row 7, copied at the row SineTable gives, then the wait.
#include <gtest/gtest.h>

#include <array>

#include "kit/sine.h"
#include "tests/demos_moving/demo_run.h"
#include "tests/demos_moving/fixture_glyphs.h"

namespace moving {
namespace {

using sktest::TempDir;

constexpr int kGlyphTop = 7;

std::array<std::uint8_t, 256> Table() {
  std::array<std::uint8_t, 256> table{};
  BuildSineTable(table, 15, 755, 24, 70);
  return table;
}

int TopAtFrame(int n) {
  return Table()[static_cast<std::size_t>((n - 1) % 101)];
}

TEST(Linked, RunsFromAnEmptyFolderWithItsOwnPaletteAndFont) {
  TempDir dir;
  constexpr int kFrames = 210;
  const sktest::RunResult run = RunDemo("linked", kFrames, dir.path());
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_EQ(sktest::ReadEvents(dir / "dump").back(), "exit 0");

  // The background is dark purple in the DAC; the image's entry 0 is black.
  std::vector<std::uint8_t> dac(768, 0);
  const std::vector<std::uint8_t> colours{11, 1,  11, 49, 37, 29, 61, 47,
                                          39, 39, 29, 19, 28, 21, 11};
  std::copy(colours.begin(), colours.end(), dac.begin());
  EXPECT_EQ(Frame(dir.path(), 1).dac, dac);

  // Every glyph pixel lies on the 16 glyph rows of the strip at its row, and
  // nothing is left behind: the strip moves at most 2 rows per frame.
  int pixels = 0;
  for (int n = 1; n <= kFrames; ++n) {
    const sktest::Snapshot frame = Frame(dir.path(), n);
    const int top = TopAtFrame(n);
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const std::uint8_t value = frame.Pixel(x, y);
        if (value == 0) continue;
        ++pixels;
        ASSERT_LE(value, 4) << "frame " << n;
        ASSERT_TRUE(y >= top + kGlyphTop && y < top + kGlyphTop + 16)
            << "frame " << n << " row " << y;
      }
    }
  }
  EXPECT_GT(pixels, 0);
  EXPECT_EQ(Final(dir.path()).mode, 3);  // back in text mode
}

TEST(Linked, FirstFramesFeedFromStripRow7) {
  TempDir dir;
  ASSERT_EQ(RunTestBuild("moving_linked_rows", 3, dir.path()).exit_code, 0);
  // The text starts " OK": the space takes the size of "A" (2 x 16), so frame 1
  // feeds its column 2 and its gap, frame 2 "O" columns 1 and 2.
  EXPECT_EQ(StripTops(Frame(dir.path(), 1), kGlyphTop, 2), std::set<int>{});
  const sktest::Snapshot second = Frame(dir.path(), 2);
  const int top = TopAtFrame(2);
  EXPECT_EQ(top, 71);
  std::vector<std::uint8_t> left(30, 0);
  std::vector<std::uint8_t> right(30, 0);
  for (int r = 0; r < 16; ++r) {
    left[static_cast<std::size_t>(kGlyphTop + r)] = static_cast<std::uint8_t>(1 + 2 * r);
    right[static_cast<std::size_t>(kGlyphTop + r)] = static_cast<std::uint8_t>(2 + 2 * r);
  }
  EXPECT_EQ(ScreenColumn(second, 318, top, 30), left);
  EXPECT_EQ(ScreenColumn(second, 319, top, 30), right);
  EXPECT_EQ(StripTops(second, kGlyphTop, 2), std::set<int>{71});
}

TEST(Linked, PhaseWrapsFrom100To0) {
  TempDir dir;
  constexpr int kFrames = 2 * 101 + 2;
  ASSERT_EQ(RunTestBuild("moving_linked_rows", kFrames, dir.path()).exit_code, 0);
  std::map<int, int> tops;
  for (int n = 3; n <= kFrames; ++n) {
    // Columns without a glyph keep what came round from the left edge, one
    // row higher per pass, so such pixels imply a top a row or two higher.
    const std::set<int> seen = StripTops(Frame(dir.path(), n), kGlyphTop, 2);
    ASSERT_FALSE(seen.empty()) << "frame " << n;
    tops[n] = *seen.rbegin();
    ASSERT_GE(*seen.begin(), tops[n] - 2) << "frame " << n;
    ASSERT_EQ(tops[n], TopAtFrame(n)) << "frame " << n;
  }
  EXPECT_EQ(tops[23], 94);   // entry 22
  EXPECT_EQ(tops[74], 46);   // entry 73
  EXPECT_EQ(tops[101], 69);  // entry 100
  EXPECT_EQ(tops[102], 70);  // entry 0 again
  EXPECT_EQ(tops[202], 69);
  EXPECT_EQ(tops[203], 70);
}

TEST(Linked, ClipsAGlyphTallerThanTheStripAtItsBottom) {
  TempDir dir;
  ASSERT_EQ(RunTestBuild("moving_linked_tall", 1, dir.path()).exit_code, 0);
  // " O": the space of no "A" is 0 x 0, one column; then "O" columns 1, 2.
  std::vector<std::uint8_t> expected(kGlyphTop, 0);
  for (int k = 0; k < 23; ++k) expected.push_back(static_cast<std::uint8_t>(kRowBase + k));
  expected.resize(40, 0);  // nothing below strip row 29
  EXPECT_EQ(ScreenColumn(Frame(dir.path(), 1), 318, 70, 40), expected);
  EXPECT_EQ(ScreenColumn(Frame(dir.path(), 1), 319, 70, 40), expected);
}

}  // namespace
}  // namespace moving
