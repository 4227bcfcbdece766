// SPDX-License-Identifier: MIT
// The contact sheet written a band of rows at a time is byte for byte the
// PNG of the whole sheet drawn at once and written by vpc::WritePng: for a
// font of a few glyphs, one of thousands, glyphs taller than a band, an
// empty font; and `scrollkit font sheet` writes that same file.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/font_commands/tool_run.h"
#include "tests/support/run.h"
#include "tools/fontlib/contact_sheet.h"
#include "tools/fontlib/sheet_png.h"
#include "vpc/capture/picture.h"

namespace {

struct SheetCase {
  const char* name;
  int glyphs;
  int tallest;  // rows of the tallest glyph
  int scale;
  int columns;
};

const SheetCase kSheetCases[] = {
    {"AFewGlyphs", 3, 16, 3, 8},
    {"ThousandsOfGlyphs", 3000, 24, 2, 8},
    {"GlyphsTallerThanABand", 40, 200, 1, 5},
    {"OneColumn", 30, 20, 3, 1},
    {"NoGlyphs", 0, 0, 2, 8},
};

// Glyphs of varied sizes and colours, the same every run.
fontlib::FontFile MakeFont(const SheetCase& c) {
  fontlib::FontFile font;
  unsigned seed = 12345;
  const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
  for (int i = 0; i < c.glyphs; ++i) {
    fontlib::GlyphRecord record;
    record.code = static_cast<std::uint8_t>(32 + i % 62);
    record.width = static_cast<std::uint8_t>(1 + next() % 24);
    record.height = static_cast<std::uint8_t>(
        i == 0 ? static_cast<unsigned>(c.tallest) : 1 + next() % static_cast<unsigned>(c.tallest));
    record.pixels.resize(std::size_t{record.width} * record.height);
    for (std::uint8_t& p : record.pixels)
      p = static_cast<std::uint8_t>(next() % 4 == 0 ? 0 : next());
    font.records.push_back(std::move(record));
  }
  return font;
}

fontlib::Palette MakePalette() {
  fontlib::Palette palette{};
  for (std::size_t i = 0; i < palette.size(); ++i)
    palette[i] = static_cast<std::uint8_t>(i * 7 % 64);
  return palette;
}

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SheetBands : public testing::TestWithParam<SheetCase> {};

TEST_P(SheetBands, WritesTheBytesOfTheWholeSheet) {
  const SheetCase& c = GetParam();
  const sktest::TempDir dir;
  const fontlib::FontFile font = MakeFont(c);
  const fontlib::Palette palette = MakePalette();
  fontlib::SheetOptions options;
  options.scale = c.scale;
  options.columns = c.columns;
  options.title = std::string(c.name) + ": a sheet";
  std::string error;
  ASSERT_TRUE(vpc::WritePng((dir / "whole.png").string(),
                            fontlib::DrawContactSheet(font, palette, options), error))
      << error;
  ASSERT_TRUE(fontlib::WriteSheetPng((dir / "bands.png").string(),
                                     fontlib::ContactSheet(font, palette, options), error))
      << error;
  const std::vector<std::uint8_t> whole = ReadAll(dir / "whole.png");
  ASSERT_GT(whole.size(), 8u);
  EXPECT_TRUE(ReadAll(dir / "bands.png") == whole);
}

INSTANTIATE_TEST_SUITE_P(Fonts, SheetBands, testing::ValuesIn(kSheetCases),
                         [](const testing::TestParamInfo<SheetCase>& row) {
                           return std::string(row.param.name);
                         });

TEST(SheetCommand, WritesTheSheetThatTheWholePictureMakes) {
  const sktest::TempDir dir;
  const SheetCase c{"Command", 500, 18, 3, 8};
  const fontlib::FontFile font = MakeFont(c);
  const fontlib::Palette palette = MakePalette();
  {
    std::ofstream out(dir / "BIG.GLY", std::ios::binary);
    const std::vector<std::uint8_t> bytes = fontlib::FontBytes(font);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    std::ofstream pal(dir / "BIG.PAL", std::ios::binary);
    pal.write(reinterpret_cast<const char*>(palette.data()),
              static_cast<std::streamsize>(palette.size()));
  }
  const fonttest::ToolRun run = fonttest::RunTool(
      {"font", "sheet", (dir / "BIG.GLY").string(), "-o", (dir / "sheet.png").string()},
      dir.path());
  ASSERT_TRUE(run.finished);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // What the command chooses for a font whose glyphs are at most 20 rows.
  fontlib::SheetOptions options;
  options.scale = 3;
  options.title = "BIG.GLY: 500 glyphs, up to 18 rows, shown 3x";
  std::string error;
  ASSERT_TRUE(vpc::WritePng((dir / "whole.png").string(),
                            fontlib::DrawContactSheet(font, palette, options), error))
      << error;
  EXPECT_TRUE(ReadAll(dir / "sheet.png") == ReadAll(dir / "whole.png"));
}

}  // namespace
