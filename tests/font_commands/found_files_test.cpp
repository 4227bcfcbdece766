// SPDX-License-Identifier: MIT
// What `scrollkit font` finds by itself and what it recognises: a palette
// given to `info`, the palette beside a font for `sheet`, the file a source
// compiles to without -o, and palette sources whose values are over 63.
#include <gtest/gtest.h>

#include "tests/font_commands/case_name.h"
#include "tests/font_commands/fixtures.h"
#include "tests/font_commands/tool_run.h"
#include "vpc/base/exit_status.h"

namespace {

using fonttest::RunTool;
using fonttest::ToolRun;

// One row: a file of `bytes` equal bytes of value `fill`, the exit status `info` must end with,
// and phrases that must each appear in its output.
struct PaletteInfoCase {
  const char* name;
  std::size_t bytes;
  std::uint8_t fill;
  int status;
  std::vector<std::string> said;  // on standard output
};

// A palette is 256 colours of 3 bytes, 768 in all. Fill 7 is within 0..63, so in the first three
// rows only the length varies: 800 leaves 800 - 768 = 32 bytes over and still succeeds, 500 is too
// short and fails. The last row has the right length but all 768 components at 200, which earns a
// hint and still exits with 0.
const PaletteInfoCase kPaletteInfo[] = {
    {"Whole", 768, 7, 0, {"768 bytes", "a palette file: 256 colours", "within 0..63"}},
    {"Longer", 800, 7, 0, {"800 bytes", "the other 32 are never read"}},
    {"CutShort", 500, 7, vpc::exit_status::kFileFailed, {"500 bytes", "it needs 768 bytes"}},
    {"EightBit", 768, 200, 0, {"768 components are over 63", "scrollkit palette convert"}},
};

class PaletteInfoTest : public testing::TestWithParam<PaletteInfoCase> {};

TEST_P(PaletteInfoTest, ReportsAPaletteNotADamagedFont) {
  const sktest::TempDir dir;
  // The parentheses ask for `bytes` copies of `fill`; braces would be read as a list of two
  // elements.
  sktest::WriteBytes(dir / "X.PAL", std::vector<std::uint8_t>(GetParam().bytes, GetParam().fill));
  const ToolRun run = RunTool({"font", "info", "X.PAL"}, dir.path());
  EXPECT_EQ(run.exit_code, GetParam().status) << run.err;
  for (const std::string& words : GetParam().said) {
    EXPECT_NE(run.out.find(words), std::string::npos) << words << "\n" << run.out;
  }
  // This holds for the short file too: it exits with a failure, but must still be described as a
  // palette and not as a broken font.
  EXPECT_EQ(run.out.find("damaged"), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Sizes, PaletteInfoTest, testing::ValuesIn(kPaletteInfo),
                         fonttest::RowName());

// A font file of exactly 768 bytes that does not read as a font: the size
// of a palette is pointed out.
TEST(FontInfo, AMisnamedPaletteIsPointedOut) {
  const sktest::TempDir dir;
  // Only the length links this file to a palette, as its name says font. The hint is therefore
  // expected with the error on standard error, not in a report on standard output.
  sktest::WriteBytes(dir / "X.GLY", std::vector<std::uint8_t>(768, 40));
  const ToolRun run = RunTool({"font", "info", "X.GLY"}, dir.path());
  EXPECT_EQ(run.exit_code, vpc::exit_status::kFileFailed);
  EXPECT_NE(run.err.find("768 bytes, the size of a palette file"), std::string::npos) << run.err;
}

struct SheetCase {
  const char* name;
  const char* font;
  const char* palette;  // beside the font, or nullptr
  bool drawn;
};

// The palette's extension follows the case of the font's: F.GLY goes with F.PAL and f.gly with
// f.pal. A font without an extension goes with the upper-case one.
const SheetCase kSheets[] = {
    {"UpperCase", "F.GLY", "F.PAL", true},
    {"LowerCase", "f.gly", "f.pal", true},
    {"NoExtension", "F", "F.PAL", true},
    {"NoPaletteBeside", "F.GLY", nullptr, false},
};

class SheetPaletteTest : public testing::TestWithParam<SheetCase> {};

// The font sits in a subfolder while the tool runs in the folder above, so a search of the working
// directory instead of the font's folder would find no palette of that name.
TEST_P(SheetPaletteTest, TakesThePaletteBesideTheFont) {
  const sktest::TempDir dir;
  fonttest::MakeGoodFiles(dir.path());
  std::filesystem::create_directory(dir / "fonts");
  std::filesystem::copy_file(dir / "GOOD.GLY", dir / "fonts" / GetParam().font);
  if (GetParam().palette)
    std::filesystem::copy_file(dir / "GOOD.PAL", dir / "fonts" / GetParam().palette);
  const std::string font = (dir / "fonts" / GetParam().font).string();
  const ToolRun run = RunTool({"font", "sheet", font, "-o", "x.png"}, dir.path());
  if (GetParam().drawn) {
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "x.png"));
  } else {
    EXPECT_EQ(run.exit_code, vpc::exit_status::kFileFailed);
    // F.PAL is written out here because the one undrawn row uses F.GLY. Another undrawn row with a
    // different font name would need its own expected path.
    EXPECT_NE(run.err.find("no palette named, and no " + (dir / "fonts" / "F.PAL").string() +
                           " beside the font"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "x.png"));
  }
}

INSTANTIATE_TEST_SUITE_P(Names, SheetPaletteTest, testing::ValuesIn(kSheets), fonttest::RowName());

struct CompileCase {
  const char* name;
  const char* source;  // copied from this good source
  const char* from;
  const char* compiled;
  std::size_t bytes;
};

const CompileCase kCompiles[] = {
    {"FontSource", "NAME.gly.txt", "SRC.gly.txt", "NAME.GLY", 25},
    {"PaletteSource", "NAME.pal.txt", "PAL.pal.txt", "NAME.PAL", 768},
    {"OtherFontName", "other.txt", "SRC.gly.txt", "other.GLY", 25},
    {"OtherPaletteName", "colours", "PAL.pal.txt", "colours.PAL", 768},
};

class CompileBesideTest : public testing::TestWithParam<CompileCase> {};

// The source lies in src and the tool runs in its parent, so output written to the working
// directory would be missed here and fail the test.
TEST_P(CompileBesideTest, WritesBesideTheSourceWithTheRightExtension) {
  const sktest::TempDir dir;
  fonttest::MakeGoodFiles(dir.path());
  std::filesystem::create_directory(dir / "src");
  std::filesystem::copy_file(dir / GetParam().from, dir / "src" / GetParam().source);
  const ToolRun run =
      RunTool({"font", "compile", (dir / "src" / GetParam().source).string()}, dir.path());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::filesystem::path compiled = dir / "src" / GetParam().compiled;
  EXPECT_EQ(sktest::ReadBytes(compiled).size(), GetParam().bytes);
  EXPECT_NE(run.out.find("wrote " + compiled.string()), std::string::npos) << run.out;
  // Two entries are the source and its compiled file; a temporary file left behind would make a
  // third.
  EXPECT_EQ(fonttest::Listing(dir / "src").size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Names, CompileBesideTest, testing::ValuesIn(kCompiles),
                         fonttest::RowName());

// `refusal` is a part of the expected error, and being null it also selects the success branch of
// the test.
struct PaletteSourceCase {
  const char* name;
  std::string text;
  const char* refusal;  // nullptr: compiles
};

const PaletteSourceCase kPaletteSources[] = {
    {"SixtyThreeIsTheLargest", fonttest::PaletteSourceWith(5, 63), nullptr},
    {"OverSixtyThreeIsRefusedWithItsLine", fonttest::PaletteSourceWith(5, 200),
     "line 7: 200 is over 63"},
    {"PointsToTheConverter", fonttest::PaletteSourceWith(0, 64), "'scrollkit palette convert'"},
    {"RawKeepsBytesOverSixtyThree", "raw\n" + fonttest::PaletteSourceWith(5, 200), nullptr},
    {"RawStillEndsAt255", "raw\n" + fonttest::PaletteSourceWith(5, 256),
     "line 8: an entry is three numbers 0..255"},
    {"RawAfterTheFirstEntry", "0 0 0\nraw\n", "line 2: \"raw\" must come before the first entry"},
};

class PaletteSourceRangeTest : public testing::TestWithParam<PaletteSourceCase> {};

TEST_P(PaletteSourceRangeTest, AcceptsSixBitValuesOrRaw) {
  const sktest::TempDir dir;
  sktest::WriteBytes(dir / "P.pal.txt", {GetParam().text.begin(), GetParam().text.end()});
  const ToolRun run = RunTool({"font", "compile", "P.pal.txt"}, dir.path());
  if (GetParam().refusal == nullptr) {
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(sktest::ReadBytes(dir / "P.PAL").size(), 768u);
  } else {
    EXPECT_EQ(run.exit_code, vpc::exit_status::kFileFailed);
    EXPECT_NE(run.err.find(GetParam().refusal), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "P.PAL"));
  }
}

INSTANTIATE_TEST_SUITE_P(Values, PaletteSourceRangeTest, testing::ValuesIn(kPaletteSources),
                         fonttest::RowName());

// A palette file may hold any bytes: its decompiled source says "raw" and
// compiles back to the same file.
TEST(PaletteSourceRange, AnyPaletteFileDecompilesAndCompilesBack) {
  const sktest::TempDir dir;
  fonttest::MakeGoodFiles(dir.path());
  std::vector<std::uint8_t> palette(768);
  // The cast keeps the product modulo 256: i = 51 gives 255 and i = 52 gives 260 - 256 = 4. As 5
  // is odd, the 768 bytes run through each byte value exactly three times, so many are over 63.
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint8_t>(i * 5);
  sktest::WriteBytes(dir / "ANY.PAL", palette);
  ASSERT_EQ(RunTool({"font", "decompile", "GOOD.GLY", "ANY.PAL", "-o", "g.txt", "--palette-out",
                     "ANY.pal.txt"},
                    dir.path())
                .exit_code,
            0);
  const ToolRun run = RunTool({"font", "compile", "ANY.pal.txt", "-o", "BACK.PAL"}, dir.path());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Comparing every byte, not just the size, shows that values over 63 come back neither scaled
  // nor clipped.
  EXPECT_EQ(sktest::ReadBytes(dir / "BACK.PAL"), palette);
}

}  // namespace
