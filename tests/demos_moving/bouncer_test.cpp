// SPDX-License-Identifier: MIT
// bouncer through `scrollkit run`: a 60-row strip with centred glyphs, the
// wait before the copy, one sine period of 62 frames.
#include <gtest/gtest.h>

#include <array>

#include "kit/sine.h"
#include "tests/demos_moving/demo_run.h"
#include "tests/demos_moving/fixture_glyphs.h"
#include "tests/support/case_names.h"

namespace moving {
namespace {

using sktest::TempDir;

const std::string kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ.!:-";

TEST(Bouncer, WaitsBeforeTheFirstCopy) {
  TempDir dir;
  WriteFont(dir.path(), "FONT099", {sktest::NumberedGlyph('N', 2, 4, 1)});
  ASSERT_EQ(RunDemo("bouncer", 2, dir.path()).exit_code, 0);
  // At retrace 1 nothing is copied yet; right after it the strip lands at row
  // 70 with "N" column 2 centred: top (60 - 4) div 2 = 28.
  EXPECT_EQ(StripTops(Frame(dir.path(), 1), 28, 2), std::set<int>{});
  const sktest::Snapshot copied = Frame(dir.path(), 2);
  for (int r = 0; r < 4; ++r) EXPECT_EQ(copied.Pixel(318, 70 + 28 + r), 2 + 2 * r);
  EXPECT_EQ(StripTops(copied, 28, 2), std::set<int>{70});
  EXPECT_EQ(StripTops(Final(dir.path()), 28, 2), std::set<int>{75});  // the second copy
}

struct CentreCase {
  int height;
  int top;  // strip row of glyph row 0
};

class BouncerCentre : public testing::TestWithParam<CentreCase> {};

TEST_P(BouncerCentre, CentresAndClipsToTheStrip) {
  const auto [height, top] = GetParam();
  TempDir dir;
  WriteFont(dir.path(), "FONT099", RowGlyphs("N", 2, height));
  ASSERT_EQ(RunDemo("bouncer", 1, dir.path()).exit_code, 0);
  std::vector<std::uint8_t> expected(62, 0);  // screen rows 69..130
  for (int row = 0; row < 60; ++row) {
    const int k = row - top;
    if (k >= 0 && k < height)
      expected[static_cast<std::size_t>(1 + row)] = static_cast<std::uint8_t>(kRowBase + k);
  }
  EXPECT_EQ(ScreenColumn(Final(dir.path()), 318, 69, 62), expected);
}

INSTANTIATE_TEST_SUITE_P(Heights, BouncerCentre,
                         testing::Values(CentreCase{60, 0}, CentreCase{59, 0}, CentreCase{1, 29},
                                         CentreCase{4, 28}, CentreCase{61, -1}, CentreCase{63, -2},
                                         CentreCase{70, -5}, CentreCase{140, -40}),
                         [](const auto& test_case) {
                           return sktest::NumberName("h", test_case.param.height);
                         });

TEST(Bouncer, StripSwingsOnePeriodEvery62Frames) {
  TempDir dir;
  WriteFont(dir.path(), "FONT099", RowGlyphs(kLetters, 2, 4));
  constexpr int kFrames = 2 * 62 + 2;
  ASSERT_EQ(RunDemo("bouncer", kFrames, dir.path()).exit_code, 0);
  std::array<std::uint8_t, 256> table{};
  BuildSineTable(table, 5, 155, 45, 70);
  std::map<int, int> tops;  // by copy: copy i shows at retrace i + 1
  for (int n = 2; n <= kFrames; ++n) {
    const std::set<int> seen = StripTops(Frame(dir.path(), n), 28);
    ASSERT_EQ(seen.size(), 1u) << "frame " << n;
    tops[n - 1] = *seen.begin();
    ASSERT_EQ(tops[n - 1], table[static_cast<std::size_t>((n - 2) % 62)]) << "copy " << n - 1;
  }
  std::vector<int> first_twelve;
  for (int i = 1; i <= 12; ++i) first_twelve.push_back(tops[i]);
  EXPECT_EQ(first_twelve, (std::vector<int>{70, 75, 79, 83, 88, 92, 96, 99, 103, 106, 108, 110}));
  EXPECT_EQ(tops[16], 115);
  EXPECT_EQ(tops[17], 115);
  EXPECT_EQ(tops[47], 25);
  EXPECT_EQ(tops[48], 25);
  EXPECT_EQ(tops[62], 65);  // entry 61, then the cycle starts again
  EXPECT_EQ(tops[63], 70);
  EXPECT_EQ(tops[125], 70);
}

struct TrailCase {
  int height;
  bool trail;
};

class BouncerTrail : public testing::TestWithParam<TrailCase> {};

TEST_P(BouncerTrail, GlyphsUpTo50RowsLeaveNoTrail) {
  const int height = GetParam().height;
  TempDir dir;
  WriteFont(dir.path(), "FONT099", RowGlyphs(kLetters, 2, height));
  ASSERT_EQ(RunDemo("bouncer", 63, dir.path()).exit_code, 0);
  bool trail = false;
  for (int n = 2; n <= 63; ++n)
    trail |= StripTops(Frame(dir.path(), n), (60 - height) / 2).size() > 1;
  EXPECT_EQ(trail, GetParam().trail);
}

INSTANTIATE_TEST_SUITE_P(Heights, BouncerTrail,
                         testing::Values(TrailCase{50, false}, TrailCase{52, true}),
                         [](const auto& test_case) {
                           return sktest::NumberName("h", test_case.param.height);
                         });

TEST(Bouncer, ColumnOfACharacterWithoutGlyphIsNotCleared) {
  // Only "N" has a glyph, 2 x 4, so the text is mostly untouched columns:
  // pixels that run off the left edge come back one row higher and survive
  // there, which a cleared column would never show.
  TempDir dir;
  WriteFont(dir.path(), "FONT099", RowGlyphs("N", 2, 4));
  ASSERT_EQ(RunDemo("bouncer", 330, dir.path()).exit_code, 0);
  std::array<std::uint8_t, 256> table{};
  BuildSineTable(table, 5, 155, 45, 70);
  bool raised = false;
  for (int n = 2; n <= 330; ++n) {
    const int top = table[static_cast<std::size_t>((n - 2) % 62)];
    const std::set<int> seen = StripTops(Frame(dir.path(), n), 28);
    // A pixel one strip row higher reads as a top one row higher; each pass
    // round the strip raises it once more.
    for (int implied : seen) ASSERT_TRUE(implied <= top && implied >= top - 3) << "frame " << n;
    raised |= seen.contains(top - 1);
  }
  EXPECT_TRUE(raised);
}

}  // namespace
}  // namespace moving
