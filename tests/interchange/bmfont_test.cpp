// SPDX-License-Identifier: MIT
// BMFont descriptors as other tools write them, in text, XML and binary:
// what is read, what is passed over, and where a mistake is named.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/interchange/command.h"
#include "tools/interchange/bmfont.h"
#include "tools/interchange/format_error.h"

namespace {

using interchange::BmFont;
using interchange::BmFormat;

// As AngelCode's BMFont writes it, with a kerning section.
const std::string kBmFontTool = BmFontToolDescriptor("Arial Black", 256);

// Other tools: names with spaces left unquoted, CRLF, blank lines, keys and
// tags BMFont does not write, no kerning section.
const char kOtherTool[] =
    "info face=Comic Sans MS size=24 bold=1 charset= unicode=1 padding=1,1,1,1 spacing=-2,-2\r\n"
    "\r\n"
    "common lineHeight=24 base=20 scaleW=64 scaleH=64 pages=1 packed=0 extra=7\r\n"
    "page id=0 file=my font page.png\r\n"
    "distanceField fieldType=none distanceRange=0\r\n"
    "\r\n"
    "char id=65 x=1 y=2 width=10 height=12 xoffset=0 yoffset=8 xadvance=11 page=0 chnl=15 "
    "letter=\"A\"\r\n";

// Both quote styles, an escaped ampersand in the face and self-closing tags with and without a
// space before the slash all have to be accepted. There is no kernings element, so the Xml row
// expects 0 kerning pairs.
const char kXml[] =
    "<?xml version=\"1.0\"?>\n<!-- BMFont -->\n<font>\n"
    "  <info face=\"A &amp; B\" size=\"32\" unicode=\"1\" padding=\"0,0,0,0\" spacing=\"1,1\"/>\n"
    "  <common lineHeight=\"32\" base=\"26\" scaleW=\"256\" scaleH=\"256\" pages=\"1\" "
    "packed=\"0\"/>\n"
    "  <pages><page id=\"0\" file='page 0.png'/></pages>\n"
    "  <chars count=\"1\">\n"
    "    <char id=\"65\" x=\"10\" y=\"20\" width=\"20\" height=\"22\" xoffset=\"-1\" "
    "yoffset=\"4\" xadvance=\"19\" page=\"0\" chnl=\"15\" />\n"
    "  </chars>\n</font>\n";

// One descriptor and what reading it must yield. The three last_ values belong to the final
// character in file order; for the BMFont tool's descriptor that is id 65 after the space.
struct ReadCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
  BmFormat format;
  const char* face;
  const char* page;
  std::size_t chars;
  int last_x, last_yoffset, last_xadvance;
  std::size_t kernings;
};

class BmFontReading : public testing::TestWithParam<ReadCase> {};

TEST_P(BmFontReading, ReadsWhatTheFontNeeds) {
  const ReadCase& c = GetParam();
  const interchange::BmReadResult read = interchange::ReadBmFont(c.bytes);
  EXPECT_EQ(read.format, c.format);
  const BmFont& font = read.font;
  EXPECT_EQ(font.info.face, c.face);
  // Stop here if page 0 is absent: at() below would otherwise throw and hide which check failed.
  ASSERT_EQ(font.pages.count(0), 1u);
  EXPECT_EQ(font.pages.at(0), c.page);
  // Fatal on a mismatch, because back() on an empty vector is undefined.
  ASSERT_EQ(font.chars.size(), c.chars);
  EXPECT_EQ(font.chars.back().x, c.last_x);
  EXPECT_EQ(font.chars.back().yoffset, c.last_yoffset);
  EXPECT_EQ(font.chars.back().xadvance, c.last_xadvance);
  EXPECT_EQ(font.kernings.size(), c.kernings);
}

// The Binary row is made by reading the text descriptor and writing it out again, so it expects
// the same values as BmFontText, and a fault in the binary writer shows up here as well as one in
// the reader.
INSTANTIATE_TEST_SUITE_P(
    AsToolsWriteThem, BmFontReading,
    testing::Values(
        ReadCase{"BmFontText", Bytes(kBmFontTool), BmFormat::kText, "Arial Black", "arial_0.png", 2,
                 10, 4, 19, 1},
        ReadCase{"UnquotedNamesCrlfExtraKeys", Bytes(kOtherTool), BmFormat::kText, "Comic Sans MS",
                 "my font page.png", 1, 1, 8, 11, 0},
        ReadCase{"Xml", Bytes(kXml), BmFormat::kXml, "A & B", "page 0.png", 1, 10, 4, 19, 0},
        ReadCase{"Binary", interchange::WriteBmFontBinary(interchange::ReadBmFontText(kBmFontTool)),
                 BmFormat::kBinary, "Arial Black", "arial_0.png", 2, 10, 4, 19, 1}),
    CaseName<ReadCase>);

struct ErrorCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
  const char* message;
};

// The first `keep` bytes of a valid binary descriptor. `keep` has to be below the full length,
// since resize would pad with zeros instead of cutting.
std::vector<std::uint8_t> BinaryCut(std::size_t keep) {
  std::vector<std::uint8_t> bytes =
      interchange::WriteBmFontBinary(interchange::ReadBmFontText(kBmFontTool));
  // A binary descriptor starts with 4 bytes of magic and version, and each block with a 5-byte
  // header. Keeping 7 leaves 3 bytes of the first block header. Keeping 40 passes the info block,
  // which ends at 35 with "Arial Black" and its NUL, and the next header, but none of the body
  // that header announces.
  bytes.resize(keep);
  return bytes;
}

class BmFontMistakes : public testing::TestWithParam<ErrorCase> {};

// The wanted message is only a part of the full one, so a row can leave out wording it does not
// care about. An exception of another type is not caught here and fails the test through gtest.
TEST_P(BmFontMistakes, NameWhatAndWhere) {
  try {
    interchange::ReadBmFont(GetParam().bytes);
    // Reached only when the reader returns normally, which is a failure for every row.
    ADD_FAILURE() << "accepted";
  } catch (const interchange::FormatError& error) {
    EXPECT_NE(std::string(error.what()).find(GetParam().message), std::string::npos)
        << error.what() << "\nwanted: " << GetParam().message;
  }
}

// The place is given in the terms of each form: a line for text, line and column for XML, both
// counted from 1, and a byte offset from 0 for binary. So the version byte after 'B', 'M', 'F' is
// at offset 3. In the WindowsFnt row, bytes 00 03 are the little-endian word 0x0300, reported as
// 3.0.
INSTANTIATE_TEST_SUITE_P(
    EachForm, BmFontMistakes,
    testing::Values(
        ErrorCase{
            "WindowsFnt", {0x00, 0x03, 0x10, 0x20}, "a Windows bitmap font (.FNT version 3.0)"},
        ErrorCase{"WindowsFon", Bytes("MZ\x90"), "a Windows program or font resource"},
        ErrorCase{"NotADescriptor", Bytes("hello world\n"), "not a BMFont descriptor"},
        ErrorCase{"TextBadNumber",
                  Bytes("info face=\"x\"\ncommon lineHeight=8 base=8\nchar id=65 x=1 y=two "
                        "width=1 height=1 xadvance=2\n"),
                  "line 3: y=\"two\" is not a whole number"},
        ErrorCase{"TextMissingKey",
                  Bytes("info face=x\ncommon lineHeight=8 base=8\nchar id=65 x=1\n"),
                  "line 3: char has no y="},
        ErrorCase{"TextUnclosedQuote", Bytes("info face=\"x\ncommon lineHeight=8 base=8\n"),
                  "line 1: face= has an unclosed quote"},
        ErrorCase{"TextNoCommon", Bytes("info face=x\n"), "no common line"},
        ErrorCase{"TextBadPadding", Bytes("info face=x padding=1,2\ncommon lineHeight=1 base=1\n"),
                  "line 1: padding=\"1,2\" needs 4 numbers"},
        ErrorCase{"XmlMismatchedTag", Bytes("<font>\n  <info face=\"x\">\n</font>\n"),
                  "line 3, column 1: </font> closes <info>"},
        ErrorCase{"XmlDoctype", Bytes("<?xml version=\"1.0\"?>\n<!DOCTYPE font>\n<font/>"),
                  "line 2, column 1: document type declarations are not read"},
        ErrorCase{"XmlUnknownEntity", Bytes("<font><info face=\"&bogus;\"/></font>"),
                  "unknown entity \"bogus\""},
        ErrorCase{"XmlWrongRoot", Bytes("<svg/>"), "the root element is <svg>"},
        ErrorCase{"BinaryVersion2", {'B', 'M', 'F', 2}, "offset 3: binary BMFont version 2"},
        ErrorCase{"BinaryCutInsideABlock", BinaryCut(40), "runs past the end of the file"},
        ErrorCase{"BinaryCutHeader", BinaryCut(7), "a block header is cut short"}),
    CaseName<ErrorCase>);

TEST(BmFontWriting, TextAndXmlReadBackTheSame) {
  const BmFont font = interchange::ReadBmFontText(kBmFontTool);
  // Both copies are written and read back before the loop body first runs, so an exception from
  // either form ends the test before any comparison.
  for (const BmFont& again : {interchange::ReadBmFontText(interchange::WriteBmFontText(font)),
                              interchange::ReadBmFontXml(interchange::WriteBmFontXml(font))}) {
    EXPECT_EQ(again.info.face, font.info.face);
    EXPECT_EQ(again.pages, font.pages);
    // Guards the index in the next check.
    ASSERT_EQ(again.chars.size(), font.chars.size());
    // The 'A' has the descriptor's only negative offset, so this shows that the sign survives both
    // forms.
    EXPECT_EQ(again.chars[1].xoffset, -1);
    EXPECT_EQ(again.kernings.size(), 1u);
  }
}

}  // namespace
