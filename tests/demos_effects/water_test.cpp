// SPDX-License-Identifier: MIT
// water through `scrollkit run`: the strip on rows 160..179, its reflection
// from row 181 shifted row by row through the rotating RowShifts table.
#include <gtest/gtest.h>

#include "tests/demos_effects/effects_support.h"

namespace sktest {
namespace {

constexpr int kStripTop = 160;
constexpr std::size_t kReflectionOffset = 57920;  // screen row 181

// RowShifts entries 0..38 as built; entries 1..20 shift reflection rows 19..0.
constexpr int kBuiltShifts[39] = {3, 3, 4, 4, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6, 5, 5, 5, 4, 4, 3,
                                  3, 3, 2, 2, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 2};

// Reflection row m in frame n (from 1): the table has been rotated n - 1 times.
int ExpectedShift(int frame, int m) {
  return kBuiltShifts[(20 - m + frame - 1) % 39];
}

// Every code the same 12 x 20 glyph numbered 1..240, so each strip row is a
// run of distinct values broken by gap columns every 13 columns.
std::vector<GlyphRecord> NumberedFont() {
  std::string codes;
  for (int code = 32; code <= 93; ++code) codes.push_back(static_cast<char>(code));
  return GlyphsFor(codes, 12, 20,
                   [](int r, int c) { return static_cast<std::uint8_t>(1 + r * 12 + c); });
}

std::uint8_t ReflectionByte(const Snapshot& shot, int m, int x) {
  return shot.video[kReflectionOffset + static_cast<std::size_t>(m * 320 + x)];
}

// The shift s (0..6) for which reflection row m is strip row 19 - m moved
// right by s, or -1 if none fits.
int ShiftOf(const Snapshot& shot, int m) {
  for (int s = 0; s <= 6; ++s) {
    bool fits = true;
    for (int x = s; x < 320 && fits; ++x) {
      fits = ReflectionByte(shot, m, x) == shot.Pixel(x - s, kStripTop + 19 - m);
    }
    if (fits) return s;
  }
  return -1;
}

TEST(Water, ReflectionRowsFollowTheRotatingShifts) {
  TempDir dir;
  WriteFontFiles(dir.path(), "FONT005", NumberedFont());
  constexpr int kFrames = 236;
  ASSERT_EQ(RunHeadless(dir.path(), "water", kFrames).exit_code, 0);
  std::vector<Snapshot> frames(1);  // frames.at(static_cast<std::size_t>(n)) is retrace n
  for (int n = 1; n <= kFrames; ++n) frames.push_back(Frame(dir.path(), n));

  // The strip is full from frame 160 on. Frame 196 has seen 195 = 5 x 39
  // rotations, so it shifts like the first frame: rows 0 and 19 by 3, row 13
  // (RowShifts[7]) by 6. Row 19 sits at offsets 64000..64319, not shown.
  const Snapshot& like_first = frames.at(196);
  EXPECT_EQ(ShiftOf(like_first, 0), 3);
  EXPECT_EQ(ShiftOf(like_first, 13), 6);
  EXPECT_EQ(ShiftOf(like_first, 19), 3);
  for (int x = 3; x < 320; ++x) {
    ASSERT_EQ(like_first.video[64000 + static_cast<std::size_t>(x)],
              like_first.Pixel(x - 3, kStripTop));
  }
  // The shifts repeat every 39 frames.
  for (int n = 160; n + 39 <= kFrames; ++n) {
    std::vector<int> shifts;
    std::vector<int> later;
    for (int m = 0; m < 20; ++m) {
      shifts.push_back(ShiftOf(frames.at(static_cast<std::size_t>(n)), m));
      later.push_back(ShiftOf(frames.at(static_cast<std::size_t>(n + 39)), m));
      ASSERT_EQ(shifts.back(), ExpectedShift(n, m)) << "frame " << n << " row " << m;
    }
    ASSERT_EQ(shifts, later) << "frame " << n;
  }

  const Snapshot* previous = &frames.at(1);
  for (int n = 1; n <= kFrames; ++n) {
    const Snapshot& shot = frames.at(static_cast<std::size_t>(n));
    for (int m = 0; m < 20; ++m) {
      const int s = ExpectedShift(n, m);
      for (int x = 0; x < 320; ++x) {
        // Left of the shift the row keeps what an earlier frame left there.
        const std::uint8_t expected = x < s ? ReflectionByte(n == 1 ? shot : *previous, m, x)
                                            : shot.Pixel(x - s, kStripTop + 19 - m);
        ASSERT_EQ(ReflectionByte(shot, m, x), expected)
            << "frame " << n << " row " << m << " x " << x;
      }
    }
    // Rows 0..159 and the line on row 180 are never written; nor is the
    // window past the reflection.
    for (std::size_t offset = 0; offset < 160 * 320; ++offset) ASSERT_EQ(shot.video[offset], 0);
    for (int x = 0; x < 320; ++x) ASSERT_EQ(shot.Pixel(x, 180), 0) << "frame " << n;
    for (std::size_t offset = 64320; offset < 65536; ++offset) ASSERT_EQ(shot.video[offset], 0);
    previous = &shot;
  }
  // Some row of the reflection does keep bytes left of its shift that differ
  // from a fresh copy (the check above is not vacuous).
  const Snapshot& late = frames.at(200);
  int kept = 0;
  for (int m = 0; m < 20; ++m) {
    for (int x = 0; x < ExpectedShift(200, m); ++x) kept += ReflectionByte(late, m, x) != 0;
  }
  EXPECT_GT(kept, 0);
}

TEST(Water, GlyphsHangFromTheTopAndTallOnesAreClipped) {
  TempDir dir;
  // 30 rows: rows 20..29 do not fit the strip.
  std::string codes;
  for (int code = 32; code <= 93; ++code) codes.push_back(static_cast<char>(code));
  WriteFontFiles(dir.path(), "FONT005", GlyphsFor(codes, 12, 30, [](int r, int) {
                   return static_cast<std::uint8_t>(1 + r);
                 }));
  ASSERT_EQ(RunHeadless(dir.path(), "water", 1).exit_code, 0);
  const Snapshot shot = Final(dir.path());
  for (int x : {318, 319}) {
    for (int r = 0; r < 20; ++r) ASSERT_EQ(shot.Pixel(x, kStripTop + r), 1 + r);
  }
  for (std::uint8_t byte : shot.video) ASSERT_LE(byte, 20);
  for (int x = 0; x < 320; ++x) ASSERT_EQ(shot.Pixel(x, 180), 0);
}

}  // namespace
}  // namespace sktest
