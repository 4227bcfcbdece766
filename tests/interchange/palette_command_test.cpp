// SPDX-License-Identifier: MIT
// `scrollkit palette convert` and `show`: the output format follows the
// name, a failure writes nothing, and the swatch picture shows each colour.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/interchange/command.h"
#include "tests/support/run.h"
#include "tools/interchange/png_image.h"
#include "vpc/capture/picture.h"

namespace {

using sktest::BuildDir;
using sktest::ReadBytes;
using sktest::TempDir;
using sktest::WriteBytes;

// Runs the palette commands on files in a fresh temporary folder and checks the exit status, the
// printed text and what is left on disk. Three tables drive conversion: one takes a pack palette
// to another file and back, one provokes failures, and one varies the name and bytes of a raw
// palette to see whether it is read as 6-bit or 8-bit. Single tests cover padding, replacing a
// file, the help text and the swatch picture. FONT010.PAL and FONT000.PAL come from the build
// folder, so they have to exist there before the tests run.
struct OutputCase {
  const char* name;
  const char* file;
  // Arguments added to the end of the first conversion only, such as a --format that overrides
  // what the name .pal would give.
  std::vector<std::string> extra;
  const char* starts_with;      // the written file's first bytes
  std::size_t size;             // 0: any
  const char* back_bits = "8";  // what the written file holds, for reading it back
};

class PaletteConvertOutput : public testing::TestWithParam<OutputCase> {};

TEST_P(PaletteConvertOutput, FormatFollowsTheNameAndComesBackExactly) {
  const OutputCase& c = GetParam();
  TempDir dir;
  const std::string pack = (BuildDir() / "FONT010.PAL").string();
  const std::string out = (dir / c.file).string();
  // The source is declared 6-bit outright, so this suite does not rest on how a raw file's name is
  // interpreted.
  std::vector<std::string> args = {"palette", "convert", pack, out, "--bits", "6"};
  args.insert(args.end(), c.extra.begin(), c.extra.end());
  const CommandOutcome converted = RunScrollkitCommand(args);
  ASSERT_EQ(converted.status, 0) << converted.err;
  const std::vector<std::uint8_t> written = ReadBytes(out);
  // Where starts_with is empty this compares two empty strings and the size check does the work,
  // as raw and hex files have no signature.
  const std::string head(c.starts_with);
  EXPECT_EQ(std::string(written.begin(), written.begin() + static_cast<long>(head.size())), head);
  if (c.size != 0) {
    EXPECT_EQ(written.size(), c.size);
  }
  // And back to the pack's format: the same 768 bytes.
  const CommandOutcome back = RunScrollkitCommand(
      {"palette", "convert", out, (dir / "BACK.PAL").string(), "--bits", c.back_bits});
  ASSERT_EQ(back.status, 0) << back.err;
  // Exact return is possible because widening to 8 bits loses nothing. With the formulas the help
  // text states, 32 becomes (32*255+31)/63 = 130, and 130 becomes (130*63+127)/255 = 32 again.
  EXPECT_EQ(ReadBytes(dir / "BACK.PAL"), ReadBytes(pack));
}

// A hex line is six digits and a line end, hence 256 * 7 bytes. The RIFF size is 24 bytes of
// headers plus 256 entries of four bytes, 1048 in all. The last case writes 6-bit data, so it
// alone overrides back_bits.
INSTANTIATE_TEST_SUITE_P(
    EveryFormat, PaletteConvertOutput,
    testing::Values(
        OutputCase{"Gimp", "x.gpl", {}, "GIMP Palette\nName: x\n", 0},
        OutputCase{"Act", "x.act", {}, "", 768}, OutputCase{"Hex", "x.hex", {}, "", 256 * 7},
        OutputCase{"JascByFormat", "x.pal", {"--format", "jasc"}, "JASC-PAL\r\n0100\r\n256\r\n", 0},
        OutputCase{"RiffByFormat", "x.pal", {"--format", "riff"}, "RIFF", 1048},
        OutputCase{"PackByLowerCaseName", "x.pal", {}, "", 768, "6"}),
    CaseName<OutputCase>);

struct FailureCase {
  const char* name;
  std::string input;  // the input file's text ("" for the ambiguous raw palette)
  const char* output;
  // 64 for an output name that gives no format, 1 for the cases where a file's content or the
  // target itself is at fault.
  int status;
  const char* message;
};

class PaletteConvertFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(PaletteConvertFailure, NamesTheFileAndWritesNothing) {
  const FailureCase& c = GetParam();
  TempDir dir;
  // A raw palette named .PAL is read as the pack's 6-bit one; named .act it is ambiguous.
  const std::string in = (dir / (c.input.empty() ? "IN.act" : "IN.PAL")).string();
  if (c.input.empty()) {
    // Each byte is 5, which is valid both as a 6-bit and as an 8-bit component, so the content
    // cannot settle the question.
    WriteBytes(in, std::vector<std::uint8_t>(768, 5));
  } else {
    WriteBytes(in, Bytes(c.input));
  }
  // Made in every case, though one case targets it, and before the listing below so that it counts
  // as already there. Opening a FIFO for writing normally blocks until a reader appears, so the
  // command has to refuse it rather than try.
  mkfifo((dir / "fifo.gpl").c_str(), 0600);
  const std::vector<std::string> before = FolderNames(dir.path());
  const CommandOutcome result =
      RunScrollkitCommand({"palette", "convert", in, (dir / c.output).string()});
  EXPECT_EQ(result.status, c.status);
  EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  // A partly written output or a leftover temporary file would appear here as an extra name.
  EXPECT_EQ(FolderNames(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Each, PaletteConvertFailure,
    testing::Values(FailureCase{"AmbiguousRawAsksForBits", "", "out.gpl", 1,
                                "IN.act: 768 raw bytes, all 0..63"},
                    FailureCase{"DamagedGimpNamesLine", "GIMP Palette\n1 2 3\nx 2 3\n", "out.act",
                                1, "IN.PAL: line 3: red component \"x\""},
                    FailureCase{"UnknownOutputName", "GIMP Palette\n1 2 3\n", "out.txt", 64,
                                "cannot tell the palette format from the name"},
                    FailureCase{"FifoTargetRefused", "GIMP Palette\n1 2 3\n", "fifo.gpl", 1,
                                "fifo.gpl: it is a FIFO, not a regular file"},
                    FailureCase{"MissingFolderIsNamed", "GIMP Palette\n1 2 3\n", "no/such.gpl", 1,
                                "does not exist"}),
    CaseName<FailureCase>);

struct RawNameCase {
  const char* name;
  const char* file;  // the raw 768-byte input's name
  // Repeated through all 768 bytes. 63 is the largest 6-bit value and 64 the smallest that rules
  // 6-bit out, so these two test both sides of the limit.
  std::uint8_t fill;
  // Either empty, leaving the choice to the name and the bytes, or an explicit --bits pair. It is
  // passed to convert and show alike.
  std::vector<std::string> bits;
  int status;
  const char* line;      // in the output line (status 0) or the message
  const char* label;     // the format the line of `palette show` names
  bool by_name_note;     // the line says the name decided 6-bit
  std::uint8_t written;  // the written .hex's first red component, as two hex digits' value
};

class PaletteRawByName : public testing::TestWithParam<RawNameCase> {};

TEST_P(PaletteRawByName, APalNamedFileOfSmallBytesIsSixBitAndSaysSo) {
  const RawNameCase& c = GetParam();
  TempDir dir;
  const std::string in = (dir / c.file).string();
  WriteBytes(in, std::vector<std::uint8_t>(768, c.fill));
  std::vector<std::string> args = {"palette", "convert", in, (dir / "out.hex").string()};
  args.insert(args.end(), c.bits.begin(), c.bits.end());
  const CommandOutcome converted = RunScrollkitCommand(args);
  ASSERT_EQ(converted.status, c.status) << converted.err;
  // A refused input has no converted file to inspect, so the case ends once the message is
  // checked.
  if (c.status != 0) {
    EXPECT_NE(converted.err.find(c.line), std::string::npos) << converted.err;
    return;
  }
  EXPECT_NE(converted.out.find(c.line), std::string::npos) << converted.out;
  // Comparing the search result with the flag checks both ways: the note has to appear when the
  // name decided, and has to be absent when --bits or a high byte did.
  EXPECT_EQ(converted.out.find("--bits 8 reads it as 8-bit") != std::string::npos, c.by_name_note)
      << converted.out;
  const std::vector<std::uint8_t> hex = ReadBytes(dir / "out.hex");
  // Stops the test before the next line reads two characters from a shorter file.
  ASSERT_GE(hex.size(), 2u);
  // The first two hex digits are the red component of entry 0. A fill of 32 read as 6-bit is
  // written as "82", which is 130; a fill of 63 gives 255 as 6-bit but stays 63 as 8-bit.
  EXPECT_EQ(std::stoi(std::string(hex.begin(), hex.begin() + 2), nullptr, 16), c.written);

  // `palette show` reads it the same way.
  std::vector<std::string> show = {"palette", "show", in, "-o", (dir / "s.png").string()};
  show.insert(show.end(), c.bits.begin(), c.bits.end());
  const CommandOutcome shown = RunScrollkitCommand(show);
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_NE(shown.out.find(c.label), std::string::npos) << shown.out;
  EXPECT_EQ(shown.out.find("--bits 8 reads it as 8-bit") != std::string::npos, c.by_name_note)
      << shown.out;
}

// In the expected lines, a semicolon after the format or colour count means that the note about
// --bits follows, while a closing bracket means that the line ends its remark there.
INSTANTIATE_TEST_SUITE_P(
    EachName, PaletteRawByName,
    testing::Values(
        RawNameCase{"UpperCasePal",
                    "FONT003.PAL",
                    63,
                    {},
                    0,
                    "(pack .PAL (6-bit), 256 colours;",
                    "(pack .PAL (6-bit);",
                    true,
                    255},
        RawNameCase{
            "LowerCasePal", "font.pal", 32, {}, 0, "pack .PAL (6-bit)", "pack .PAL", true, 130},
        RawNameCase{
            "MixedCasePal", "Font.Pal", 0, {}, 0, "pack .PAL (6-bit)", "pack .PAL", true, 0},
        RawNameCase{"PalWithBitsEightIsEightBit",
                    "FONT003.PAL",
                    63,
                    {"--bits", "8"},
                    0,
                    "(Adobe .act, 256 colours)",
                    "(Adobe .act)",
                    false,
                    63},
        RawNameCase{"PalWithBitsSixSaysNothingMore",
                    "FONT003.PAL",
                    63,
                    {"--bits", "6"},
                    0,
                    "(pack .PAL (6-bit), 256 colours)",
                    "(pack .PAL (6-bit))",
                    false,
                    255},
        RawNameCase{"PalWithAHighByteIsEightBit",
                    "FONT003.PAL",
                    64,
                    {},
                    0,
                    "(Adobe .act, 256 colours)",
                    "(Adobe .act)",
                    false,
                    64},
        RawNameCase{"OtherNameStillAsks",
                    "FONT003.raw",
                    63,
                    {},
                    1,
                    "FONT003.raw: 768 raw bytes, all 0..63",
                    "",
                    false,
                    0}),
    CaseName<RawNameCase>);

TEST(PaletteConvert, ShortPaletteIsPaddedWithBlackAndSaysSo) {
  TempDir dir;
  WriteBytes(dir / "two.hex", Bytes("ff0000\n00ff00\n"));
  const CommandOutcome result = RunScrollkitCommand(
      {"palette", "convert", (dir / "two.hex").string(), (dir / "TWO.PAL").string()});
  ASSERT_EQ(result.status, 0) << result.err;
  // The command succeeds, yet the notice goes to the error stream.
  EXPECT_NE(result.err.find("entries 2..255 are black"), std::string::npos) << result.err;
  std::vector<std::uint8_t> expected(768, 0);
  // Red of entry 0 is byte 0, and green of entry 1 is byte 3 + 1 = 4. Both were ff in the input
  // and become 63, since the name .PAL selects 6-bit output: (255*63+127)/255 = 63.
  expected[0] = 63;
  expected[4] = 63;
  EXPECT_EQ(ReadBytes(dir / "TWO.PAL"), expected);
}

TEST(PaletteConvert, AnExistingTargetIsReplacedWholeWithItsMode) {
  TempDir dir;
  WriteBytes(dir / "in.hex", Bytes("102030\n"));
  WriteBytes(dir / "out.hex", Bytes("old contents\n"));
  // chmod sets the mode exactly, whatever the umask, so the later comparison has a known value to
  // match.
  chmod((dir / "out.hex").c_str(), 0640);
  ASSERT_EQ(RunScrollkitCommand(
                {"palette", "convert", (dir / "in.hex").string(), (dir / "out.hex").string()})
                .status,
            0);
  // The old text is longer than the new one, so writing over it without truncating would leave a
  // tail. The single colour also stays single: hex output is not padded to 256 entries.
  EXPECT_EQ(ReadBytes(dir / "out.hex"), Bytes("102030\n"));
  struct stat info {};
  stat((dir / "out.hex").c_str(), &info);
  // The mask drops the file type bits that st_mode also holds.
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(FolderNames(dir.path()), (std::vector<std::string>{"in.hex", "out.hex"}));
}

// The added 31 and 127 are half of each divisor, rounded down, which makes the integer divisions
// round to the nearest value.
TEST(PaletteHelp, StatesTheFormula) {
  const CommandOutcome help = RunScrollkitCommand({"palette", "convert", "--help"});
  EXPECT_NE(help.out.find("(v*255+31)/63"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("(c*63+127)/255"), std::string::npos) << help.out;
}

TEST(PaletteShow, DrawsEachEntryInItsColourWithItsNumber) {
  TempDir dir;
  const std::string pack = (BuildDir() / "FONT000.PAL").string();
  const CommandOutcome shown = RunScrollkitCommand(
      {"palette", "show", pack, "--bits", "6", "-o", (dir / "swatches.png").string()});
  ASSERT_EQ(shown.status, 0) << shown.err;
  const interchange::PngImage picture = interchange::DecodePng(ReadBytes(dir / "swatches.png"));
  // Sixteen swatches at a pitch of 34 pixels plus a 2-pixel margin make 546 each way.
  ASSERT_EQ(picture.width, 16 * 34 + 2);
  ASSERT_EQ(picture.height, 16 * 34 + 2);
  const std::vector<std::uint8_t> palette = ReadBytes(pack);
  // Picks the first and last entries, a step along the first row, and two entries off the first
  // row and column, so swapped axes would show at entries 1 and 70.
  for (const int entry : {0, 1, 17, 70, 255}) {
    // The swatch's top-left corner is its colour; its middle holds the number.
    const int x = 2 + (entry % 16) * 34;
    // Entry 70 is column 6, row 4, so its corner lies at x = 2 + 6*34 = 206 and y = 2 + 4*34 =
    // 138.
    const int y = 2 + (entry / 16) * 34;
    // Pixels are stored row by row, four bytes each: entry 70 starts at (138*546 + 206) * 4 =
    // 302216.
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) +
                            static_cast<std::size_t>(x)) *
                           4;
    // Compares red, green and blue and leaves out the fourth byte. The pack's bytes are 6-bit, so
    // each is expanded before it is compared with the picture.
    for (std::size_t k = 0; k < 3; ++k)
      EXPECT_EQ(picture.pixels[at + k],
                vpc::ExpandComponent(palette[static_cast<std::size_t>(entry) * 3 + k]))
          << entry;
  }
}

}  // namespace
