// SPDX-License-Identifier: MIT
// pingpong: the carried palette and font, a 60-row strip with centred glyphs,
// the wait before the copy, one row per frame between two turning rows.
#include <gtest/gtest.h>

#include "tests/demos_moving/demo_run.h"
#include "tests/demos_moving/fixture_glyphs.h"

namespace moving {
namespace {

using sktest::TempDir;

const std::string kText =
    "NOW TIME FOR PING-PONG SCROLLING......    BIGGGG SHIIIT.....              ";

// The rows at which copies 1..count are presented, read from the frames after
// them (copy i shows at retrace i + 1, the last one in final.vga).
std::vector<int> PresentedRows(const fs::path& dir, int count, int first_row, int numbered_width) {
  std::vector<int> rows;
  for (int i = 1; i <= count; ++i) {
    const sktest::Snapshot frame = i < count ? Frame(dir, i + 1) : Final(dir);
    const std::set<int> seen = StripTops(frame, first_row, numbered_width);
    EXPECT_EQ(seen.size(), 1u) << "copy " << i;
    rows.push_back(seen.empty() ? -1 : *seen.begin());
  }
  return rows;
}

// 100 up to `low`, then down to 40 and back up, one row per copy.
std::vector<int> Swing(int low, int count) {
  std::vector<int> rows;
  int row = 100;
  int step = 1;
  while (static_cast<int>(rows.size()) < count) {
    rows.push_back(row);
    if (row == low) step = -1;
    if (row == 40) step = 1;
    row += step;
  }
  return rows;
}

TEST(Pingpong, RunsFromAnEmptyFolderWithItsOwnPaletteAndFont) {
  TempDir dir;
  constexpr int kFrames = 260;
  const sktest::RunResult run = RunDemo("pingpong", kFrames, dir.path());
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  // Entries 0..12 from black to near white; no extra write of entry 0.
  const std::vector<std::uint8_t> grey{0,  0,  0,  8,  8,  8,  12, 12, 12, 16, 16, 16, 24,
                                       20, 24, 28, 24, 28, 32, 32, 32, 36, 36, 36, 40, 40,
                                       40, 44, 44, 44, 52, 48, 52, 56, 52, 56, 60, 56, 60};
  const sktest::Snapshot first = Frame(dir.path(), 1);
  EXPECT_EQ(std::vector<std::uint8_t>(first.dac.begin(), first.dac.begin() + 39), grey);
  // Every glyph pixel lies on glyph rows 14..45 of the strip at its row.
  const std::vector<int> rows = Swing(126, kFrames);
  int pixels = 0;
  for (int i = 1; i <= kFrames; ++i) {
    const sktest::Snapshot frame = i < kFrames ? Frame(dir.path(), i + 1) : Final(dir.path());
    const int row = rows[static_cast<std::size_t>(i - 1)];
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const std::uint8_t value = frame.Pixel(x, y);
        if (value == 0) continue;
        ++pixels;
        ASSERT_LE(value, 12);
        ASSERT_TRUE(y >= row + 14 && y < row + 46) << "copy " << i << " row " << y;
      }
    }
  }
  EXPECT_GT(pixels, 0);
}

TEST(Pingpong, TurnsAt126And40ShowingEachTurningRowOnce) {
  TempDir dir;
  constexpr int kCopies = 27 + 86 + 172 + 2;
  ASSERT_EQ(RunTestBuild("moving_pingpong_rows", kCopies, dir.path()).exit_code, 0);
  EXPECT_EQ(StripTops(Frame(dir.path(), 1), 14, 2), std::set<int>{});  // nothing before the wait
  const std::vector<int> rows = PresentedRows(dir.path(), kCopies, 14, 2);
  EXPECT_EQ(rows, Swing(126, kCopies));
  EXPECT_EQ((std::vector<int>(rows.begin(), rows.begin() + 3)), (std::vector<int>{100, 101, 102}));
  EXPECT_EQ((std::vector<int>(rows.begin() + 25, rows.begin() + 29)),
            (std::vector<int>{125, 126, 125, 124}));
  EXPECT_EQ((std::vector<int>(rows.begin() + 111, rows.begin() + 115)),
            (std::vector<int>{41, 40, 41, 42}));
  for (std::size_t i = 26; i + 172 < rows.size(); ++i) ASSERT_EQ(rows[i], rows[i + 172]);
}

TEST(Pingpong, FirstCopyCentresGlyphsWithTop14) {
  TempDir dir;
  ASSERT_EQ(RunTestBuild("moving_pingpong_rows", 1, dir.path()).exit_code, 0);
  // "N" (numbered, 2 x 32): column 2 at 318, its gap at 319, at row 100.
  std::vector<std::uint8_t> expected(60, 0);
  for (int r = 0; r < 32; ++r)
    expected[static_cast<std::size_t>(14 + r)] = static_cast<std::uint8_t>(2 + 2 * r);
  const sktest::Snapshot copied = Final(dir.path());
  EXPECT_EQ(ScreenColumn(copied, 318, 100, 60), expected);
  EXPECT_EQ(ScreenColumn(copied, 319, 100, 60), std::vector<std::uint8_t>(60, 0));
}

// Every fed column is cleared over all 60 rows: "-" and "." (no glyph) become
// one blank column each, and nothing that ran off the left edge survives.
TEST(Pingpong, CharacterWithoutGlyphIsOneBlankColumn) {
  TempDir dir;
  constexpr int kCopies = 400;
  ASSERT_EQ(RunTestBuild("moving_pingpong_rows", kCopies, dir.path()).exit_code, 0);
  const std::map<char, int> widths{{'A', 2}, {'N', 2}, {'G', 2}, {'I', 2},
                                   {'O', 2}, {'T', 2}, {'W', 2}, {' ', 2}};
  const std::vector<FedColumn> fed = FedColumns(kText, widths, 2 * kCopies);
  const std::vector<int> rows = Swing(126, kCopies);
  int blank_columns = 0;
  for (int i = 1; i <= kCopies; ++i) {
    const sktest::Snapshot frame = i < kCopies ? Frame(dir.path(), i + 1) : Final(dir.path());
    for (int c = 0; c < 2; ++c) {
      const FedColumn& column = fed[static_cast<std::size_t>(2 * (i - 1) + c)];
      std::vector<std::uint8_t> expected(60, 0);
      if (column.loaded && column.code != ' ' && column.column <= 2) {
        for (int r = 0; r < 32; ++r) {
          expected[static_cast<std::size_t>(14 + r)] = static_cast<std::uint8_t>(
              column.code == 'N' ? 1 + 2 * r + column.column - 1 : kRowBase + r);
        }
      }
      blank_columns += !column.loaded;
      ASSERT_EQ(ScreenColumn(frame, 318 + c, rows[static_cast<std::size_t>(i - 1)], 60), expected)
          << "copy " << i << " code " << column.code;
    }
  }
  EXPECT_GT(blank_columns, 0);
}

TEST(Pingpong, TallGlyphsAreCentredAndClippedAndTheTurnIsClamped) {
  TempDir dir;
  constexpr int kCopies = 2 + 61 + 2;
  ASSERT_EQ(RunTestBuild("moving_pingpong_tall", kCopies, dir.path()).exit_code, 0);
  // "N" is 63 rows: top (60 - 63) div 2 = -2, so strip rows 0..59 show its
  // rows 2..61. "O" is 1 row: strip row 29.
  std::vector<std::uint8_t> n_column(62, 0);  // screen rows 99..160
  for (int s = 0; s < 60; ++s)
    n_column[static_cast<std::size_t>(1 + s)] = static_cast<std::uint8_t>(kRowBase + 2 + s);
  EXPECT_EQ(ScreenColumn(Frame(dir.path(), 2), 318, 99, 62), n_column);
  EXPECT_EQ(Frame(dir.path(), 3).Pixel(318, 101 + 29), kRowBase);
  // "A" is 70 rows, so 158 - 70 = 88 lies above the start: the turn is clamped
  // to row 101, the first row below it.
  // The 32-row "W" (top 14) marks the strip wherever it is on screen; it is
  // fed from copy 3 on.
  std::vector<int> rows;
  for (int i = 3; i < kCopies; ++i) {
    const sktest::Snapshot frame = Frame(dir.path(), i + 1);
    int row = -1;
    for (int y = 31; y < 200 && row < 0; ++y) {
      for (int x = 0; x < 320; ++x) {
        if (frame.Pixel(x, y) == kRowBase + 31 && frame.Pixel(x, y - 31) == kRowBase) {
          row = y - 31 - 14;
          break;
        }
      }
    }
    rows.push_back(row);
  }
  std::vector<int> expected = Swing(101, kCopies - 1);
  expected.erase(expected.begin(), expected.begin() + 2);
  EXPECT_EQ(rows, expected);
}

TEST(Pingpong, WithoutAnATheTurnIsClampedToKeepTheStripOnScreen) {
  TempDir dir;
  constexpr int kCopies = 43;
  ASSERT_EQ(RunTestBuild("moving_pingpong_no_a", kCopies, dir.path()).exit_code, 0);
  // 158 - 0 would run the strip off the screen; the strip turns at 140, its
  // last row on screen row 199.
  EXPECT_EQ(PresentedRows(dir.path(), kCopies, 14, 0), Swing(140, kCopies));
}

}  // namespace
}  // namespace moving
