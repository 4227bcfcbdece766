// SPDX-License-Identifier: MIT
// A BMFont from another tool imports with its letters as far apart as other
// readers set them: text is as wide as the sum of its characters' xadvance,
// read here from the descriptor's text on its own, whatever the offsets.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/interchange/command.h"
#include "tests/support/run.h"
#include "tools/fontlib/font_file.h"
#include "tools/interchange/png_image.h"

namespace {

using sktest::ReadBytes;
using sktest::TempDir;
using sktest::WriteBytes;

struct Char {
  int id;
  int width;  // 0: no picture
  int xoffset;
  int xadvance;
};

struct AdvanceCase {
  const char* name;
  std::vector<Char> chars;
  std::string text;
  bool cut;  // a picture reaches left of the pen or past its advance
};

constexpr int kPageSide = 128;
constexpr int kCellHeight = 10;

// The descriptor as another tool writes it: each picture in a row of its own.
std::string Descriptor(const std::vector<Char>& chars) {
  std::ostringstream out;
  out << "info face=\"x\" size=10\ncommon lineHeight=" << kCellHeight << " base=" << kCellHeight
      << " scaleW=" << kPageSide << " scaleH=" << kPageSide << " pages=1\n"
      << "page id=0 file=\"x_0.png\"\nchars count=" << chars.size() << "\n";
  int row = 0;
  for (const Char& c : chars) {
    const int height = c.width > 0 ? kCellHeight : 0;
    out << "char id=" << c.id << " x=0 y=" << row * kCellHeight << " width=" << c.width
        << " height=" << height << " xoffset=" << c.xoffset << " yoffset=0 xadvance=" << c.xadvance
        << " page=0 chnl=15\n";
    ++row;
  }
  return out.str();
}

// The page: each picture solid red, its first column green (so green is the first colour
// met and becomes entry 1, red entry 2), in its row.
std::vector<std::uint8_t> Page(const std::vector<Char>& chars) {
  std::vector<std::uint8_t> rgba(kPageSide * kPageSide * 4, 0);
  int row = 0;
  for (const Char& c : chars) {
    for (int y = row * kCellHeight; y < (row + 1) * kCellHeight; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const auto at = static_cast<std::size_t>((y * kPageSide + x) * 4);
        rgba[at] = x == 0 ? 0 : 255;
        rgba[at + 1] = x == 0 ? 255 : 0;
        rgba[at + 3] = 255;
      }
    }
    ++row;
  }
  return interchange::EncodeRgbaPng(kPageSide, kPageSide, rgba, {});
}

// The descriptor's advances, read from its text alone.
std::map<int, int> Advances(const std::string& descriptor) {
  std::map<int, int> advances;
  const std::regex line(R"(char id=(\d+)[^\n]*xadvance=(-?\d+))");
  for (auto it = std::sregex_iterator(descriptor.begin(), descriptor.end(), line);
       it != std::sregex_iterator(); ++it)
    advances[std::stoi((*it)[1])] = std::stoi((*it)[2]);
  return advances;
}

class BmFontAdvance : public testing::TestWithParam<AdvanceCase> {};

TEST_P(BmFontAdvance, TextIsAsWideAsTheSumOfItsAdvances) {
  const AdvanceCase& c = GetParam();
  TempDir dir;
  const std::string descriptor = Descriptor(c.chars);
  WriteBytes(dir / "x.fnt", Bytes(descriptor));
  WriteBytes(dir / "x_0.png", Page(c.chars));
  const CommandOutcome imported = RunScrollkitCommand(
      {"font", "import", (dir / "x.fnt").string(), "-o", (dir / "X.GLY").string()});
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.err.find("left of the pen or past their advance") != std::string::npos, c.cut)
      << imported.err;
  const fontlib::FontFile font = fontlib::ReadFont(ReadBytes(dir / "X.GLY")).font;
  std::map<int, const fontlib::GlyphRecord*> glyphs;
  for (const fontlib::GlyphRecord& record : font.records) glyphs[record.code] = &record;

  const std::map<int, int> advances = Advances(descriptor);
  int expected = 0;
  int drawn = 0;
  for (const char letter : c.text) {
    const int code = static_cast<unsigned char>(letter);
    ASSERT_TRUE(advances.contains(code)) << letter;
    ASSERT_TRUE(glyphs.contains(code)) << letter;
    expected += advances.at(code);
    drawn += glyphs.at(code)->width + 1;  // the demos leave one gap column after a glyph
  }
  EXPECT_EQ(drawn, expected) << c.text;

  // Each picture sits at its xoffset: its green first column where the pen plus xoffset
  // is, or cut when that lies left of the pen.
  for (const Char& ch : c.chars) {
    const fontlib::GlyphRecord& glyph = *glyphs.at(ch.id);
    if (ch.width == 0 || glyph.width == 0) continue;
    for (int x = 0; x < glyph.width; ++x) {
      const int column = x - ch.xoffset;  // the picture's column drawn at glyph column x
      const std::uint8_t pixel = glyph.pixels[static_cast<std::size_t>(x)];
      const std::uint8_t wanted = column < 0 || column >= ch.width ? 0 : column == 0 ? 1 : 2;
      EXPECT_EQ(pixel, wanted) << "code " << ch.id << " column " << x;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    OtherToolsOffsets, BmFontAdvance,
    testing::Values(
        AdvanceCase{"NegativeOffsetsOfAvatar",
                    {{'A', 14, -1, 12}, {'V', 14, -1, 12}, {'T', 12, 0, 11}, {'R', 11, 1, 13}},
                    "AVATAR",
                    true},
        AdvanceCase{"PositiveOffsetPastTheAdvance", {{'I', 4, 3, 5}}, "III", true},
        AdvanceCase{"AsThisPackExports", {{'H', 7, 0, 8}, {'i', 2, 0, 3}}, "Hii", false},
        AdvanceCase{"PictureInsideItsAdvance", {{'o', 5, 1, 8}}, "ooo", false},
        AdvanceCase{
            "SpaceWithoutPictureBetweenLetters", {{' ', 0, 0, 6}, {'A', 9, -2, 8}}, "A A A", true},
        AdvanceCase{"AdvanceOfOneIsTheGapAlone", {{'.', 2, 0, 1}, {'W', 12, 0, 13}}, "W.W", true}),
    CaseName<AdvanceCase>);

// The README describes the import; it must say what the import does.
TEST(BmFontAdvance, TheReadmeSaysHowAPictureIsPlacedAndCut) {
  std::ifstream file(std::string(SCROLLKIT_SOURCE_DIR) + "/README.md");
  ASSERT_TRUE(file) << "README.md";
  std::stringstream text;
  text << file.rdbuf();
  const std::string readme = std::regex_replace(text.str(), std::regex(R"(\s+)"), " ");
  for (const char* words :
       {"a character's picture lands at its `xoffset`/`yoffset` inside a glyph `xadvance - 1` "
        "wide",
        "what lies left of the pen or past the advance is cut"})
    EXPECT_NE(readme.find(words), std::string::npos) << words;
}

}  // namespace
