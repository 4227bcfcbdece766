// SPDX-License-Identifier: MIT
// sinestrip through `scrollkit run`: a 40-row strip, glyphs from strip row 5,
// copied at the row SineTable gives, then the wait.
#include <gtest/gtest.h>

#include <array>

#include "kit/sine.h"
#include "tests/demos_moving/demo_run.h"
#include "tests/demos_moving/fixture_glyphs.h"
#include "tests/support/case_names.h"

namespace moving {
namespace {

using sktest::NumberedGlyph;
using sktest::TempDir;

constexpr int kGlyphTop = 5;
const std::string kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ?.";

std::array<std::uint8_t, 256> Table() {
  std::array<std::uint8_t, 256> table{};
  BuildSineTable(table, 5, 455, 15, 70);
  return table;
}

TEST(Sinestrip, FirstFramesCopyBeforeTheWait) {
  TempDir dir;
  // "W" numbered, "T" row-coded, the rest of the text without glyphs.
  WriteFont(dir.path(), "FONT003", {NumberedGlyph('W', 2, 4, 1), RowGlyphs("T", 2, 4)[0]});
  ASSERT_EQ(RunDemo("sinestrip", 2, dir.path()).exit_code, 0);

  // Frame 1: the strip at row 70, with "W" column 2 at x 318 and its gap at 319.
  const sktest::Snapshot first = Frame(dir.path(), 1);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const int r = y - 70 - kGlyphTop;
      const int expected = x == 318 && r >= 0 && r < 4 ? 1 + 2 * r + 1 : 0;
      ASSERT_EQ(first.Pixel(x, y), expected) << x << "," << y;
    }
  }
  EXPECT_EQ(first.dac, PaletteFile());
  // Frame 2: row 71; "W" moved to 316, "T" columns 1 and 2 fill 318 and 319.
  const sktest::Snapshot second = Frame(dir.path(), 2);
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(second.Pixel(316, 71 + kGlyphTop + r), 2 + 2 * r);
    EXPECT_EQ(second.Pixel(318, 71 + kGlyphTop + r), kRowBase + r);
    EXPECT_EQ(second.Pixel(319, 71 + kGlyphTop + r), kRowBase + r);
  }
  EXPECT_EQ(StripTops(second, kGlyphTop, 2), (std::set<int>{71}));
}

TEST(Sinestrip, StripFollowsTheTableAndRestsTwoFramesOnRow70) {
  TempDir dir;
  WriteFont(dir.path(), "FONT003", RowGlyphs(kLetters, 2, 4));
  constexpr int kFrames = 2 * 183 + 2;
  ASSERT_EQ(RunDemo("sinestrip", kFrames, dir.path()).exit_code, 0);
  const auto table = Table();
  std::map<int, int> tops;
  for (int n = 1; n <= kFrames; ++n) {
    const std::set<int> seen = StripTops(Frame(dir.path(), n), kGlyphTop);
    ASSERT_EQ(seen.size(), 1u) << "frame " << n;
    tops[n] = *seen.begin();
    ASSERT_EQ(tops[n], table[static_cast<std::size_t>((n - 1) % 183)]) << "frame " << n;
  }
  EXPECT_EQ(tops[1], 70);
  EXPECT_EQ(tops[40], 85);   // entry 39, the first maximum
  EXPECT_EQ(tops[131], 55);  // entry 130, the first minimum
  // Entries 182 and 0: the strip rests on row 70 for frames 183 and 184.
  EXPECT_EQ(tops[182], 69);  // entry 181, on the way back up from 55
  EXPECT_EQ(tops[183], 70);
  EXPECT_EQ(tops[184], 70);
  EXPECT_EQ(tops[185], 71);
  EXPECT_EQ(tops[366], 70);
  EXPECT_EQ(tops[367], 70);
}

struct TrailCase {
  int height;
  bool trail;
};

class SinestripTrail : public testing::TestWithParam<TrailCase> {};

TEST_P(SinestripTrail, OnlyGlyphsReachingStripRow39LeaveATrail) {
  TempDir dir;
  WriteFont(dir.path(), "FONT003", RowGlyphs(kLetters, 2, GetParam().height));
  ASSERT_EQ(RunDemo("sinestrip", 183, dir.path()).exit_code, 0);
  bool trail = false;
  for (int n = 1; n <= 183; ++n) trail |= StripTops(Frame(dir.path(), n), kGlyphTop).size() > 1;
  EXPECT_EQ(trail, GetParam().trail);
}

INSTANTIATE_TEST_SUITE_P(Heights, SinestripTrail,
                         testing::Values(TrailCase{34, false}, TrailCase{35, true}),
                         [](const auto& test_case) {
                           return sktest::NumberName("h", test_case.param.height);
                         });

TEST(Sinestrip, ClipsAGlyphTallerThanTheStripAtItsBottom) {
  TempDir dir;
  WriteFont(dir.path(), "FONT003", RowGlyphs("W", 2, 40));
  ASSERT_EQ(RunDemo("sinestrip", 1, dir.path()).exit_code, 0);
  const sktest::Snapshot first = Frame(dir.path(), 1);
  std::vector<std::uint8_t> expected(kGlyphTop, 0);
  for (int k = 0; k < 35; ++k) expected.push_back(static_cast<std::uint8_t>(kRowBase + k));
  expected.resize(60, 0);  // nothing below the strip's last row, 109
  EXPECT_EQ(ScreenColumn(first, 318, 70, 60), expected);
}

// A character without a glyph leaves its column as the shift made it: row r
// holds what row r + 1 held at the strip's left edge, so glyph pixels that
// ran off the left come back one row higher. Loaded columns are cleared.
TEST(Sinestrip, ColumnOfACharacterWithoutGlyphIsLeftAsShifted) {
  const std::string text =
      "WTF IS THAAAT??? ITS ANOTHER SHITTY SCROLLING ....                HM.. YEAH.. BUT THAT IS "
      "SINUS SCROLLING...                       ";
  TempDir dir;
  WriteFont(dir.path(), "FONT003", RowGlyphs("WSH", 2, 4));  // no "A": the space is 0 x 0
  constexpr int kFrames = 480;
  ASSERT_EQ(RunDemo("sinestrip", kFrames, dir.path()).exit_code, 0);
  const auto table = Table();
  const std::vector<FedColumn> fed =
      FedColumns(text, {{'W', 2}, {'S', 2}, {'H', 2}, {' ', 0}}, 2 * kFrames);
  int kept_pixels = 0;
  sktest::Snapshot before = Frame(dir.path(), 1);
  for (int n = 2; n <= kFrames; ++n) {
    const sktest::Snapshot now = Frame(dir.path(), n);
    const int top = table[static_cast<std::size_t>((n - 1) % 183)];
    const int top_before = table[static_cast<std::size_t>((n - 2) % 183)];
    for (int i = 0; i < 2; ++i) {
      const FedColumn& column = fed[static_cast<std::size_t>(2 * (n - 1) + i)];
      const std::vector<std::uint8_t> got = ScreenColumn(now, 318 + i, top, 40);
      std::vector<std::uint8_t> expected(40, 0);
      if (!column.loaded) {
        // Shifted in from the next row's column i; the last row is left open.
        const std::vector<std::uint8_t> left = ScreenColumn(before, i, top_before, 40);
        std::copy(left.begin() + 1, left.end(), expected.begin());
        expected[39] = got[39];
        for (std::uint8_t value : expected) kept_pixels += value != 0;
      } else if (column.code != ' ' && column.column <= 2) {
        for (int r = 0; r < 4; ++r)
          expected[static_cast<std::size_t>(kGlyphTop + r)] =
              static_cast<std::uint8_t>(kRowBase + r);
      }
      ASSERT_EQ(got, expected) << "frame " << n << " column " << 318 + i << " code " << column.code;
    }
    before = now;
  }
  EXPECT_GT(kept_pixels, 0) << "no glyph pixel came round into an unwritten column";
}

}  // namespace
}  // namespace moving
