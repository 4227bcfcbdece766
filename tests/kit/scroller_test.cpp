// SPDX-License-Identifier: MIT
// The text cursor, the column feeder and the strip shift, on glyphs that the
// tests put into the FontTable themselves (no font file, no screen).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kit/font.h"
#include "kit/scroller.h"

namespace {

class ScrollerTest : public testing::Test {
 protected:
  void SetUp() override { std::fill(std::begin(FontTable), std::end(FontTable), GlyphEntry{}); }
  void TearDown() override { SetUp(); }

  // A glyph whose pixel (r, c) is 1 + (r * width + c) % 250: never 0.
  void PutGlyph(char code, int width, int height) {
    auto& pixels = glyphs_.emplace_back(static_cast<std::size_t>(width * height));
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      pixels[i] = static_cast<std::uint8_t>(1 + i % 250);
    }
    *FontEntry(code) = {pixels.data(), static_cast<std::uint8_t>(width),
                        static_cast<std::uint8_t>(height), 1};
  }

  std::vector<std::vector<std::uint8_t>> glyphs_;
};

struct Step {
  int position;
  int column;
  friend bool operator==(const Step&, const Step&) = default;
};

std::vector<Step> Walk(int steps) {
  std::vector<Step> walk;
  for (int i = 0; i < steps; ++i) {
    AdvanceCursor();
    walk.push_back({TextCursor.position, TextCursor.column});
  }
  return walk;
}

TEST_F(ScrollerTest, TheFirstColumnFedIsColumn2OfTheFirstCharacter) {
  PutGlyph('H', 3, 4);
  PutGlyph('I', 1, 4);
  StartScrollText("HI");
  // H: columns 2, 3, gap 4; I: 1, gap 2; then H again from column 1.
  EXPECT_EQ(Walk(7), (std::vector<Step>{{1, 2}, {1, 3}, {1, 4}, {2, 1}, {2, 2}, {1, 1}, {1, 2}}));
}

TEST_F(ScrollerTest, A255CharacterTextReturnsFromPosition255To1) {
  PutGlyph('A', 1, 2);
  const std::string text(255, 'A');
  StartScrollText(text);
  const std::vector<Step> walk = Walk(2 * 255 + 2);
  // Each character takes two columns, its pixel column and the gap; the
  // first call already stands on the first character's gap.
  EXPECT_EQ(walk[0], (Step{1, 2}));
  EXPECT_EQ(walk[2 * 255 - 3], (Step{255, 1}));
  EXPECT_EQ(walk[2 * 255 - 2], (Step{255, 2}));
  EXPECT_EQ(walk[2 * 255 - 1], (Step{1, 1}));
  EXPECT_TRUE(std::all_of(walk.begin(), walk.end(), [](const Step& step) {
    return step.position >= 1 && step.position <= 255;
  }));
}

TEST_F(ScrollerTest, A255PixelGlyphGetsItsGapColumn256) {
  PutGlyph('W', 255, 3);
  PutGlyph('I', 1, 3);
  StartScrollText("WI");
  const std::vector<Step> walk = Walk(256);
  EXPECT_EQ(walk[253], (Step{1, 255}));
  EXPECT_EQ(walk[254], (Step{1, 256}));
  EXPECT_EQ(walk[255], (Step{2, 1}));
  // The gap column is written as 0, not read from past the glyph.
  std::vector<std::uint8_t> strip(3 * kStripColumns, 0xEE);
  EmitColumn(strip, 'W', 256, 10);
  for (int row = 0; row < 3; ++row) EXPECT_EQ(strip[static_cast<std::size_t>(row * 320 + 10)], 0);
  EmitColumn(strip, 'W', 255, 11);
  EXPECT_EQ(strip[11], FontEntry('W')->pixels[254]);
}

TEST_F(ScrollerTest, ACharacterWithoutGlyphTakesOneColumnAndWritesNothing) {
  PutGlyph('H', 2, 2);
  // "Q" has no glyph; "a" and 200 have no FontTable entry at all.
  const std::string text = std::string("HQa") + static_cast<char>(200) + "H";
  StartScrollText(text);
  EXPECT_EQ(Walk(6), (std::vector<Step>{{1, 2}, {1, 3}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}));
  std::vector<std::uint8_t> strip(2 * kStripColumns, 0x55);
  for (std::uint8_t code : {std::uint8_t{'Q'}, std::uint8_t{'a'}, std::uint8_t{200}}) {
    EmitColumn(strip, code, 1, 5);
  }
  EXPECT_TRUE(std::all_of(strip.begin(), strip.end(), [](std::uint8_t b) { return b == 0x55; }));
}

TEST_F(ScrollerTest, EmitColumnWritesTheGlyphsRowsOnly) {
  PutGlyph('T', 3, 5);
  std::vector<std::uint8_t> strip(40 * kStripColumns, 0x77);
  EmitColumn(strip, 'T', 2, 100);
  for (int row = 0; row < 40; ++row) {
    const std::uint8_t expected = row < 5 ? FontEntry('T')->pixels[row * 3 + 1] : 0x77;
    EXPECT_EQ(strip[static_cast<std::size_t>(row * 320 + 100)], expected) << row;
  }
  EmitColumn(strip, 'T', 4, 101);  // the gap
  for (int row = 0; row < 40; ++row) {
    EXPECT_EQ(strip[static_cast<std::size_t>(row * 320 + 101)], row < 5 ? 0 : 0x77) << row;
  }
  EXPECT_EQ(std::count(strip.begin(), strip.end(), 0x77), 40 * 320 - 10);
}

TEST_F(ScrollerTest, EmitColumnClipsAGlyphTallerThanTheStrip) {
  PutGlyph('I', 1, 50);
  // The strip is the first 40 rows of a bigger buffer: the rest must stay.
  std::vector<std::uint8_t> buffer(50 * kStripColumns, 0x33);
  const std::span<std::uint8_t> strip(buffer.data(), 40 * kStripColumns);
  EmitColumn(strip, 'I', 1, 319);
  EXPECT_EQ(buffer[39 * 320 + 319], FontEntry('I')->pixels[39]);
  EXPECT_TRUE(std::all_of(buffer.begin() + 40 * 320, buffer.end(),
                          [](std::uint8_t b) { return b == 0x33; }));
}

TEST_F(ScrollerTest, ShiftStripMovesOneRunAndZeroesTheLastBytes) {
  for (int n : {2, 3}) {
    std::vector<std::uint8_t> strip(4 * kStripColumns);
    for (std::size_t i = 0; i < strip.size(); ++i)
      strip[i] = static_cast<std::uint8_t>(1 + i % 251);
    const std::vector<std::uint8_t> before = strip;
    ShiftStrip(strip, n);
    const auto shift = static_cast<std::size_t>(n);
    for (std::size_t i = 0; i + shift < strip.size(); ++i) ASSERT_EQ(strip[i], before[i + shift]);
    for (std::size_t i = strip.size() - shift; i < strip.size(); ++i) EXPECT_EQ(strip[i], 0);
    // A row's last columns now hold the next row's first ones.
    EXPECT_EQ(strip[319], before[319 + shift]);
  }
}

}  // namespace
