// SPDX-License-Identifier: MIT
// Descriptors, pages and palettes made to hurt their readers: each is
// refused by the bound it breaks, in a message that names the bound, or read
// as it should be; and names written into files read back as written.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/interchange/command.h"
#include "tests/support/run.h"
#include "tools/fontlib/font_file.h"
#include "tools/interchange/bmfont.h"
#include "tools/interchange/font_import.h"
#include "tools/interchange/format_error.h"
#include "tools/interchange/palette_formats.h"
#include "tools/interchange/png_image.h"
#include "tools/interchange/xml_reader.h"

namespace {

using sktest::ReadBytes;
using sktest::TempDir;
using sktest::WriteBytes;

// Feeds malformed, oversized or oddly named input to the XML, BMFont, PNG and palette readers and
// checks how they answer. Small helpers build the inputs in memory; a table pairs each reader call
// with the text its FormatError has to hold, and one parameterised test runs the whole table. Two
// more suites share a table type of awkward names: one writes a GIMP palette and reads it back in
// memory, the other runs the export and import commands in a temporary folder, where import
// depends on the files export has just written.
std::string Repeat(std::string_view part, std::size_t times) {
  std::string out;
  out.reserve(part.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += part;
  return out;
}

std::vector<std::uint8_t> AsBytes(const std::string& text) {
  return {text.begin(), text.end()};
}

// A valid 8x8 page with every pixel at index 1. It serves as the good page of a two-page import
// and as the intact file into which a bad chunk is spliced.
std::vector<std::uint8_t> SmallPage() {
  return interchange::EncodeIndexedPng(8, 8, std::vector<std::uint8_t>(64, 1),
                                       std::vector<interchange::Rgb>(256, {9, 9, 9}));
}

// The start of a PNG whose header claims `width` x `height`; nothing follows.
std::vector<std::uint8_t> PngHeaderOnly(std::uint32_t width, std::uint32_t height) {
  // The eight signature bytes, then the IHDR chunk's length of 13 and its type.
  std::vector<std::uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                     0,    0,   0,   13,  'I',  'H',  'D',  'R'};
  // PNG integers are big-endian, so the top byte goes first: 4096 becomes 00 00 10 00.
  for (const std::uint32_t value : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8)
      bytes.push_back(static_cast<std::uint8_t>(value >> shift));
  // Bit depth 8, colour type 6 (RGBA) and three zero method bytes complete the 13 bytes of IHDR.
  // The last four zeros fill the checksum's place and are not computed, so a test using this
  // header expects the size to be refused first.
  bytes.insert(bytes.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
  return bytes;
}

// An import of a descriptor with two pages: a small real one and one whose
// header alone claims all the pixels an import may hold.
void ImportHugePages() {
  // The huge page claims 4096 * 4096 = 16777216 pixels, exactly the cap, so it would fit alone.
  // The 64 pixels of the small page push the sum over, which is why the expected message speaks of
  // the pages together and blames page 1.
  interchange::BmFont font;
  font.common.line_height = 8;
  font.pages = {{0, "small.png"}, {1, "huge.png"}};
  interchange::BmChar a;
  a.id = 'A';
  a.width = 2;
  a.height = 2;
  a.xadvance = 3;
  // Copied so that the two characters differ only in id and page, and each page has a character
  // that uses it.
  interchange::BmChar b = a;
  b.id = 'B';
  b.page = 1;
  font.chars = {a, b};
  const auto load = [](const std::string& file) {
    return file == "small.png" ? SmallPage() : PngHeaderOnly(4096, 4096);
  };
  interchange::ImportBmFont(font, load, {});
}

// A binary descriptor holding nothing but a kerning block: the BMF signature, version 3, block
// type 5, a little-endian size and ten zero bytes per pair. For 1048577 pairs the size is
// 10485770, stored as 0A 00 A0 00.
std::vector<std::uint8_t> BinaryKernings(std::size_t pairs) {
  std::vector<std::uint8_t> bytes = {'B', 'M', 'F', 3, 5};
  const std::size_t size = pairs * 10;
  for (int shift = 0; shift < 32; shift += 8)
    bytes.push_back(static_cast<std::uint8_t>(size >> shift));
  bytes.resize(bytes.size() + size, 0);
  return bytes;
}

struct BoundCase {
  // Becomes the last part of the test's name, so it has to be unique in the table and made of
  // letters, digits or underscores.
  const char* name;
  std::function<void()> read;  // throws FormatError, or reads
  std::string said;            // in the FormatError; empty: it reads
};

// Each input is built inside its lambda, so the large strings exist only while their case runs.
const std::vector<BoundCase>& BoundCases() {
  static const std::vector<BoundCase> cases = {
      {"XmlAttributesBeyondTheCap",
       [] {
         std::string attributes;
         // Runs from a0 to a64, which is 65 attributes, one past the cap. The names differ so that
         // the repeated-attribute check cannot refuse the element first.
         for (int i = 0; i <= 64; ++i) attributes += " a" + std::to_string(i) + "=\"1\"";
         interchange::ReadBmFontXml("<font><info" + attributes + "/></font>");
       },
       "<info> has more than 64 attributes"},
      {"XmlOf160000AttributesIsRefusedAtOnce",
       [] {
         std::string attributes;
         for (int i = 0; i < 160000; ++i) attributes += " a" + std::to_string(i) + "=\"1\"";
         interchange::ReadBmFontXml("<font><info" + attributes + "/></font>");
       },
       "has more than 64 attributes"},
      {"XmlRepeatedAttribute",
       [] { interchange::ReadBmFontXml("<font><info a=\"1\" a=\"2\"/></font>"); },
       "attribute a given twice"},
      {"XmlElementsBeyondWhatADocumentMayHold",
       [] { interchange::ParseXml("<font>" + Repeat("<a/>", 1000000) + "</font>"); },
       "take more than the 128 MiB an XML document may hold"},
      {"XmlBlankLinesKeepTheirNumbers",
       [] { interchange::ParseXml(Repeat("\n", 300000) + "<font>\n  <x></font>"); },
       "line 300002, column 6: </font> closes <x>"},
      {"TextFieldsBeyondTheCap",
       [] { interchange::ReadBmFontText("info" + Repeat(" a=1", 65) + "\n"); },
       "line 1: more than 64 key=value fields"},
      {"TextBlankLinesAreCountedOneByOne",
       [] { interchange::ReadBmFontText("info face=x\n" + Repeat("\n", 1000000)); },
       "line 1000001: no common line"},
      {"BinaryItemsBeyondTheCap",
       [] { interchange::ReadBmFontBinary(BinaryKernings(interchange::kMaxBmItems + 1)); },
       "more than 1048576 characters and kerning pairs"},
      {"PagesBeyondThePixelCapAreRefusedFromTheirHeader", ImportHugePages,
       "page 1 (huge.png): the pages hold more than 16777216 pixels together"},
      {"PngChunkClaimingMoreThanTheFile",
       [] {
         std::vector<std::uint8_t> png = SmallPage();
         // The length field reads 0x6D000000 = 1828716544, though only two data bytes follow the
         // chunk type.
         const std::vector<std::uint8_t> splt = {0x6D, 0, 0, 0, 's', 'P', 'L', 'T', 'x', 0};
         // Offset 33 is the 8-byte signature plus the 25 bytes of IHDR: length, type, 13 data
         // bytes and checksum. The error names this same offset, where the spliced chunk starts.
         png.insert(png.begin() + 33, splt.begin(), splt.end());  // after the header
         interchange::DecodePng(png);
       },
       "chunk \"sPLT\" at offset 33 claims 1828716544 bytes, more than the file holds"},
      {"PaletteFileBeyondTheCap",
       [] {
         // The header line comes on top of a full cap's worth of line ends, so the file is over
         // the limit by those 13 bytes.
         interchange::ReadAnyPalette(
             AsBytes("GIMP Palette\n" + std::string(interchange::kMaxPaletteFileBytes, '\n')));
       },
       "larger than the 1 MiB a palette file may be"},
      {"GimpPaletteOfBlankLines",
       [] { interchange::ReadGimpPalette("GIMP Palette\n" + Repeat("\n", 500000)); },
       "line 500001: no colours"},
      {"HexPaletteOfBlankLines",
       [] { interchange::ReadHexPalette("ff00ff\n" + Repeat("\r\n", 500000)); }, ""},
      {"JascPaletteShortOfItsCount",
       [] { interchange::ReadJascPalette("JASC-PAL\n0100\n2\n1 2 3\n" + Repeat("\n", 1000)); },
       "line 1005: the file ends after 1 colours"},
  };
  return cases;
}

class ReaderBoundTest : public testing::TestWithParam<BoundCase> {};

TEST_P(ReaderBoundTest, NamesTheBoundAFileBreaks) {
  const BoundCase& bound = GetParam();
  // Only FormatError is caught; an exception of another type leaves the test body and fails the
  // case.
  try {
    bound.read();
    EXPECT_TRUE(bound.said.empty()) << "read, though it breaks: " << bound.said;
  } catch (const interchange::FormatError& error) {
    // Needed because searching for an empty string succeeds at position 0: without this line, a
    // refusal of the case that ought to read would pass the check below.
    EXPECT_FALSE(bound.said.empty()) << error.what();
    EXPECT_NE(std::string(error.what()).find(bound.said), std::string::npos) << error.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ReaderBoundTest, testing::ValuesIn(BoundCases()),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

struct NameCase {
  const char* name;
  // The palette's name in GimpNameTest, but the output file's name in ExportNameTest.
  std::string palette_name;
};

class GimpNameTest : public testing::TestWithParam<NameCase> {};

// A name with a line end, a quote or other control bytes stays on its line.
TEST_P(GimpNameTest, ReadsBackWithItsColours) {
  interchange::ColourTable table;
  table.colours = {{1, 2, 3}, {250, 251, 252}};
  const std::vector<std::uint8_t> written =
      interchange::WritePalette(table, interchange::PaletteFormat::kGimp, GetParam().palette_name);
  const std::string text(written.begin(), written.end());
  const interchange::ColourTable back = interchange::ReadGimpPalette(text);
  // Equality also rules out extra entries. If the name "two\r\n12 12 12 x" were written as it
  // stands, its second half would form a line that reads as a third colour.
  EXPECT_EQ(back.colours, table.colours) << text;
  EXPECT_EQ(text.find('\r'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, GimpNameTest,
                         testing::Values(NameCase{"LineEnd", "my\npalette"},
                                         NameCase{"CarriageReturn", "two\r\n12 12 12 x"},
                                         NameCase{"Quote", "say \"hi\""},
                                         NameCase{"Escape", "\x1B[2Jx"}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

class ExportNameTest : public testing::TestWithParam<NameCase> {};

// The descriptor names the very page files written beside it, whatever the
// output's name holds, so the export imports again.
TEST_P(ExportNameTest, NamesPagesThatExist) {
  const TempDir dir;
  fontlib::FontFile font;
  fontlib::GlyphRecord glyph;
  glyph.code = 'A';
  glyph.width = 2;
  glyph.height = 2;
  glyph.pixels = {1, 2, 3, 4};
  font.records = {glyph};
  // All 256 entries are the same colour, so the glyph's pixels 1 to 4 can come back only if the
  // page carries indexes; colours could not tell them apart.
  const std::vector<std::uint8_t> palette(768, 20);
  WriteBytes(dir / "F.GLY", fontlib::FontBytes(font));
  WriteBytes(dir / "F.PAL", palette);
  const std::string output = (dir / GetParam().palette_name).string();
  const CommandOutcome exported = RunScrollkitCommand(
      {"font", "export", (dir / "F.GLY").string(), (dir / "F.PAL").string(), "-o", output});
  ASSERT_EQ(exported.status, 0) << exported.err;
  // Import is given the descriptor alone, so it has to find the page files through the names
  // written inside it.
  const CommandOutcome imported =
      RunScrollkitCommand({"font", "import", output, "-o", (dir / "BACK.GLY").string()});
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(ReadBytes(dir / "BACK.GLY"), fontlib::FontBytes(font));
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportNameTest,
                         testing::Values(NameCase{"Quote", "my\"font.fnt"},
                                         NameCase{"Backslash", "my\\font.fnt"},
                                         NameCase{"LineEnd", "my\nfont.fnt"}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
