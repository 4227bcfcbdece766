// SPDX-License-Identifier: MIT
// The palette formats as other tools write them: what each reader takes in,
// where each names a mistake, the one 6 <-> 8-bit formula, and the exact
// round trip of a pack palette through every format.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tests/interchange/command.h"
#include "tools/interchange/format_error.h"
#include "tools/interchange/palette_formats.h"
#include "vpc/capture/picture.h"

namespace {

using interchange::PaletteFormat;
using interchange::Rgb;

// The DAC's expansion of every 6-bit value, as the window shows it.
constexpr std::array<int, 64> kExpanded = {
    0,   4,   8,   12,  16,  20,  24,  28,  32,  36,  40,  45,  49,  53,  57,  61,
    65,  69,  73,  77,  81,  85,  89,  93,  97,  101, 105, 109, 113, 117, 121, 125,
    130, 134, 138, 142, 146, 150, 154, 158, 162, 166, 170, 174, 178, 182, 186, 190,
    194, 198, 202, 206, 210, 215, 219, 223, 227, 231, 235, 239, 243, 247, 251, 255};

// The expected values come from the table and not from the formula, so a changed rounding cannot
// agree with itself. For example 11 must give 45, where a plain shift by two would give 44.
TEST(ComponentFormula, SixToEightAndBackIsExactForAll64Values) {
  for (int v = 0; v < 64; ++v) {
    const auto six = static_cast<std::uint8_t>(v);
    EXPECT_EQ(vpc::ExpandComponent(six), kExpanded[static_cast<std::size_t>(v)]) << v;
    // Reducing must undo expanding for each of the 64 values; the exact round trips of pack
    // palettes further down depend on this.
    EXPECT_EQ(vpc::ReduceComponent(vpc::ExpandComponent(six)), v) << v;
  }
}

// Compares the chosen expansion with all 64 candidates for each byte. 42 lies between 40 and 45
// and must reduce to 10, the entry for 40. Ties pass either way because the check is "not
// farther": 2 is equally far from 0 and 4.
TEST(ComponentFormula, EightToSixTakesTheNearestExpansion) {
  for (int c = 0; c < 256; ++c) {
    const int reduced = vpc::ReduceComponent(static_cast<std::uint8_t>(c));
    const int error = std::abs(kExpanded[static_cast<std::size_t>(reduced)] - c);
    for (int v = 0; v < 64; ++v)
      EXPECT_LE(error, std::abs(kExpanded[static_cast<std::size_t>(v)] - c)) << c << " " << v;
  }
}

// One repeated value is enough to steer format detection, which for raw data looks at the size,
// the given depth and whether bytes exceed 63.
std::vector<std::uint8_t> Raw(std::size_t size, std::uint8_t fill) {
  return std::vector<std::uint8_t>(size, fill);
}

// Builds the 772-byte form of ACT: 768 colour bytes, then the colour count and the transparent
// entry as two 16-bit numbers. Neither is checked here, so that the failure rows can pass
// impossible ones.
std::vector<std::uint8_t> ActWithCount(int count, int transparent) {
  std::vector<std::uint8_t> bytes(768, 0);
  // The bytes count upwards and wrap at 256, so entry n starts at 3n: entry 1 is {3, 4, 5}. This
  // lets a probe tell a wrong offset from a right one.
  for (std::size_t i = 0; i < 768; ++i) bytes[i] = static_cast<std::uint8_t>(i);
  // The high byte goes first: a count of 300 is stored as 1, 44.
  bytes.insert(
      bytes.end(),
      {static_cast<std::uint8_t>(count >> 8), static_cast<std::uint8_t>(count & 0xFF),
       static_cast<std::uint8_t>(transparent >> 8), static_cast<std::uint8_t>(transparent & 0xFF)});
  return bytes;
}

struct ReadCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
  // 0 stands for a depth that was not given. The raw 768-byte rows are where 6 and 8 lead to
  // different formats and colours.
  int bits;
  PaletteFormat format;
  std::size_t colours;
  std::size_t probe;  // an entry to check
  // Always in 8-bit components, whatever the file holds: raw 63 read with 6 bits is expected as
  // 255, and read with 8 bits as 63.
  Rgb colour;
  std::optional<int> transparent;
};

class PaletteReading : public testing::TestWithParam<ReadCase> {};

TEST_P(PaletteReading, TellsTheFormatAndReadsTheColours) {
  const ReadCase& c = GetParam();
  // The reader gets bytes and a depth but no file name, so the format must be told from the
  // contents alone.
  const interchange::ReadPaletteResult read = interchange::ReadAnyPalette(c.bytes, c.bits);
  EXPECT_EQ(read.format, c.format);
  // Asserted, not merely expected, because the next line indexes the table with the row's probe.
  ASSERT_EQ(read.table.colours.size(), c.colours);
  EXPECT_EQ(read.table.colours[c.probe], c.colour);
  EXPECT_EQ(read.table.transparent, c.transparent);
}

// The text rows check that comments, blank lines, tabs, CRLF and colour names do not disturb the
// count, and that a fourth alpha field is dropped. In the ACT rows a count of 16 cuts the table to
// 16 entries, and 0xFFFF in the last field means no transparent entry. The row filled with 200
// needs no depth, since bytes above 63 cannot be 6-bit.
INSTANTIATE_TEST_SUITE_P(
    AsOtherToolsWriteThem, PaletteReading,
    testing::Values(
        ReadCase{"GimpWithNamesCommentsAndTabs",
                 Bytes("GIMP Palette\nName: Dawn\nColumns: 4\n# made by hand\n"
                       "  0   0   0\tBlack\n255 255 255\tWhite\n# between colours\n"
                       " 20\t 12  28\tdark violet\n"),
                 0,
                 PaletteFormat::kGimp,
                 3,
                 2,
                 {20, 12, 28},
                 std::nullopt},
        ReadCase{"GimpChannelsRgba",
                 Bytes("GIMP Palette\nName: a\nChannels: RGBA\n#\n255 0 0 255 red\n0 9 0 128\n"),
                 0,
                 PaletteFormat::kGimp,
                 2,
                 1,
                 {0, 9, 0},
                 std::nullopt},
        ReadCase{"GimpCrlfWithoutNames",
                 Bytes("GIMP Palette\r\n#\r\n1 2 3\r\n4 5 6\r\n"),
                 0,
                 PaletteFormat::kGimp,
                 2,
                 1,
                 {4, 5, 6},
                 std::nullopt},
        ReadCase{"JascCrlf",
                 Bytes("JASC-PAL\r\n0100\r\n2\r\n0 0 0\r\n128 64 32\r\n"),
                 0,
                 PaletteFormat::kJasc,
                 2,
                 1,
                 {128, 64, 32},
                 std::nullopt},
        ReadCase{"JascLfWithAlpha",
                 Bytes("JASC-PAL\n0100\n1\n9\t8 7 255\n"),
                 0,
                 PaletteFormat::kJasc,
                 1,
                 0,
                 {9, 8, 7},
                 std::nullopt},
        ReadCase{"HexWithoutHashes",
                 Bytes("1a1c2c\n5d275d\nb13e53\n"),
                 0,
                 PaletteFormat::kHex,
                 3,
                 2,
                 {0xb1, 0x3e, 0x53},
                 std::nullopt},
        ReadCase{"HexWithHashesCrlfAndBlankLines",
                 Bytes("#000000\r\n\r\n#FFfF00\r\n"),
                 0,
                 PaletteFormat::kHex,
                 2,
                 1,
                 {255, 255, 0},
                 std::nullopt},
        ReadCase{"Riff",
                 interchange::WritePalette({{{1, 2, 3}, {4, 5, 6}}, {}}, PaletteFormat::kRiff),
                 0,
                 PaletteFormat::kRiff,
                 2,
                 1,
                 {4, 5, 6},
                 std::nullopt},
        ReadCase{"Act768WithBytesAbove63",
                 Raw(768, 200),
                 0,
                 PaletteFormat::kAct,
                 256,
                 255,
                 {200, 200, 200},
                 std::nullopt},
        ReadCase{"Act772WithCountAndTransparent",
                 ActWithCount(16, 3),
                 0,
                 PaletteFormat::kAct,
                 16,
                 1,
                 {3, 4, 5},
                 3},
        ReadCase{"Act772WithoutTransparent",
                 ActWithCount(256, 0xFFFF),
                 0,
                 PaletteFormat::kAct,
                 256,
                 0,
                 {0, 1, 2},
                 std::nullopt},
        ReadCase{"Raw768AsSixBits",
                 Raw(768, 63),
                 6,
                 PaletteFormat::kPack,
                 256,
                 0,
                 {255, 255, 255},
                 std::nullopt},
        ReadCase{"Raw768AsEightBits",
                 Raw(768, 63),
                 8,
                 PaletteFormat::kAct,
                 256,
                 0,
                 {63, 63, 63},
                 std::nullopt}),
    CaseName<ReadCase>);

// The message is a fragment that must appear in the error's text, position included, so rewording
// a reader's error means changing the row too.
struct ErrorCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
  int bits;
  const char* message;
};

class PaletteMistakes : public testing::TestWithParam<ErrorCase> {};

TEST_P(PaletteMistakes, NameWhatIsWrongAndWhere) {
  const ErrorCase& c = GetParam();
  try {
    interchange::ReadAnyPalette(c.bytes, c.bits);
    // Reached only when the reader returns normally; without it, wrongly accepted input would pass
    // silently. An exception of a type other than FormatError is not caught here and fails the
    // test as well.
    ADD_FAILURE() << "accepted";
  } catch (const interchange::FormatError& error) {
    EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
        << error.what() << "\nwanted: " << c.message;
  }
}

INSTANTIATE_TEST_SUITE_P(
    EachReader, PaletteMistakes,
    testing::Values(
        ErrorCase{"AmbiguousRaw768", Raw(768, 10), 0, "say which with --bits 6 or --bits 8"},
        ErrorCase{"SixBitsWithALargeByte", Raw(768, 64), 6, "offset 0: byte 64 is above 63"},
        ErrorCase{"GimpComponentOutOfRange", Bytes("GIMP Palette\n1 2 3\n1 256 3\n"), 0,
                  "line 3: green component \"256\" is not a number 0..255"},
        ErrorCase{"GimpShortLine", Bytes("GIMP Palette\n#\n1 2\n"), 0,
                  "line 3: colour line \"1 2\" has 2 fields"},
        ErrorCase{"GimpNoColours", Bytes("GIMP Palette\nName: x\n"), 0, "no colours"},
        ErrorCase{"GimpUnknownChannels", Bytes("GIMP Palette\nChannels: CMYK\n"), 0,
                  "line 2: channels \"CMYK\""},
        ErrorCase{"JascBadVersion", Bytes("JASC-PAL\r\n0200\r\n1\r\n0 0 0\r\n"), 0,
                  "line 2: version must be \"0100\""},
        ErrorCase{"JascFewerThanCounted", Bytes("JASC-PAL\r\n0100\r\n3\r\n0 0 0\r\n"), 0,
                  "ends after 1 colours; line 3 says 3"},
        ErrorCase{"JascMoreThanCounted", Bytes("JASC-PAL\n0100\n1\n0 0 0\n1 1 1\n"), 0,
                  "line 5: more colours than the count 1"},
        ErrorCase{"HexBadLine", Bytes("#000000\n#12345G\n"), 0,
                  "line 2: \"#12345G\" is not a colour"},
        ErrorCase{"HexTooMany", Bytes([] {
                    // Builds 257 valid lines, one more than a palette holds, so the error must
                    // fall on the last line and not on the total.
                    std::string s;
                    for (int i = 0; i < 257; ++i) s += "000000\n";
                    return s;
                  }()),
                  0, "line 257: more than 256 colours"},
        ErrorCase{"RiffWithoutData", Bytes(std::string("RIFF\x04\0\0\0PAL ", 12)), 0,
                  "no \"data\" chunk"},
        ErrorCase{"ActBadCount", ActWithCount(300, 0xFFFF), 0, "offset 768: colour count 300"},
        ErrorCase{"ActTransparentPastCount", ActWithCount(4, 9), 0,
                  "offset 770: transparent entry 9"},
        ErrorCase{"UnknownFormat", Raw(500, 1), 0, "not a palette this reads (500 bytes)"},
        ErrorCase{"Empty", {}, 0, "the file is empty"}),
    CaseName<ErrorCase>);

// Fills a pack palette by formula. Modulo 64 keeps each byte within 0..63, and an entry's three
// components always differ: entry 0 is 0, 37, 10 and entry 1 is 48, 21, 58. Swapped channels
// therefore cannot go unnoticed.
fontlib::Palette EveryValuePalette() {
  fontlib::Palette palette{};
  for (std::size_t i = 0; i < palette.size(); ++i)
    palette[i] = static_cast<std::uint8_t>((i * 37 + i / 3) % 64);
  return palette;
}

std::string FormatName(const testing::TestParamInfo<PaletteFormat>& row) {
  // Indexed by the enum's numeric value, so the order must match PaletteFormat, and a new format
  // needs a name here before it joins the suite.
  const char* names[] = {"Pack", "Act", "Gimp", "Jasc", "Riff", "Hex"};
  return names[static_cast<int>(row.param)];
}

class PackRoundTrip : public testing::TestWithParam<PaletteFormat> {};

// FromPackPalette turns the 6-bit bytes into a colour table, WritePalette and ReadAnyPalette carry
// it through the format, and ToPackPalette brings it back to 6 bits.
TEST_P(PackRoundTrip, PackPaletteComesBackExactly) {
  const fontlib::Palette palette = EveryValuePalette();
  const std::vector<std::uint8_t> written =
      interchange::WritePalette(interchange::FromPackPalette(palette), GetParam(), "x");
  // Pack output is raw 0..63 data and is recognised as such only with depth 6; the other formats
  // hold 8-bit components.
  const interchange::ReadPaletteResult read =
      interchange::ReadAnyPalette(written, GetParam() == PaletteFormat::kPack ? 6 : 8);
  EXPECT_EQ(read.format, GetParam());
  EXPECT_EQ(interchange::ToPackPalette(read.table), palette);
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, PackRoundTrip,
                         testing::Values(PaletteFormat::kPack, PaletteFormat::kAct,
                                         PaletteFormat::kGimp, PaletteFormat::kJasc,
                                         PaletteFormat::kRiff, PaletteFormat::kHex),
                         FormatName);

TEST(PaletteWriting, JascUsesCrlfAndActKeepsCountAndTransparent) {
  // Two colours with entry 1 transparent: a table that a bare 768-byte ACT could not describe.
  interchange::ColourTable table{{{1, 2, 3}, {4, 5, 6}}, 1};
  const std::vector<std::uint8_t> jasc = interchange::WritePalette(table, PaletteFormat::kJasc);
  EXPECT_EQ(std::string(jasc.begin(), jasc.end()), "JASC-PAL\r\n0100\r\n2\r\n1 2 3\r\n4 5 6\r\n");
  const std::vector<std::uint8_t> act = interchange::WritePalette(table, PaletteFormat::kAct);
  // 768 colour bytes plus two 16-bit fields. Offsets 769 and 771 below are the low bytes of the
  // count and the transparent entry.
  ASSERT_EQ(act.size(), 772u);
  EXPECT_EQ(act[769], 2);
  EXPECT_EQ(act[771], 1);
  table.transparent.reset();
  // With all 256 entries used and none transparent there is nothing for the trailing fields to
  // say, so the writer leaves them out.
  table.colours.resize(256);
  EXPECT_EQ(interchange::WritePalette(table, PaletteFormat::kAct).size(), 768u);
}

}  // namespace
