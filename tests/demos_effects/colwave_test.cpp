// SPDX-License-Identifier: MIT
// colwave through `scrollkit run`: where each strip column lands, how the
// phase runs, how glyphs are centred and clipped, what is never written.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tests/demos_effects/effects_support.h"
#include "tests/support/case_names.h"

namespace sktest {
namespace {

int SineEntry(int i, int k, int d, int a, int b) {
  return static_cast<int>(std::lround(std::sin(i * k * std::numbers::pi / d) * a)) + b;
}

// The screen row of strip row 0 of column i in frame n (counted from 1).
int WaveRow(int frame, int i) {
  const int phase = 4 * (frame - 1);
  return SineEntry((phase + i) % 230, 2, 230, 20, 20) + SineEntry(i % 115, 2, 115, 3, 3);
}

// Every code 32..93 has the same glyph, so the columns are laid out alike
// whatever the text: glyph column c of each character, then one gap column.
std::vector<GlyphRecord> UniformFont(std::uint8_t width, std::uint8_t height) {
  std::string codes;
  for (int code = 32; code <= 93; ++code) codes.push_back(static_cast<char>(code));
  return GlyphsFor(codes, width, height,
                   [](int r, int) { return static_cast<std::uint8_t>(100 + r); });
}

// Frame n feeds strip columns 318 and 319 as the cursor's steps 2n - 2 and
// 2n - 1 (from 0); the column at x is step 2n - 1 - (319 - x). The first step
// lands on glyph column 2, so step t is glyph column (t + 1) mod (w + 1) + 1.
bool IsGapColumn(int frame, int x, int width) {
  const int step = 2 * frame - 1 - (319 - x);
  return (step + 1) % (width + 1) == width;
}

// A 61-row glyph whose pixel is 100 + its row: with d = (60 - 61) div 2 = -1
// strip row j holds glyph row j, so a column shows 100, 101, ..., 159 from the
// row where its strip row 0 lands.
void ExpectColumnAt(const Snapshot& shot, int x, int row) {
  for (int r = 0; r < 60; ++r) {
    ASSERT_EQ(shot.Pixel(x, row + r), 100 + r) << "column " << x << " strip row " << r;
  }
}

void ExpectNothingBelowRow105(const Snapshot& shot) {
  for (std::size_t offset = 106 * 320; offset < shot.video.size(); ++offset) {
    ASSERT_EQ(shot.video[offset], 0) << "offset " << offset;
  }
}

TEST(Colwave, ColumnsRideTheWaveAndThePhaseNeverJumps) {
  TempDir dir;
  constexpr int kWidth = 49;
  WriteFontFiles(dir.path(), "FONT010", UniformFont(kWidth, 61));
  const RunResult run = RunHeadless(dir.path(), "colwave", 232);
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;

  // colwave waits, then draws: frame n is on screen at retrace n + 1.
  auto shown = [&](int frame) {
    return frame == 232 ? Final(dir.path()) : Frame(dir.path(), frame + 1);
  };

  // Frame 1 (phase 0): only the newest columns hold text yet.
  const Snapshot first = shown(1);
  ExpectColumnAt(first, 319, 33);
  // Frame 231 has phase 230, the same wave index as phase 0, with the strip
  // filled: the first frame's rows of columns 0, 57, 172 and 319.
  const Snapshot same_phase = shown(231);
  ExpectColumnAt(same_phase, 0, 23);
  ExpectColumnAt(same_phase, 57, 43);
  ExpectColumnAt(same_phase, 172, 3);
  ExpectColumnAt(same_phase, 319, 33);
  // The next frame, like the second (phase 4), puts column 0 on row 25.
  ExpectColumnAt(shown(232), 0, 25);

  // Frames 58, 59, 60 have phases 228, 232, 6: every column still follows the
  // wave index advancing by 4, and moves at most 3 rows between frames.
  for (int frame : {57, 58, 59, 60, 61, 231, 232}) {
    const Snapshot shot = shown(frame);
    for (int x = 0; x < 320; ++x) {
      if (2 * frame - 1 - (319 - x) < 0 || IsGapColumn(frame, x, kWidth)) continue;
      ExpectColumnAt(shot, x, WaveRow(frame, x));
      ASSERT_LE(std::abs(WaveRow(frame, x) - WaveRow(frame - 1, x)), 3);
    }
  }
  for (int n = 1; n <= 232; ++n) {
    const Snapshot shot = n == 232 ? Final(dir.path()) : Frame(dir.path(), n + 1);
    ExpectNothingBelowRow105(shot);
    // Glyph row 60 (value 160) falls below the strip and is never drawn.
    for (std::uint8_t byte : shot.video) ASSERT_NE(byte, 160);
  }
}

// A 30-row glyph sits on strip rows 16..45; every fed column is cleared
// first, so once the text has crossed the screen (and the shift brings old
// text in from the next strip row) the rows above and below stay background,
// and with 3 or more background rows the moving columns leave no trail.
TEST(Colwave, FedColumnsAreBackgroundAroundTheGlyphAndLeaveNoTrail) {
  TempDir dir;
  constexpr int kWidth = 49;
  WriteFontFiles(dir.path(), "FONT010", UniformFont(kWidth, 30));
  constexpr int kFrames = 200;
  ASSERT_EQ(RunHeadless(dir.path(), "colwave", kFrames).exit_code, 0);
  const Snapshot shot = Final(dir.path());
  for (int x = 0; x < 320; ++x) {
    const bool gap = IsGapColumn(kFrames, x, kWidth);
    const int top = WaveRow(kFrames, x);
    for (int y = 0; y < 200; ++y) {
      const int strip_row = y - top;
      const bool glyph = !gap && strip_row >= 16 && strip_row < 46;
      ASSERT_EQ(shot.Pixel(x, y), glyph ? 100 + strip_row - 16 : 0)
          << "column " << x << " row " << y;
    }
  }
}

struct CentringCase {
  int height;
};

class ColwaveCentring : public ::testing::TestWithParam<CentringCase> {};

// d := (60 - h) div 2 rounded toward minus infinity; glyph row k - 1 goes to
// strip row d + k, and rows that fall outside the strip are not written.
TEST_P(ColwaveCentring, GlyphIsCentredAndClipped) {
  const int h = GetParam().height;
  TempDir dir;
  WriteFontFiles(dir.path(), "FONT010", UniformFont(10, static_cast<std::uint8_t>(h)));
  ASSERT_EQ(RunHeadless(dir.path(), "colwave", 1).exit_code, 0);
  const Snapshot shot = Final(dir.path());
  const int d = static_cast<int>(std::floor((60 - h) / 2.0));
  for (int x : {318, 319}) {
    const int top = WaveRow(1, x);
    for (int y = 0; y < 200; ++y) {
      const int strip_row = y - top;
      const int glyph_row = strip_row - d - 1;
      const bool drawn = strip_row >= 0 && strip_row < 60 && glyph_row >= 0 && glyph_row < h;
      ASSERT_EQ(shot.Pixel(x, y), drawn ? 100 + glyph_row : 0)
          << "height " << h << " column " << x << " row " << y;
    }
  }
  ExpectNothingBelowRow105(shot);
}

INSTANTIATE_TEST_SUITE_P(Heights, ColwaveCentring,
                         ::testing::Values(CentringCase{30}, CentringCase{59}, CentringCase{60},
                                           CentringCase{61}, CentringCase{64}, CentringCase{120}),
                         [](const auto& test_case) {
                           return sktest::NumberName("h", test_case.param.height);
                         });

}  // namespace
}  // namespace sktest
