// SPDX-License-Identifier: MIT
// `scrollkit font import SHEET.png --grid WxH`: cells in code order from
// palette and RGBA sheets, cell or automatic widths, and each mistake.
#include <gtest/gtest.h>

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

// A sheet of 3 x 2 cells of 6 x 4: cell 0 blank, cell 1 drawn up to column 2,
// cell 2 up to column 5, cell 3 blank, cell 4 a single pixel at column 0,
// cell 5 blank. Colours 7 and 9.
std::vector<std::uint8_t> SheetIndices() {
  // Three cells of 6 across and two of 4 down give 18 x 8 pixels; index 0 is the background.
  std::vector<std::uint8_t> indices(18 * 8, 0);
  const auto set = [&](int cell, int x, int y, std::uint8_t colour) {
    // Cells are numbered row by row. For cell 4, x 0, y 2 the row is 4/3*4 + 2 = 6 and the column
    // 4%3*6 + 0 = 6, so the index is 6*18 + 6 = 114.
    indices[static_cast<std::size_t>((cell / 3 * 4 + y) * 18 + cell % 3 * 6 + x)] = colour;
  };
  set(1, 0, 0, 7);
  set(1, 2, 3, 9);
  set(2, 5, 1, 7);
  set(4, 0, 2, 9);
  return indices;
}

std::vector<interchange::Rgb> SheetColours() {
  // A full table, so that each possible index has a colour; only the two drawn ones matter.
  std::vector<interchange::Rgb> colours(256);
  colours[7] = {255, 255, 0};
  colours[9] = {0, 0, 255};
  return colours;
}

std::vector<std::uint8_t> RgbaSheet(bool transparent_background) {
  std::vector<std::uint8_t> rgba;
  for (const std::uint8_t index : SheetIndices()) {
    // The background becomes magenta, not black, so the importer must recognise it by its alpha or
    // as the top-left pixel's colour. Cell 0 is blank, which makes that pixel background.
    const interchange::Rgb c = index == 0 ? interchange::Rgb{255, 0, 255} : SheetColours()[index];
    rgba.insert(
        rgba.end(),
        {c.r, c.g, c.b, static_cast<std::uint8_t>(index == 0 && transparent_background ? 0 : 255)});
  }
  return interchange::EncodeRgbaPng(18, 8, rgba, {});
}

struct SheetCase {
  const char* name;
  std::vector<std::uint8_t> png;
  std::vector<std::string> flags;
  // Runs parallel to widths: entry i of both describes record i of the written font.
  std::vector<std::uint8_t> codes;
  std::vector<std::uint8_t> widths;
  std::uint8_t yellow;  // the entry yellow pixels get
};

class SheetImport : public testing::TestWithParam<SheetCase> {};

TEST_P(SheetImport, CellsBecomeGlyphsInCodeOrder) {
  const SheetCase& c = GetParam();
  TempDir dir;
  WriteBytes(dir / "sheet.png", c.png);
  std::vector<std::string> args = {
      "font",   "import", (dir / "sheet.png").string(), "-o", (dir / "S.GLY").string(),
      "--grid", "6x4"};
  args.insert(args.end(), c.flags.begin(), c.flags.end());
  const CommandOutcome result = RunScrollkitCommand(args);
  ASSERT_EQ(result.status, 0) << result.err;
  const fontlib::FontReadResult read = fontlib::ReadFont(ReadBytes(dir / "S.GLY"));
  // The file is read back with the font library, so an importer that writes a malformed font fails
  // here before any glyph is compared.
  ASSERT_FALSE(read.damage);
  ASSERT_EQ(read.font.records.size(), c.codes.size());
  for (std::size_t i = 0; i < c.codes.size(); ++i) {
    EXPECT_EQ(read.font.records[i].code, c.codes[i]) << i;
    EXPECT_EQ(read.font.records[i].width, c.widths[i]) << i;
    // Automatic widths trim columns only; the height stays that of the cell.
    EXPECT_EQ(read.font.records[i].height, 4) << i;
  }
  // The first drawn cell's top-left pixel is yellow.
  const fontlib::GlyphRecord& first = read.font.records[c.codes[0] == ' ' ? 1 : 0];
  // Palette sheets keep their own index, 7. In RGBA sheets the background takes 0 and yellow, the
  // first other colour met from the top left, becomes 1.
  EXPECT_EQ(first.pixels[0], c.yellow);
}

// A cell's code is the first code plus its cell number, and skipped blanks leave gaps: from 65,
// cells 1, 2 and 4 give 66, 67 and 69. Automatic width is the last drawn column plus one, so
// columns 2, 5 and 0 give 3, 6 and 1, while the blank space glyph gets 3.
INSTANTIATE_TEST_SUITE_P(
    PaletteAndRgba, SheetImport,
    testing::Values(
        // From code 32: the blank first cell is the space, the other blank cells give nothing.
        SheetCase{"IndexedCellWidths",
                  interchange::EncodeIndexedPng(18, 8, SheetIndices(), SheetColours()),
                  {},
                  {32, 33, 34, 36},
                  {6, 6, 6, 6},
                  7},
        SheetCase{"IndexedAutoWidths",
                  interchange::EncodeIndexedPng(18, 8, SheetIndices(), SheetColours()),
                  {"--widths", "auto"},
                  {32, 33, 34, 36},
                  {3, 3, 6, 1},
                  7},
        SheetCase{"IndexedFromCodeA",
                  interchange::EncodeIndexedPng(18, 8, SheetIndices(), SheetColours()),
                  {"--first", "65", "--widths", "auto"},
                  {66, 67, 69},
                  {3, 6, 1},
                  7},
        // RGBA: colours numbered by first appearance, transparent or top-left colour as 0.
        SheetCase{
            "RgbaTransparent", RgbaSheet(true), {"--first", "65"}, {66, 67, 69}, {6, 6, 6}, 1},
        SheetCase{"RgbOpaqueBackground",
                  RgbaSheet(false),
                  {"--first", "65"},
                  {66, 67, 69},
                  {6, 6, 6},
                  1}),
    CaseName<SheetCase>);

// Status 64 marks mistakes in the flags, and 1 marks a picture that cannot be used with them.
struct SheetFailure {
  const char* name;
  std::vector<std::string> flags;
  std::vector<std::uint8_t> file;
  int status;
  const char* message;
};

class SheetImportFailure : public testing::TestWithParam<SheetFailure> {};

TEST_P(SheetImportFailure, NamesTheMistakeAndWritesNothing) {
  const SheetFailure& c = GetParam();
  TempDir dir;
  WriteBytes(dir / "in.png", c.file);
  // Listed before the command runs, so a partial font or a leftover temporary file would show as
  // an extra name.
  const std::vector<std::string> before = FolderNames(dir.path());
  std::vector<std::string> args = {"font", "import", (dir / "in.png").string(), "-o",
                                   (dir / "S.GLY").string()};
  // The grid comes from the row's flags, unlike in SheetImport, because a missing or malformed
  // grid is one of the mistakes tested.
  args.insert(args.end(), c.flags.begin(), c.flags.end());
  const CommandOutcome result = RunScrollkitCommand(args);
  EXPECT_EQ(result.status, c.status);
  EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  EXPECT_EQ(FolderNames(dir.path()), before);
}

std::vector<std::uint8_t> CutPng() {
  std::vector<std::uint8_t> png =
      interchange::EncodeIndexedPng(18, 8, SheetIndices(), SheetColours());
  // The closing IEND chunk takes 12 bytes, so cutting 30 also removes the end of the data before
  // it. The signature stays intact, and the file is still taken for a PNG.
  png.resize(png.size() - 30);
  return png;
}

// 18 is not a multiple of 5, hence the 5x4 failure. The blank sheet starts at code 65 so that its
// first cell is not taken as the space, which would count as a glyph even when blank.
INSTANTIATE_TEST_SUITE_P(
    Each, SheetImportFailure,
    testing::Values(
        SheetFailure{"CellsDoNotDivideTheSheet",
                     {"--grid", "5x4"},
                     interchange::EncodeIndexedPng(18, 8, SheetIndices(), SheetColours()),
                     1,
                     "in.png: the sheet is 18x8, not a whole number of 5x4 cells"},
        SheetFailure{"NoGrid",
                     {},
                     interchange::EncodeIndexedPng(18, 8, SheetIndices(), SheetColours()),
                     64,
                     "is a PNG picture: give --grid WxH"},
        SheetFailure{"BadGridText",
                     {"--grid", "6by4"},
                     interchange::EncodeIndexedPng(18, 8, SheetIndices(), SheetColours()),
                     64,
                     "--grid 6by4: use WIDTHxHEIGHT"},
        SheetFailure{
            "BlankSheet",
            {"--grid", "6x4", "--first", "65"},
            interchange::EncodeIndexedPng(18, 8, std::vector<std::uint8_t>(144, 0), SheetColours()),
            1,
            "the sheet has no drawn cell"},
        SheetFailure{"DamagedPng", {"--grid", "6x4"}, CutPng(), 1, "in.png: damaged PNG picture"}),
    CaseName<SheetFailure>);

}  // namespace
