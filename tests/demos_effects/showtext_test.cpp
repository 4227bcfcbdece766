// SPDX-License-Identifier: MIT
// showtext through `scrollkit run`: the five lines, the space rule, missing
// glyphs, transparent background bytes and the key that ends it.
#include <gtest/gtest.h>

#include <map>

#include "tests/demos_effects/effects_support.h"
#include "vpc/base/exit_status.h"

namespace sktest {
namespace {

struct Line {
  int y;
  std::string text;
};
const Line kLines[] = {{0, "WADDA FUQ IS THAT?"},
                       {30, "ITS ONLY SMALL"},
                       {60, "EXAMPLE HOW TO"},
                       {90, "SHOW CHARS ON"},
                       {120, "THE SCREEN"}};

// Glyph of code ch: 3 + ch mod 5 wide, 10 rows, every pixel ch.
std::uint8_t WidthOf(char ch) {
  return static_cast<std::uint8_t>(3 + ch % 5);
}

// A font for the letters of the five lines and "?" less the codes in
// `missing`, and a space glyph of colour 99 that is never to be drawn.
std::vector<GlyphRecord> LineFont(const std::string& missing) {
  std::vector<GlyphRecord> records = {MakeGlyph(' ', 9, 10, [](int, int) { return 99; })};
  for (const char ch : std::string("ABCDEFHILMNOPQRSTUWXY?")) {
    if (missing.find(ch) != std::string::npos) continue;
    records.push_back(MakeGlyph(static_cast<std::uint8_t>(ch), WidthOf(ch), 10,
                                [ch](int, int) { return static_cast<std::uint8_t>(ch); }));
  }
  return records;
}

// The picture the lines should make: a space as wide as the next character
// plus one; a character without a glyph draws nothing and moves the pen by 1.
std::vector<std::uint8_t> ExpectedScreen(const std::string& missing) {
  auto width = [&](char ch) { return missing.find(ch) != std::string::npos ? 0 : WidthOf(ch); };
  std::vector<std::uint8_t> video(65536, 0);
  for (const Line& line : kLines) {
    int pen = 0;
    for (std::size_t i = 0; i < line.text.size(); ++i) {
      const char ch = line.text[i];
      if (ch == ' ') {
        pen += (i + 1 < line.text.size() ? width(line.text[i + 1]) : 0) + 1;
        continue;
      }
      for (int r = 0; r < 10; ++r) {
        for (int c = 0; c < width(ch); ++c) {
          video[static_cast<std::size_t>((line.y + r) * 320 + pen + c)] =
              static_cast<std::uint8_t>(ch);
        }
      }
      pen += width(ch) + 1;
    }
  }
  return video;
}

struct FontCase {
  const char* name;
  std::string missing;
};

class ShowtextFonts : public ::testing::TestWithParam<FontCase> {};

TEST_P(ShowtextFonts, LinesAreLaidOutByTheSpaceRule) {
  TempDir dir;
  WriteFontFiles(dir.path(), "FONT018", LineFont(GetParam().missing));
  const RunResult run = RunHeadless(dir.path(), "showtext", 0, "a");
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  const Snapshot shot = ReadSnapshot(ReadFile(dir.path() / "dump", 1));
  ASSERT_EQ(shot.mode, 0x13);
  ASSERT_EQ(shot.dac, TestPalette());
  const std::vector<std::uint8_t> expected = ExpectedScreen(GetParam().missing);
  for (std::size_t offset = 0; offset < expected.size(); ++offset) {
    ASSERT_EQ(shot.video[offset], expected[offset])
        << "pixel " << offset % 320 << "," << offset / 320;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, ShowtextFonts,
    ::testing::Values(FontCase{"Full", ""},
                      // Line 1 loses its last character.
                      FontCase{"NoQuestionMark", "?"},
                      // The space before "F" then moves the pen by 1, as does "F".
                      FontCase{"NoF", "F"}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(Showtext, SpacesAreAsWideAsTheNextGlyphPlusOne) {
  TempDir dir;
  WriteFontFiles(dir.path(), "FONT018", LineFont(""));
  ASSERT_EQ(RunHeadless(dir.path(), "showtext", 0, "a").exit_code, 0);
  const Snapshot shot = ReadSnapshot(ReadFile(dir.path() / "dump", 1));
  // "WADDA": W 5, A 3, D 6, D 6, A 3 columns, each with its separator: 28.
  // The space is as wide as "F" (3 + 70 mod 5 = 3) plus one: "F" starts at 32.
  EXPECT_EQ(shot.Pixel(26, 0), 'A');
  for (int x = 27; x < 32; ++x) EXPECT_EQ(shot.Pixel(x, 0), 0) << x;
  EXPECT_EQ(shot.Pixel(32, 0), 'F');
}

// "W" is 40 rows tall and reaches into line 2; "I" of line 2 has background
// bytes in its even columns, and they leave the "W" standing there.
TEST(Showtext, BackgroundBytesAreTransparent) {
  TempDir dir;
  std::vector<GlyphRecord> records = LineFont("WI");
  records.push_back(MakeGlyph('W', WidthOf('W'), 40, [](int, int) { return 'W'; }));
  records.push_back(MakeGlyph('I', WidthOf('I'), 10, [](int, int c) {
    return static_cast<std::uint8_t>(c % 2 == 0 ? 0 : 'I');
  }));
  WriteFontFiles(dir.path(), "FONT018", records);
  ASSERT_EQ(RunHeadless(dir.path(), "showtext", 0, "a").exit_code, 0);
  const Snapshot shot = ReadSnapshot(ReadFile(dir.path() / "dump", 1));
  for (int r = 0; r < 10; ++r) {
    for (int c = 0; c < WidthOf('I'); ++c) {
      ASSERT_EQ(shot.Pixel(c, 30 + r), c % 2 == 0 ? 'W' : 'I') << c << "," << r;
    }
  }
  // Within line 1, "I" of "IS" on a blank screen: its background stays 0.
  const std::vector<std::uint8_t> full = ExpectedScreen("");
  int is_pen = 0;
  while (full[static_cast<std::size_t>(is_pen)] != 'I') ++is_pen;
  for (int c = 0; c < WidthOf('I'); ++c) {
    EXPECT_EQ(shot.Pixel(is_pen + c, 0), c % 2 == 0 ? 0 : 'I') << c;
  }
}

struct KeyCase {
  const char* name;
  const char* keys;
};

class ShowtextKeys : public ::testing::TestWithParam<KeyCase> {};

// Any key ends it after one read, an extended key too (its scan code is left
// unread); the font is released and text mode is back.
TEST_P(ShowtextKeys, OneKeyEndsIt) {
  TempDir dir;
  WriteFontFiles(dir.path(), "FONT018", LineFont(""));
  const RunResult run = RunHeadless(dir.path(), "showtext", 0, GetParam().keys);
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  const std::vector<std::string> events = ReadEvents(dir.path() / "dump");
  EXPECT_EQ(std::count(events.begin(), events.end(), "read 1"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "read 2"), 0);
  EXPECT_EQ(events.back(), "exit 0");
  EXPECT_EQ(Final(dir.path()).mode, 0x03);
}

INSTANTIATE_TEST_SUITE_P(Keys, ShowtextKeys,
                         ::testing::Values(KeyCase{"Letter", "a"}, KeyCase{"Space", "Space"},
                                           KeyCase{"Escape", "Esc"}, KeyCase{"F1", "F1"},
                                           KeyCase{"Down", "Down"}),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(Showtext, WithoutAKeyTheHeadlessRunStopsAtTheRead) {
  TempDir dir;
  WriteFontFiles(dir.path(), "FONT018", LineFont(""));
  const RunResult run = RunHeadless(dir.path(), "showtext", 0);
  EXPECT_EQ(run.exit_code, vpc::exit_status::kKeysRanOut);
  EXPECT_EQ(Final(dir.path()).mode, 0x13);
}

TEST(Showtext, MissingFontStopsWithRuntimeError2) {
  TempDir dir;
  WriteBytes(dir / "FONT018.PAL", TestPalette());
  const RunResult run = RunHeadless(dir.path(), "showtext", 0, "a");
  EXPECT_EQ(run.exit_code, vpc::exit_status::kFileNotFound);
  EXPECT_NE(run.out.find("Runtime error 002 at "), std::string::npos) << run.out;
  EXPECT_EQ(Final(dir.path()).mode, 0x13);
}

}  // namespace
}  // namespace sktest
