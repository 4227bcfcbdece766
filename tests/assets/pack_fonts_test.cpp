// SPDX-License-Identifier: MIT
// The compiled data files meet what each demo needs of them: glyph heights
// that fit its strip, FONT010's cell width and untouched bar colours,
// FONT018's first line within the screen, and a glyph for every code of
// every scroll text.
#include <gtest/gtest.h>

#include <string>

#include "tests/assets/capture.h"
#include "tests/support/run.h"
#include "tools/fontlib/font_file.h"
#include "tools/fontlib/font_source.h"
#include "tools/fontlib/palette_source.h"

namespace {

using sktest::BuildDir;
using sktest::ReadBytes;

struct FontLimits {
  const char* name;
  int max_height;
  int max_width;  // 255: no limit
  bool has_space;
};

// Heights: simple's strip is 40 rows; sinestrip's glyphs start on row 5 of 40
// and must leave row 39 blank; water's strip is 20 rows; flybar's bar spans
// 34 rows and bars' ramp 27 columns (26 glyph columns and the gap);
// showtext's lines are 30 rows apart; bouncer leaves 5 rows either side.
const FontLimits kLimits[] = {
    {"FONT000", 40, 255, true}, {"FONT003", 34, 255, true}, {"FONT005", 20, 255, true},
    {"FONT010", 34, 26, true},  {"FONT018", 30, 255, true}, {"FONT099", 50, 255, false},
};

fontlib::FontFile LoadWhole(const std::string& name) {
  const fontlib::FontReadResult read = fontlib::ReadFont(ReadBytes(BuildDir() / (name + ".GLY")));
  EXPECT_FALSE(read.damage) << name;
  return read.font;
}

class PackFont : public ::testing::TestWithParam<FontLimits> {};

TEST_P(PackFont, CoversEveryCodeWithinTheDemosLimits) {
  const FontLimits& limits = GetParam();
  const fontlib::FontFile font = LoadWhole(limits.name);
  const auto loaded = fontlib::LoadedGlyphs(font);
  int tallest = 0;
  for (int code = 32; code <= 93; ++code) {
    const fontlib::GlyphRecord* glyph = loaded[static_cast<std::size_t>(code - 32)];
    if (code == 32 && !limits.has_space) {
      EXPECT_EQ(glyph, nullptr) << "space is left to the demos on purpose";
      continue;
    }
    ASSERT_NE(glyph, nullptr) << limits.name << " lacks code " << code;
    EXPECT_LE(glyph->height, limits.max_height) << code;
    EXPECT_LE(glyph->width, limits.max_width) << code;
    EXPECT_GT(glyph->width, 0) << code;
    tallest = std::max(tallest, int{glyph->height});
    if (code == 32) {
      EXPECT_EQ(std::count(glyph->pixels.begin(), glyph->pixels.end(), 0),
                static_cast<long>(glyph->pixels.size()));
    } else {
      EXPECT_GT(std::count_if(glyph->pixels.begin(), glyph->pixels.end(),
                              [](std::uint8_t p) { return p != 0; }),
                0)
          << "code " << code << " draws nothing";
    }
  }
  EXPECT_EQ(font.records.size(), limits.has_space ? 62u : 61u) << "one record a code";
  EXPECT_GE(tallest, limits.max_height * 3 / 5) << "big enough to be seen";

  const std::vector<std::uint8_t> palette =
      ReadBytes(BuildDir() / (std::string(limits.name) + ".PAL"));
  ASSERT_EQ(palette.size(), 768u);
  for (std::uint8_t component : palette) EXPECT_LE(component, 63);
}

// The compiled files are the sources' bytes, whoever compiles them, as often.
TEST_P(PackFont, SourcesCompileToTheSameBytesAgain) {
  sktest::TempDir dir;
  const std::string name = GetParam().name;
  const std::string sources = std::string(SCROLLKIT_SOURCE_DIR) + "/assets/fonts/" + name;
  ASSERT_EQ(
      RunFontCommand({"compile", sources + ".gly.txt", "-o", (dir / "X.GLY").string()}).status, 0);
  ASSERT_EQ(
      RunFontCommand({"compile", sources + ".pal.txt", "-o", (dir / "X.PAL").string()}).status, 0);
  EXPECT_EQ(ReadBytes(dir / "X.GLY"), ReadBytes(BuildDir() / (name + ".GLY")));
  EXPECT_EQ(ReadBytes(dir / "X.PAL"), ReadBytes(BuildDir() / (name + ".PAL")));
}

INSTANTIATE_TEST_SUITE_P(Files, PackFont, ::testing::ValuesIn(kLimits),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// flybar and bars recolour entries 200..233 every frame; a glyph pixel there
// would flash with the bar instead of keeping its own colour.
TEST(Font010, GlyphPixelsKeepClearOfTheBarColours) {
  for (const fontlib::GlyphRecord& glyph : LoadWhole("FONT010").records) {
    for (std::uint8_t p : glyph.pixels) {
      ASSERT_FALSE(p >= 200 && p <= 233) << "code " << int{glyph.code} << " uses " << int{p};
    }
  }
}

// showtext's pen: a glyph moves it by width + 1, a space by the width of the
// next character + 1; a code without a glyph by 1.
int LineWidth(const fontlib::FontFile& font, const std::string& text) {
  const auto loaded = fontlib::LoadedGlyphs(font);
  const auto width = [&](char ch) {
    const fontlib::GlyphRecord* g = loaded[static_cast<std::size_t>(ch - 32)];
    return g ? int{g->width} : 0;
  };
  int pen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    pen += (text[i] == ' ' ? width(text[i + 1]) : width(text[i])) + 1;
  }
  return pen - 1;  // the last gap column is not drawn
}

TEST(Font018, EveryLineOfShowtextFitsTheScreen) {
  const fontlib::FontFile font = LoadWhole("FONT018");
  for (const char* line :
       {"WADDA FUQ IS THAT?", "ITS ONLY SMALL", "EXAMPLE HOW TO", "SHOW CHARS ON", "THE SCREEN"}) {
    EXPECT_LE(LineWidth(font, line), 320) << line;
  }
  EXPECT_GE(LineWidth(font, "WADDA FUQ IS THAT?"), 240) << "uses the screen's width";
}

// Each demo's scroll text (the fixed parts) and the font it is drawn with.
struct ScrollText {
  const char* font;
  const char* text;
};

const ScrollText kScrollTexts[] = {
    {"FONT000", "HMM... THAT IS SIMPLE SCROLLING. AS U SEE....  IT USE FONT000.GLY TO PLAY"},
    {"FONT003",
     "WTF IS THAAAT??? ITS ANOTHER SHITTY SCROLLING ....    HM.. YEAH.. BUT THAT IS "
     "SINUS SCROLLING..."},
    {"FONT099", "NEXT SCROLL...   ABCDEFGHIJKLMNOPQRSTUVWXYZ .!:-"},
    {"FONT010",
     "NOW MAYBE SOME REALLY SINUS SCROLLING!!!!  DO EYE LIKE IT?   &&& FONT IS COOL "
     "TOO... ###  :-]           THATS ALL DUDE!"},
    {"FONT010",
     "  OK.. NOW TIME TO SOME BACKGROUND EFFECT...  ONE SINUS FLYING BAR...  @@ HMMM.. "
     "NOTHING TO SAY .. :-]"},
    {"FONT010",
     "  OK.. NOW TIME TO SOME BACKGROUND EFFECT...  BACKGROUND BARS...  ## OFCOZ "
     "PALETTE ROTATION! .. :-]"},
    {"FONT005",
     "SHIITT... WATTER EFFECT??? EHH..  IF U WANT MAIL ME TO:  ,OR CATCH ME ON IRC..    "
     "THIS SCROLLY IS FAST ON AT 16MHZ!!"},
    {"FONT018", "WADDA FUQ IS THAT?ITS ONLY SMALLEXAMPLE HOW TOSHOW CHARS ONTHE SCREEN"},
};

TEST(ScrollTexts, EveryCodeHasAGlyph) {
  for (const ScrollText& scroll : kScrollTexts) {
    const fontlib::FontFile font = LoadWhole(scroll.font);
    const auto loaded = fontlib::LoadedGlyphs(font);
    for (const char* c = scroll.text; *c; ++c) {
      ASSERT_TRUE(*c >= 32 && *c <= 93) << scroll.text;
      // A space without a glyph is fine: the scrolling demos make a blank one.
      if (*c == ' ') continue;
      EXPECT_NE(loaded[static_cast<std::size_t>(*c - 32)], nullptr)
          << scroll.font << " has no glyph for '" << *c << "'";
    }
  }
}

}  // namespace
