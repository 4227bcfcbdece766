// SPDX-License-Identifier: MIT
// `scrollkit font export` and `import` with BMFont files: the pack's fonts
// and unusual ones come back byte for byte, the descriptor holds what strict
// readers need, fonts made by other tools are placed and coloured as the
// demos would draw them, and every damaged input is named and writes nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "tests/interchange/command.h"
#include "tests/support/run.h"
#include "tools/fontlib/font_file.h"
#include "tools/interchange/bmfont.h"
#include "tools/interchange/palette_formats.h"
#include "tools/interchange/png_image.h"
#include "vpc/capture/picture.h"

namespace {

using sktest::BuildDir;
using sktest::ReadBytes;
using sktest::TempDir;
using sktest::WriteBytes;

std::string Text(const std::vector<std::uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

// One run of the pack round trip. The two file names are relative to the build folder, the flags
// go unchanged to the end of the export command line, and the name becomes the test's suffix
// through CaseName, so it has to stay unique and made of letters and digits.
struct PackFontCase {
  const char* font;
  const char* palette;
  std::vector<std::string> flags;
  const char* name;
};

class PackFontBmFontRoundTrip : public testing::TestWithParam<PackFontCase> {};

// Exports a font of the build into a fresh folder, imports the descriptor from there and compares
// both results with the build's own files. The target name holds a space, so the descriptor has to
// carry a page name with a space in it and the import has to find that page again.
TEST_P(PackFontBmFontRoundTrip, ExportThenImportGivesTheSameBytes) {
  const PackFontCase& c = GetParam();
  TempDir dir;
  const std::string font = (BuildDir() / c.font).string();
  const std::string palette = (BuildDir() / c.palette).string();
  std::vector<std::string> args = {"font",  "export", font,
                                   palette, "-o",     (dir / "pack font.fnt").string()};
  args.insert(args.end(), c.flags.begin(), c.flags.end());
  const CommandOutcome exported = RunScrollkitCommand(args);
  ASSERT_EQ(exported.status, 0) << exported.err;
  // The exact list shows two things at once: the glyphs fit one page, and the export leaves no
  // other file behind. FolderNames sorts by byte value, which puts "." before "_".
  EXPECT_EQ(FolderNames(dir.path()),
            (std::vector<std::string>{"pack font.fnt", "pack font_0.png"}));
  const CommandOutcome imported = RunScrollkitCommand(
      {"font", "import", (dir / "pack font.fnt").string(), "-o", (dir / "BACK.GLY").string(),
       "--palette-out", (dir / "BACK.PAL").string()});
  ASSERT_EQ(imported.status, 0) << imported.err;
  // An import can succeed and still report what it changed or left out. For the pack's fonts there
  // must be nothing to report.
  EXPECT_EQ(imported.err, "");
  EXPECT_EQ(ReadBytes(dir / "BACK.GLY"), ReadBytes(font));
  EXPECT_EQ(ReadBytes(dir / "BACK.PAL"), ReadBytes(palette));
}

INSTANTIATE_TEST_SUITE_P(
    EveryPackFont, PackFontBmFontRoundTrip,
    testing::Values(PackFontCase{"FONT000.GLY", "FONT000.PAL", {}, "Font000Text"},
                    PackFontCase{"FONT003.GLY", "FONT003.PAL", {"--xml"}, "Font003Xml"},
                    PackFontCase{"FONT005.GLY", "FONT005.PAL", {}, "Font005Text"},
                    PackFontCase{"FONT010.GLY", "FONT010.PAL", {"--xml"}, "Font010Xml"},
                    PackFontCase{"FONT018.GLY", "FONT018.PAL", {"--rgba"}, "Font018Rgba"},
                    PackFontCase{
                        "FONT099.GLY", "FONT099.PAL", {"--rgba", "--xml"}, "Font099RgbaXml"}),
    CaseName<PackFontCase>);

// A palette whose 256 colours all differ, so RGBA pages keep every entry.
fontlib::Palette DistinctPalette() {
  fontlib::Palette palette{};
  for (std::size_t i = 0; i < 256; ++i) {
    // Red repeats after 64 entries and green then moves on a step of 16, so the pair names the
    // entry: entry 70 gets red 6, green 16 and blue 57. All three components stay within 0..63,
    // the range a palette file's components have here.
    palette[3 * i] = static_cast<std::uint8_t>(i % 64);
    palette[3 * i + 1] = static_cast<std::uint8_t>(i / 64 * 16);
    palette[3 * i + 2] = static_cast<std::uint8_t>(63 - i % 64);
  }
  return palette;
}

fontlib::GlyphRecord Glyph(std::uint8_t code, std::uint8_t width, std::uint8_t height,
                           std::uint8_t first_colour) {
  // Pixels count up from first_colour and wrap after 255, so a pixel that is moved or swapped
  // shows up in a comparison. Width times height is computed as int, so 255x255 gives 65025
  // without overflow. When either side is 0 the loop does not run and the record keeps no pixels.
  fontlib::GlyphRecord record{code, width, height, {}, 0};
  for (int i = 0; i < width * height; ++i)
    record.pixels.push_back(static_cast<std::uint8_t>((first_colour + i) % 256));
  return record;
}

// Everything the format allows once per code: codes outside 32..93, a 0-wide,
// a 0-high and a 0x0 glyph, any order, every colour.
fontlib::FontFile UnusualFont() {
  fontlib::FontFile font;
  // The first glyph, 16x16 from colour 0, uses each palette index 0..255 exactly once. The 255x3
  // glyph has the greatest width a byte can hold, and its 765 pixels run through the colours more
  // than twice.
  font.records = {Glyph(90, 16, 16, 0), Glyph(65, 3, 5, 7),    Glyph(200, 1, 1, 255),
                  Glyph(66, 0, 7, 0),   Glyph(67, 5, 0, 0),    Glyph(68, 0, 0, 0),
                  Glyph(0, 2, 2, 3),    Glyph(255, 255, 3, 9), Glyph(32, 9, 2, 0)};
  // Index 8 is the record of code 32, the last in the list above. Adding or moving records means
  // changing this index too, or another glyph is blanked.
  for (auto& pixel : font.records[8].pixels) pixel = 0;  // a blank space
  return font;
}

// Test names may not contain dashes, so the flags are turned into words. The first flag alone
// decides, and whatever is not --xml falls through to RgbaText; a further row needs its own branch
// here, as two tests of one suite may not share a name.
std::string FlagsName(const testing::TestParamInfo<std::vector<std::string>>& row) {
  if (row.param.empty()) return "IndexedText";
  return row.param[0] == "--xml" ? "IndexedXml" : "RgbaText";
}

class UnusualFontRoundTrip : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(UnusualFontRoundTrip, ComesBackByteForByte) {
  TempDir dir;
  // The expected bytes are kept in memory and compared at the end, so the check does not depend on
  // reading the input file again.
  const std::vector<std::uint8_t> font = fontlib::FontBytes(UnusualFont());
  const fontlib::Palette palette = DistinctPalette();
  WriteBytes(dir / "ODD.GLY", font);
  WriteBytes(dir / "ODD.PAL", {palette.begin(), palette.end()});
  std::vector<std::string> args = {"font",
                                   "export",
                                   (dir / "ODD.GLY").string(),
                                   (dir / "ODD.PAL").string(),
                                   "-o",
                                   (dir / "odd.fnt").string()};
  args.insert(args.end(), GetParam().begin(), GetParam().end());
  const CommandOutcome exported = RunScrollkitCommand(args);
  ASSERT_EQ(exported.status, 0) << exported.err;
  // No warning is due even for RGBA pages: each code occurs once and no two palette entries share
  // a colour, so nothing is lost on the way out.
  EXPECT_EQ(exported.err, "");
  const CommandOutcome imported = RunScrollkitCommand(
      {"font", "import", (dir / "odd.fnt").string(), "-o", (dir / "BACK.GLY").string(),
       "--palette-out", (dir / "BACK.PAL").string()});
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(ReadBytes(dir / "BACK.GLY"), font);
  EXPECT_EQ(ReadBytes(dir / "BACK.PAL"), std::vector<std::uint8_t>(palette.begin(), palette.end()));
}

INSTANTIATE_TEST_SUITE_P(EveryPageAndForm, UnusualFontRoundTrip,
                         testing::Values(std::vector<std::string>{},
                                         std::vector<std::string>{"--xml"},
                                         std::vector<std::string>{"--rgba"}),
                         FlagsName);

// A 12x10 letter whose drawn pixels end on row 8, above two blank rows.
fontlib::GlyphRecord Letter(std::uint8_t code) {
  // Counted from zero, the drawn rows are 1 to 7, each with one pixel in column 3 (indexes 15 to
  // 87). The first blank row below them is row 8, the number the export test expects as the
  // descriptor's base.
  fontlib::GlyphRecord record{code, 12, 10, std::vector<std::uint8_t>(120, 0), 0};
  for (int row = 1; row < 8; ++row) record.pixels[static_cast<std::size_t>(row * 12 + 3)] = 5;
  return record;
}

// Checks the export from two sides: first the literal text, since other readers may depend on the
// spelling and order of the fields, then the parsed descriptor together with the decoded page, to
// see that each rectangle really holds its glyph's pixels.
TEST(FontExport, WritesWhatStrictReadersNeed) {
  TempDir dir;
  fontlib::FontFile font;
  font.records = {Letter('A'), Letter('B'), Glyph('.', 3, 3, 1)};
  const fontlib::Palette palette = DistinctPalette();
  WriteBytes(dir / "F.GLY", fontlib::FontBytes(font));
  WriteBytes(dir / "F.PAL", {palette.begin(), palette.end()});
  ASSERT_EQ(RunScrollkitCommand({"font", "export", (dir / "F.GLY").string(),
                                 (dir / "F.PAL").string(), "-o", (dir / "my font.fnt").string()})
                .status,
            0);
  const std::string text = Text(ReadBytes(dir / "my font.fnt"));
  // The expected numbers follow from the font above: the tallest glyph is 10 rows high, which
  // gives size and lineHeight 10, and the letters' drawn part ends above row 8, which gives base
  // 8. The face is the output name without its extension.
  for (const char* needed : {"info face=\"my font\" size=10 ", " charset=\"\" unicode=1 ",
                             " padding=0,0,0,0 spacing=1,1 ", "common lineHeight=10 base=8 ",
                             " pages=1 packed=0 alphaChnl=0 redChnl=0 greenChnl=0 blueChnl=0\n",
                             "page id=0 file=\"my font_0.png\"\n", "chars count=3\n"}) {
    EXPECT_NE(text.find(needed), std::string::npos) << needed << "\n" << text;
  }
  // From here on the descriptor is read back with the importer's own parser, so a mistake shared
  // by writer and parser would show only in the text checks above.
  const interchange::BmFont descriptor = interchange::ReadBmFontText(text);
  const interchange::PngImage page = interchange::DecodePng(ReadBytes(dir / "my font_0.png"));
  ASSERT_TRUE(page.indexed);
  ASSERT_EQ(page.palette.size(), 256u);
  // A single alpha value makes entry 0 transparent; a PNG leaves palette entries without an alpha
  // value opaque.
  EXPECT_EQ(page.palette_alpha, std::vector<std::uint8_t>{0});
  for (std::size_t i = 0; i < 256; ++i)
    EXPECT_EQ(page.palette[i].g, vpc::ExpandComponent(palette[3 * i + 1]));
  for (std::size_t i = 0; i < 3; ++i) {
    // Index i is used for both lists, so the characters have to be written in the font's record
    // order. Here that is A, B and then the full stop, which is not the order of their codes.
    const interchange::BmChar& c = descriptor.chars[i];
    const fontlib::GlyphRecord& glyph = font.records[i];
    EXPECT_EQ(c.id, glyph.code);
    EXPECT_EQ(c.yoffset, 0);
    EXPECT_EQ(c.xoffset, 0);
    EXPECT_EQ(c.xadvance, glyph.width + 1);  // the demos' gap column
    // The four channel bits together, 1 + 2 + 4 + 8: the glyph is in all channels of the page.
    EXPECT_EQ(c.chnl, 15);
    for (int row = 0; row < glyph.height; ++row) {
      for (int col = 0; col < glyph.width; ++col) {
        // An indexed page has one byte per pixel, so the glyph's colour numbers must appear
        // unchanged. The page is stepped by its own width, the glyph by the glyph's.
        EXPECT_EQ(page.pixels[static_cast<std::size_t>((c.y + row) * page.width + c.x + col)],
                  glyph.pixels[static_cast<std::size_t>(row * glyph.width + col)]);
      }
    }
  }
  // One transparent pixel at least between glyphs: no two rectangles touch.
  for (std::size_t i = 0; i < 3; ++i) {
    // Starting at i + 1 visits each pair once and does not compare a rectangle with itself.
    for (std::size_t j = i + 1; j < 3; ++j) {
      const auto& a = descriptor.chars[i];
      const auto& b = descriptor.chars[j];
      // A gap along one axis is enough. A 12 wide glyph at x=0 lets its neighbour start at x=13,
      // because 0 + 12 + 1 <= 13 leaves column 12 clear; a start at 12 would fail.
      const bool apart = a.x + a.width + 1 <= b.x || b.x + b.width + 1 <= a.x ||
                         a.y + a.height + 1 <= b.y || b.y + b.height + 1 <= a.y;
      EXPECT_TRUE(apart) << i << " " << j;
    }
  }
}

// Packs three losses into one font: a signature of its own, a code given twice, and a palette
// whose entries cannot be told apart by colour. Each has to be announced while the export still
// succeeds.
TEST(FontExport, WarnsWhatAnImportCannotGiveBack) {
  TempDir dir;
  fontlib::FontFile font;
  font.signature.assign(20, 'x');
  font.records = {Glyph('B', 2, 2, 1), Glyph('A', 1, 1, 1), Glyph('B', 3, 1, 4)};
  fontlib::Palette palette{};  // all black: every entry repeats entry 0's colour
  WriteBytes(dir / "F.GLY", fontlib::FontBytes(font));
  WriteBytes(dir / "F.PAL", {palette.begin(), palette.end()});
  // RGBA pages hold colours instead of entry numbers, which is what makes the repeated colours of
  // this palette a loss.
  const CommandOutcome exported =
      RunScrollkitCommand({"font", "export", (dir / "F.GLY").string(), (dir / "F.PAL").string(),
                           "-o", (dir / "f.fnt").string(), "--rgba"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_NE(exported.err.find("not the usual signature"), std::string::npos) << exported.err;
  EXPECT_NE(exported.err.find("1 records are replaced by later ones"), std::string::npos);
  EXPECT_NE(exported.err.find("repeat the colour of a lower entry"), std::string::npos);
  ASSERT_EQ(RunScrollkitCommand(
                {"font", "import", (dir / "f.fnt").string(), "-o", (dir / "BACK.GLY").string()})
                .status,
            0);
  const fontlib::FontFile back = fontlib::ReadFont(ReadBytes(dir / "BACK.GLY")).font;
  ASSERT_EQ(back.records.size(), 2u);  // A, then the later B, in file order
  EXPECT_EQ(back.records[0].code, 'A');
  // Width 3 identifies the later B (3x1); the earlier one is 2 wide.
  EXPECT_EQ(back.records[1].width, 3);
  // The twenty x bytes do not come back: the imported font gets the usual signature, as the
  // export's warning announced.
  EXPECT_EQ(back.signature, std::vector<std::uint8_t>(fontlib::kFontSignature.begin(),
                                                      fontlib::kFontSignature.end()));
}

TEST(FontExport, GlyphsBeyondOnePageWarnAndStillComeBack) {
  TempDir dir;
  fontlib::FontFile font;
  // The largest glyph size for all 256 codes. With a gap of one pixel, 8 glyphs fit across 2048 (8
  // * 255 + 7 = 2047), so a page holds 64 and the font takes 256 / 64 = 4 pages.
  for (int code = 0; code < 256; ++code)
    font.records.push_back(Glyph(static_cast<std::uint8_t>(code), 255, 255, 1));
  const fontlib::Palette palette = DistinctPalette();
  WriteBytes(dir / "BIG.GLY", fontlib::FontBytes(font));
  WriteBytes(dir / "BIG.PAL", {palette.begin(), palette.end()});
  const CommandOutcome exported =
      RunScrollkitCommand({"font", "export", (dir / "BIG.GLY").string(), (dir / "BIG.PAL").string(),
                           "-o", (dir / "big.fnt").string()});
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_NE(exported.err.find("the glyphs need 4 pages of 2048x2048"), std::string::npos)
      << exported.err;
  ASSERT_EQ(RunScrollkitCommand(
                {"font", "import", (dir / "big.fnt").string(), "-o", (dir / "BACK.GLY").string()})
                .status,
            0);
  // The files can match byte for byte because the codes are all different and the signature is the
  // default one, so none of the losses of the test before applies.
  EXPECT_EQ(ReadBytes(dir / "BACK.GLY"), ReadBytes(dir / "BIG.GLY"));
}

// A page as another tool draws it: transparent, with "A" in red at 10,20
// (20x22, one green pixel in its bottom row, one left of its right edge) and
// nothing else.
std::vector<std::uint8_t> ForeignPage() {
  // All zeros means transparent throughout; the loops then draw the letter's rectangle, and blue
  // stays 0 in both colours.
  std::vector<std::uint8_t> rgba(64 * 64 * 4, 0);
  for (int y = 20; y < 42; ++y) {
    for (int x = 10; x < 30; ++x) {
      const std::size_t at = static_cast<std::size_t>((y * 64 + x) * 4);
      // Column 28 is chosen with the import's cut in mind. With xoffset -1 and an advance of 19
      // the glyph shows page columns 11 to 28, so this green pixel is kept in its last column,
      // while column 29 beside it is cut.
      const bool last = y == 41 && x == 28;
      rgba[at] = last ? 0 : 255;
      rgba[at + 1] = last ? 255 : 0;
      rgba[at + 3] = 255;
    }
  }
  return interchange::EncodeRgbaPng(64, 64, rgba, {});
}

// The side has to agree with the 64x64 picture of ForeignPage. The descriptor names its page
// arial_0.png whatever the face is, so tests that draw from it write the page under that name.
const std::string kForeignDescriptor = BmFontToolDescriptor("Arial", 64);

TEST(FontImport, PlacesAnotherToolsGlyphsAsTheDemosDrawThem) {
  TempDir dir;
  WriteBytes(dir / "arial.fnt", Bytes(kForeignDescriptor));
  WriteBytes(dir / "arial_0.png", ForeignPage());
  // The palette target ends in .gpl and is read back below as a GIMP palette; the tests with a
  // .PAL target get the raw palette bytes instead.
  const CommandOutcome imported =
      RunScrollkitCommand({"font", "import", (dir / "arial.fnt").string(), "-o",
                           (dir / "A.GLY").string(), "--palette-out", (dir / "A.gpl").string()});
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_NE(imported.err.find("1 kerning pairs are left out"), std::string::npos) << imported.err;
  const fontlib::FontFile font = fontlib::ReadFont(ReadBytes(dir / "A.GLY")).font;
  ASSERT_EQ(font.records.size(), 2u);
  // The space: no picture, so a blank glyph of its advance less the gap, the line's height.
  EXPECT_EQ(font.records[0].width, 7);
  EXPECT_EQ(font.records[0].height, 32);
  // "A" from the line's top: 4 blank rows, then its 22. It advances by 19, so it is 18 wide
  // (with the gap column); at xoffset -1 its picture's first column lies left of the pen
  // and its last past the advance: both are cut, and said so.
  const fontlib::GlyphRecord& a = font.records[1];
  EXPECT_EQ(a.width, 18);
  EXPECT_EQ(a.height, 26);
  EXPECT_EQ(a.pixels[0], 0);
  // Index 72 is row 4, column 0: the first row below the blank ones, showing the picture's second
  // column.
  EXPECT_EQ(a.pixels[4 * 18], 1);        // red, the page's first colour
  // Index 467 is the last of the glyph's 18 * 26 = 468 pixels. Finding green here confirms both
  // the vertical placement and the cut on the left.
  EXPECT_EQ(a.pixels[25 * 18 + 17], 2);  // green, its second
  // Two cut columns of 22 rows each make the 44 pixels.
  EXPECT_NE(imported.err.find("1 characters draw 44 pixels left of the pen or past their advance"),
            std::string::npos)
      << imported.err;
  const interchange::ColourTable palette =
      interchange::ReadGimpPalette(Text(ReadBytes(dir / "A.gpl")));
  EXPECT_EQ(palette.colours[1], (interchange::Rgb{255, 0, 0}));
  EXPECT_EQ(palette.colours[2], (interchange::Rgb{0, 255, 0}));
}

// With --palette the page's colours are looked up in a given table instead of being numbered as
// they are met. The count covers the whole 20x22 picture, 440 pixels, including the 44 that the
// advance then cuts off.
TEST(FontImport, MatchesAnRgbaPageToAGivenPaletteAndCountsMovedPixels) {
  TempDir dir;
  WriteBytes(dir / "arial.fnt", Bytes(kForeignDescriptor));
  WriteBytes(dir / "arial_0.png", ForeignPage());
  // Red is in the palette exactly; green is not, its nearest is entry 3 (black).
  WriteBytes(dir / "match.gpl", Bytes("GIMP Palette\n0 0 0\n255 0 0\n0 0 250\n0 0 0\n"));
  const CommandOutcome imported =
      RunScrollkitCommand({"font", "import", (dir / "arial.fnt").string(), "-o",
                           (dir / "A.GLY").string(), "--palette", (dir / "match.gpl").string()});
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_NE(imported.err.find("1 of 440 drawn pixels are not in the palette"), std::string::npos)
      << imported.err;
  const fontlib::FontFile font = fontlib::ReadFont(ReadBytes(dir / "A.GLY")).font;
  EXPECT_EQ(font.records[1].pixels[4 * 18], 1);
  // By squared distance green is 65025 from black, 127525 from the blue entry and 130050 from red.
  // Entry 0 is just as black, but it stands for blank pixels, so the drawn pixel has to go to
  // entry 3 or it would vanish from the letter.
  EXPECT_EQ(font.records[1].pixels[25 * 18 + 17], 3);
}

TEST(FontImport, BinaryDescriptorsReadLikeText) {
  TempDir dir;
  // The binary form is made from the same text, and both descriptors draw from the one page file,
  // so a difference between the two fonts can come only from how the descriptors are written and
  // read.
  WriteBytes(dir / "arial.fnt",
             interchange::WriteBmFontBinary(interchange::ReadBmFontText(kForeignDescriptor)));
  WriteBytes(dir / "arial_0.png", ForeignPage());
  WriteBytes(dir / "text.fnt", Bytes(kForeignDescriptor));
  ASSERT_EQ(RunScrollkitCommand(
                {"font", "import", (dir / "arial.fnt").string(), "-o", (dir / "B.GLY").string()})
                .status,
            0);
  ASSERT_EQ(RunScrollkitCommand(
                {"font", "import", (dir / "text.fnt").string(), "-o", (dir / "T.GLY").string()})
                .status,
            0);
  EXPECT_EQ(ReadBytes(dir / "B.GLY"), ReadBytes(dir / "T.GLY"));
}

TEST(FontImport, ACodeGivenTwiceKeepsItsLastCharacter) {
  TempDir dir;
  // No page picture is written in this test although the descriptor names one. The import has to
  // succeed all the same, as none of the characters has a rectangle to draw.
  WriteBytes(dir / "twice.fnt", Bytes("info face=\"x\"\ncommon lineHeight=8 base=8 pages=1\n"
                                      "page id=0 file=\"arial_0.png\"\n"
                                      "char id=66 x=0 y=0 width=0 height=0 xadvance=3\n"
                                      "char id=65 x=0 y=0 width=0 height=0 xadvance=5\n"
                                      "char id=66 x=0 y=0 width=0 height=0 xadvance=9\n"));
  const CommandOutcome imported = RunScrollkitCommand(
      {"font", "import", (dir / "twice.fnt").string(), "-o", (dir / "T.GLY").string()});
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_NE(imported.err.find("1 characters are given again later with the same id"),
            std::string::npos)
      << imported.err;
  const fontlib::FontFile font = fontlib::ReadFont(ReadBytes(dir / "T.GLY")).font;
  ASSERT_EQ(font.records.size(), 2u);
  EXPECT_EQ(font.records[0].code, 'A');
  EXPECT_EQ(font.records[1].code, 'B');
  // The last advance, 9, less the gap column gives 8; the first line for this code would have
  // given 2.
  EXPECT_EQ(font.records[1].width, 8);
}

struct ImportFailure {
  const char* name;
  // A std::string and not a plain pointer, because one case holds zero bytes that a C string would
  // end at.
  std::string descriptor;
  // Whether arial_0.png is put beside the descriptor. Without it, a descriptor that names that
  // page and draws from it fails on the missing file.
  bool with_page;
  const char* message;
};

std::string WithChar(const std::string& line, const char* common = "lineHeight=32 base=26") {
  return std::string("info face=\"x\"\ncommon ") + common +
         " scaleW=64 scaleH=64 pages=1\npage id=0 file=\"arial_0.png\"\n" + line + "\n";
}

class FontImportFailure : public testing::TestWithParam<ImportFailure> {};

TEST_P(FontImportFailure, NamesWhatAndWhereAndWritesNothing) {
  const ImportFailure& c = GetParam();
  TempDir dir;
  WriteBytes(dir / "in.fnt", Bytes(c.descriptor));
  if (c.with_page) WriteBytes(dir / "arial_0.png", ForeignPage());
  // Written for all cases, though one descriptor names it: a file with a picture's extension whose
  // content is not PNG. It has to exist before the folder is listed, or it would count as a
  // change.
  WriteBytes(dir / "not a png.png", Bytes("GIF89a"));
  const std::vector<std::string> before = FolderNames(dir.path());
  const CommandOutcome result = RunScrollkitCommand({"font", "import", (dir / "in.fnt").string(),
                                                     "-o", (dir / "OUT.GLY").string(),
                                                     "--palette-out", (dir / "OUT.PAL").string()});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("in.fnt"), std::string::npos) << result.err;
  // Neither output may appear, nor a temporary file. The comparison is by name, so it does not
  // look into the input files.
  EXPECT_EQ(FolderNames(dir.path()), before);
}

// Each row breaks one rule and the rest of its descriptor is kept plain, so the message can be
// pinned down. The rectangle at x=60 with width 10 ends at 70, past the page's 64. The tall glyph
// comes from a space: advance 5 gives width 4 and the line height gives 300 rows, more than a byte
// holds. The Windows font gives its length, 4, explicitly, since its first byte is zero and the
// string would otherwise be empty.
INSTANTIATE_TEST_SUITE_P(
    Each, FontImportFailure,
    testing::Values(
        ImportFailure{"CharOutsideItsPage",
                      WithChar("char id=65 x=60 y=0 width=10 height=4 xadvance=11"), true,
                      "line 4: char id=65: its rectangle 10x4 at 60,0 lies outside page 0 (64x64)"},
        ImportFailure{"PageFileMissing", WithChar("char id=65 x=0 y=0 width=1 height=1 xadvance=2"),
                      false, "page 0 (arial_0.png): cannot open"},
        ImportFailure{"PageNotAPng",
                      "info face=x\ncommon lineHeight=8 base=8\npage id=0 file=not a png.png\n"
                      "char id=65 x=0 y=0 width=1 height=1 xadvance=2\n",
                      false, "page 0 (not a png.png): not a PNG picture"},
        ImportFailure{"PageNotNamed",
                      WithChar("char id=65 x=0 y=0 width=1 height=1 xadvance=2 page=3"), true,
                      "line 4: char id=65: draws from page 3, which no page line names"},
        ImportFailure{
            "GlyphTallerThanAFontHolds",
            WithChar("char id=32 x=0 y=0 width=0 height=0 xadvance=5", "lineHeight=300 base=26"),
            true, "needs a glyph of 4x300; a font file holds at most 255x255"},
        ImportFailure{"PackedChannels",
                      WithChar("char id=65 x=0 y=0 width=1 height=1 xadvance=2",
                               "lineHeight=8 base=8 packed=1"),
                      true, "packed=1"},
        ImportFailure{"WindowsFnt", std::string("\x00\x03\x20\x00", 4), false,
                      "a Windows bitmap font (.FNT version 3.0)"},
        ImportFailure{"TextMistake", WithChar("char id=65 x=0 y=0 width=1 height=one xadvance=2"),
                      true, "line 4: height=\"one\" is not a whole number"}),
    CaseName<ImportFailure>);

TEST(FontExportFailure, DamagedFontShortPaletteAndDeviceTargetWriteNothing) {
  TempDir dir;
  std::vector<std::uint8_t> cut = fontlib::FontBytes(UnusualFont());
  // Thirty bytes end inside the first record, whose 16x16 pixels alone need 256.
  cut.resize(30);
  WriteBytes(dir / "CUT.GLY", cut);
  WriteBytes(dir / "GOOD.GLY", fontlib::FontBytes(UnusualFont()));
  WriteBytes(dir / "SHORT.PAL", std::vector<std::uint8_t>(100, 1));
  WriteBytes(dir / "GOOD.PAL", std::vector<std::uint8_t>(768, 1));
  // A FIFO with no reader would block a plain open for writing, so the export has to recognise the
  // target's type and refuse it instead of waiting.
  mkfifo((dir / "fifo.fnt").c_str(), 0600);
  struct Case {
    const char* font;
    const char* palette;
    const char* output;
    const char* message;
  };
  // The first two rows fail on an input, the last two on the target. The names are joined to the
  // test folder below, and no folder called gone exists in it.
  const Case cases[] = {
      {"CUT.GLY", "GOOD.PAL", "x.fnt", "CUT.GLY: damaged at offset 20"},
      {"GOOD.GLY", "SHORT.PAL", "x.fnt", "SHORT.PAL: palette file has 100 bytes, needs 768"},
      {"GOOD.GLY", "GOOD.PAL", "fifo.fnt", "fifo.fnt: it is a FIFO, not a regular file"},
      {"GOOD.GLY", "GOOD.PAL", "gone/x.fnt", "gone does not exist"},
  };
  // Taken after the inputs and the FIFO are made and used for all rows, so a file left by one row
  // would also fail the rows after it.
  const std::vector<std::string> before = FolderNames(dir.path());
  for (const Case& c : cases) {
    const CommandOutcome result =
        RunScrollkitCommand({"font", "export", (dir / c.font).string(), (dir / c.palette).string(),
                             "-o", (dir / c.output).string()});
    EXPECT_EQ(result.status, 1) << c.message;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(FolderNames(dir.path()), before) << c.message;
  }
}

}  // namespace

namespace {

// As `font sheet` does, export takes the palette of the font's name beside it, and
// without -o writes the descriptor of the font's name beside it.
TEST(FontExportDefaults, TakesThePaletteBesideAndNamesTheDescriptorAfterTheFont) {
  TempDir dir;
  sktest::CopyDataFile("FONT000.GLY", dir.path());
  sktest::CopyDataFile("FONT000.PAL", dir.path());
  const CommandOutcome exported =
      RunScrollkitCommand({"font", "export", (dir / "FONT000.GLY").string()});
  ASSERT_EQ(exported.status, 0) << exported.err;
  // Capitals sort before small letters, so .GLY and .PAL come before .fnt, and the page's "_"
  // comes after each of the dots.
  EXPECT_EQ(FolderNames(dir.path()), (std::vector<std::string>{"FONT000.GLY", "FONT000.PAL",
                                                               "FONT000.fnt", "FONT000_0.png"}));
}

TEST(FontExportDefaults, WithoutAPaletteBesideItSaysWhichItLookedFor) {
  TempDir dir;
  sktest::CopyDataFile("FONT000.GLY", dir.path());
  const CommandOutcome exported =
      RunScrollkitCommand({"font", "export", (dir / "FONT000.GLY").string()});
  EXPECT_EQ(exported.status, 1);
  // The message has to carry the full path that was tried, so that a user can see which file to
  // supply.
  EXPECT_NE(exported.err.find("no palette named, and no " + (dir / "FONT000.PAL").string()),
            std::string::npos)
      << exported.err;
  EXPECT_EQ(FolderNames(dir.path()), (std::vector<std::string>{"FONT000.GLY"}));
}

}  // namespace
