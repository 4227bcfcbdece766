// SPDX-License-Identifier: MIT
// The scroll texts, read back from the screen: every code has a one-column
// glyph painted in its own code, so each non-gap strip column names the
// character that was fed there.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

#include "tests/demos_effects/effects_support.h"

namespace sktest {
namespace {

const std::string kColwaveText =
    "NOW MAYBE SOME REALLY SINUS SCROLLING!!!!  DO EYE LIKE IT?   &&& FONT IS COOL TOO... ###  "
    ":-]           THATS ALL DUDE!              ";
const std::string kFlybarText =
    "  OK.. NOW TIME TO SOME BACKGROUND EFFECT...  ONE SINUS FLYING BAR...  @@ HMMM.. NOTHING TO "
    "SAY .. :-]             ";
const std::string kBarsText =
    "  OK.. NOW TIME TO SOME BACKGROUND EFFECT...  BACKGROUND BARS...  ## OFCOZ PALETTE "
    "ROTATION! .. :-]             ";
const std::string kWaterText =
    std::string("SHIITT... WATTER EFFECT??? EHH..  IF U WANT MAIL ME TO: ") +
    "SCROLLKIT@EXAMPLE.ORG" +
    " ,OR CATCH ME ON IRC..    THIS SCROLLY IS FAST ON AT 16MHZ!!                        ";

int SineEntry(int i, int k, int d, int a, int b) {
  return static_cast<int>(std::lround(std::sin(i * k * std::numbers::pi / d) * a)) + b;
}

struct TextCase {
  const char* program;
  const char* font;
  const std::string* text;
  std::size_t length;
  int columns_per_frame;
  int glyph_height;
  bool draws_after_wait;  // frame n is on screen at retrace n + 1
  // The screen row of strip row 0 of column x in frame n.
  int (*strip_top)(int frame, int x);
};

int ColwaveTop(int frame, int x) {
  return SineEntry((4 * (frame - 1) + x) % 230, 2, 230, 20, 20) + SineEntry(x % 115, 2, 115, 3, 3);
}
int Row70(int, int) {
  return 70;
}
int Row160(int, int) {
  return 160;
}

class ScrollTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(ScrollTexts, TextIsAsQuoted) {
  const TextCase& demo = GetParam();
  ASSERT_EQ(demo.text->size(), demo.length);
  TempDir dir;
  std::vector<GlyphRecord> font;
  for (int code = 32; code <= 93; ++code) {
    font.push_back(MakeGlyph(static_cast<std::uint8_t>(code), 1,
                             static_cast<std::uint8_t>(demo.glyph_height),
                             [code](int, int) { return static_cast<std::uint8_t>(code); }));
  }
  WriteFontFiles(dir.path(), demo.font, font);
  constexpr int kFrames = 300;
  ASSERT_EQ(RunHeadless(dir.path(), demo.program, kFrames).exit_code, 0);
  const int length = static_cast<int>(demo.length);
  std::set<int> seen;
  for (int frame : {200, 250, 300}) {
    const int retrace = demo.draws_after_wait ? frame + 1 : frame;
    const Snapshot shot = retrace > kFrames ? Final(dir.path()) : Frame(dir.path(), retrace);
    for (int x = 0; x < 320; ++x) {
      const FedColumn fed = FedAt(frame * demo.columns_per_frame, x, 1, length);
      if (fed.char_index < 0 || fed.glyph_column == 2) continue;
      const auto expected =
          static_cast<std::uint8_t>((*demo.text)[static_cast<std::size_t>(fed.char_index)]);
      ASSERT_EQ(shot.Pixel(x, demo.strip_top(frame, x)), expected)
          << demo.program << " frame " << frame << " column " << x << " character "
          << fed.char_index + 1;
      seen.insert(fed.char_index);
    }
  }
  EXPECT_EQ(seen.size(), demo.length) << "not every character was read back";
}

INSTANTIATE_TEST_SUITE_P(
    Demos, ScrollTexts,
    ::testing::Values(TextCase{"colwave", "FONT010", &kColwaveText, 133, 2, 61, true, ColwaveTop},
                      TextCase{"flybar", "FONT010", &kFlybarText, 115, 3, 1, false, Row70},
                      TextCase{"bars", "FONT010", &kBarsText, 112, 3, 1, false, Row70},
                      TextCase{"water", "FONT005", &kWaterText, 161, 2, 1, false, Row160}),
    [](const auto& test_case) { return std::string(test_case.param.program); });

// water clears a fed column before writing the glyph: with letters 20 rows
// tall and everything else 10 rows, once the text has crossed the strip the
// shift brings letter bytes into the right edge from the next row, and the
// rows below a short glyph must still come out 0.
TEST(WaterText, RowsBelowAShortGlyphAreCleared) {
  TempDir dir;
  std::vector<GlyphRecord> font;
  for (int code = 32; code <= 93; ++code) {
    const bool letter = code >= 'A' && code <= 'Z';
    font.push_back(MakeGlyph(static_cast<std::uint8_t>(code), 3, letter ? 20 : 10,
                             [](int r, int) { return static_cast<std::uint8_t>(1 + r); }));
  }
  WriteFontFiles(dir.path(), "FONT005", font);
  ASSERT_EQ(RunHeadless(dir.path(), "water", 250).exit_code, 0);
  int short_columns = 0;
  for (int frame = 170; frame <= 250; ++frame) {
    const Snapshot shot = Frame(dir.path(), frame);
    for (int x : {318, 319}) {
      const FedColumn fed = FedAt(2 * frame, x, 3, static_cast<int>(kWaterText.size()));
      const char ch = kWaterText[static_cast<std::size_t>(fed.char_index)];
      if (ch >= 'A' && ch <= 'Z') continue;
      ++short_columns;
      for (int r = 0; r < 20; ++r) {
        const int expected = r < 10 && fed.glyph_column <= 3 ? 1 + r : 0;
        ASSERT_EQ(shot.Pixel(x, 160 + r), expected) << "frame " << frame << " column " << x;
      }
    }
  }
  EXPECT_GT(short_columns, 0);
}

}  // namespace
}  // namespace sktest
