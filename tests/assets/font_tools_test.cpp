// SPDX-License-Identifier: MIT
// The font text format, the decompiler and `scrollkit font`: sources compile
// to the same bytes they were decompiled from, and damage is named exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/assets/capture.h"
#include "tests/support/case_names.h"
#include "tests/support/run.h"
#include "tools/fontlib/font_file.h"
#include "tools/fontlib/font_source.h"
#include "tools/fontlib/palette_source.h"

namespace {

using sktest::BuildDir;
using sktest::ReadBytes;
using sktest::TempDir;
using sktest::WriteBytes;

// Checks the font and palette text formats and the `scrollkit font` commands, largely by round
// trips: bytes become source text, are compiled again and must come out identical. The pack tests
// read fonts from the build folder, so those must be built beforehand. Other cases make small
// fonts in memory; the info and asset compiler tests share TwoRecordFont, whose offsets 20 and 29
// are written into the expected messages. Commands run in this process through RunFontCommand,
// except in the asset compiler test and the last test, which start programs and look at their exit
// codes.
struct FontFiles {
  const char* font;
  const char* palette;
};

// Every font the pack builds: the six the demos open and the two images.
const FontFiles kPackFonts[] = {
    {"FONT000.GLY", "FONT000.PAL"},
    {"FONT003.GLY", "FONT003.PAL"},
    {"FONT005.GLY", "FONT005.PAL"},
    {"FONT010.GLY", "FONT010.PAL"},
    {"FONT018.GLY", "FONT018.PAL"},
    {"FONT099.GLY", "FONT099.PAL"},
    {"assets/linked/linked.GLY", "assets/linked/linked.PAL"},
    {"assets/pingpong/pingpong.GLY", "assets/pingpong/pingpong.PAL"},
};

// Holds no state; the parameter names a font and its palette, both relative to the build folder.
class PackFontRoundTrip : public ::testing::TestWithParam<FontFiles> {};

TEST_P(PackFontRoundTrip, DecompileThenCompileGivesTheSameBytes) {
  TempDir dir;
  const auto font = (BuildDir() / GetParam().font).string();
  const auto palette = (BuildDir() / GetParam().palette).string();
  const std::vector<std::uint8_t> original = ReadBytes(font);
  // A file of 20 bytes or fewer has no glyph records, so its round trip would prove little.
  ASSERT_GT(original.size(), 20u);

  // With the palette (keys by brightness) and without it (keys by index).
  for (const bool with_palette : {true, false}) {
    SCOPED_TRACE(with_palette ? "with palette" : "without palette");
    std::vector<std::string> args = {"decompile", font};
    // The palette is a positional argument and goes directly after the font, ahead of the options.
    if (with_palette) args.push_back(palette);
    args.insert(args.end(), {"-o", (dir / "font.gly.txt").string(), "--palette-out",
                             (dir / "font.pal.txt").string()});
    // Takes `--palette-out` and its path, the last two arguments, off again when no palette is
    // given. The font.pal.txt of the first pass stays in the folder for the check after the loop.
    if (!with_palette) args.resize(args.size() - 2);
    const CommandResult decompiled = RunFontCommand(args);
    ASSERT_EQ(decompiled.status, 0) << decompiled.err;
    const CommandResult compiled = RunFontCommand(
        {"compile", (dir / "font.gly.txt").string(), "-o", (dir / "AGAIN.GLY").string()});
    ASSERT_EQ(compiled.status, 0) << compiled.err;
    EXPECT_EQ(ReadBytes(dir / "AGAIN.GLY"), original);
  }
  const CommandResult palette_back = RunFontCommand(
      {"compile", (dir / "font.pal.txt").string(), "-o", (dir / "AGAIN.PAL").string()});
  ASSERT_EQ(palette_back.status, 0) << palette_back.err;
  EXPECT_EQ(ReadBytes(dir / "AGAIN.PAL"), ReadBytes(palette));
}

// GoogleTest allows no dots or slashes in a case name, so the font paths cannot serve as names
// unchanged.
INSTANTIATE_TEST_SUITE_P(EveryFont, PackFontRoundTrip, ::testing::ValuesIn(kPackFonts),
                         [](const auto& test_case) {
                           return sktest::CaseName(test_case.param.font);
                         });

// A font with everything the format allows: foreign signature bytes, a code
// outside the table, a 0-wide record, a later record replacing an earlier
// one, and more distinct colours than the legend has characters (hex rows).
TEST(FontSource, UnusualFontsRoundTripByteForByte) {
  fontlib::FontFile font;
  // Differs from the standard signature, so the source text has to carry these bytes itself for
  // the round trip to hold.
  font.signature.assign(20, 0x41);
  font.signature[3] = 0x00;
  font.records.push_back({65, 3, 2, {1, 2, 3, 4, 5, 6}, 0});
  font.records.push_back({200, 1, 1, {9}, 0});
  // 0 x 7 gives no pixel bytes, yet the record's three header bytes must survive.
  font.records.push_back({66, 0, 7, {}, 0});
  // Both records of code 65 have to be kept, in order; merging them would change the bytes.
  font.records.push_back({65, 2, 1, {0, 255}, 0});
  fontlib::FontFile many = font;
  fontlib::GlyphRecord all{90, 16, 16, {}, 0};
  // 16 x 16 = 256 pixels, so each palette index occurs exactly once in this glyph.
  for (int i = 0; i < 256; ++i) all.pixels.push_back(static_cast<std::uint8_t>(i));
  many.records.push_back(all);

  for (const fontlib::FontFile* f : {&font, &many}) {
    const std::vector<std::uint8_t> bytes = fontlib::FontBytes(*f);
    // The bytes pass through ReadFont first, so the binary reader is tested along with the two
    // source functions.
    const std::string source = fontlib::FontSource(fontlib::ReadFont(bytes).font, std::nullopt);
    EXPECT_EQ(fontlib::FontBytes(fontlib::ParseFontSource(source)), bytes) << source;
  }
  // Proves that the hex form was really used; the round trip alone would not show which form the
  // rows took.
  EXPECT_NE(fontlib::FontSource(many, std::nullopt).find(" hex"), std::string::npos);
}

TEST(FontSource, ShortFilesKeepTheirFewBytes) {
  // Nothing at all, a signature cut short and a whole signature without records: none of them
  // counts as damage.
  for (std::size_t size : {0u, 7u, 20u}) {
    std::vector<std::uint8_t> bytes(fontlib::kFontSignature.begin(),
                                    fontlib::kFontSignature.begin() + static_cast<long>(size));
    const fontlib::FontReadResult read = fontlib::ReadFont(bytes);
    EXPECT_FALSE(read.damage);
    const std::string source = fontlib::FontSource(read.font, std::nullopt);
    EXPECT_EQ(fontlib::FontBytes(fontlib::ParseFontSource(source)), bytes) << size;
  }
}

TEST(FontSource, MistakesNameTheirLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"glyph 65 2x2\n..\n.\n", "line 3: row of glyph 65 has 1 characters, expected 2"},
      {"glyph 65 2x2\n..\n", "has too few rows"},
      {"glyph 65 2x1\n.z\n", "line 2: character 'z' has no key line"},
      {"key a 300\n", "line 1: palette index \"300\" is not a number 0..255"},
      {"\nglyph 256 1x1\n.\n", "line 2: code \"256\""},
      {"glyph 65 2\n", "line 1: size must be WIDTHxHEIGHT"},
      {"sprite 1\n", "line 1: unknown line \"sprite\""},
      {"signature 00 01\nglyph 65 1x1\n.\n", "no room for glyph records"},
  };
  for (const Case& c : cases) {
    try {
      fontlib::ParseFontSource(c.text);
      // Reached only if nothing was thrown. ADD_FAILURE records the failure and lets the remaining
      // cases run, where FAIL would leave the test.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const fontlib::SourceError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
          << error.what() << " / wanted: " << c.message;
    }
  }
}

TEST(PaletteSource, RoundTripsAndCountsEntries) {
  fontlib::Palette palette{};
  // The products are cut to 8 bits, so entry 37 holds 259 - 256 = 3. Since 7 is odd, the 768
  // entries cover every byte value.
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint8_t>(i * 7);
  EXPECT_EQ(fontlib::ParsePaletteSource(fontlib::PaletteSource(palette)), palette);
  // A complete colour, but one of 256; the next text fails within its first colour.
  EXPECT_THROW(fontlib::ParsePaletteSource("1 2 3\n"), fontlib::SourceError);
  EXPECT_THROW(fontlib::ParsePaletteSource("1 2\n"), fontlib::SourceError);
  std::string too_many;
  // One colour more than the 256 a palette holds.
  for (int i = 0; i < 257; ++i) too_many += "0 0 0\n";
  EXPECT_THROW(fontlib::ParsePaletteSource(too_many), fontlib::SourceError);
}

// Two records: "A" 3x2 at offset 20 and "B" 2x2 at offset 29.
std::vector<std::uint8_t> TwoRecordFont() {
  // The signature fills bytes 0 to 19, A takes 3 + 6 bytes (20 to 28) and B takes 3 + 4 (29 to
  // 35), 36 in all. Changing a size here shifts the offsets and cuts that the tests below spell
  // out.
  return sktest::FontFileBytes({{65, 3, 2, {1, 2, 3, 4, 5, 6}}, {66, 2, 2, {7, 8, 9, 10}}});
}

TEST(FontInfo, ListsEachRecordOfASoundFile) {
  TempDir dir;
  WriteBytes(dir / "TWO.GLY", TwoRecordFont());
  const CommandResult info = RunFontCommand({"info", (dir / "TWO.GLY").string()});
  EXPECT_EQ(info.status, 0) << info.err;
  // The spacing is part of the expected text, so a change to the column widths of the listing
  // fails here.
  EXPECT_NE(info.out.find("    20    65     A    3x2"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("    29    66     B    2x2"), std::string::npos) << info.out;
  // Counts codes with a glyph against the 62 codes, 32 to 93, that have a table entry.
  EXPECT_NE(info.out.find("2 of the 62 codes"), std::string::npos) << info.out;
  EXPECT_EQ(info.out.find("damaged"), std::string::npos);
}

// A record can be cut after its code byte, its width byte, its height byte or
// inside its pixel bytes; `info` says which, at which offset, and fails.
TEST(FontInfo, NamesEachOfTheFourCutsOfARecord) {
  struct Cut {
    std::size_t keep;  // bytes of the file kept
    const char* what;
  };
  // B starts at 29: keeping 30 bytes leaves its code, 31 adds the width, 32 the height, and 34 two
  // of its four pixels.
  const Cut cuts[] = {
      {30,
       "damaged at offset 29 (file ends at 30): record of code 66 \"B\" ends after its code "
       "byte: width, height and pixels missing"},
      {31,
       "damaged at offset 29 (file ends at 31): record of code 66 \"B\" ends after its width "
       "byte: height and pixels missing"},
      {32,
       "damaged at offset 29 (file ends at 32): record of code 66 \"B\" (2x2) ends after its "
       "height byte: all 4 pixel bytes missing"},
      {34,
       "damaged at offset 29 (file ends at 34): record of code 66 \"B\" (2x2) ends inside "
       "its pixel bytes: 2 of 4 present"},
  };
  TempDir dir;
  for (const Cut& cut : cuts) {
    SCOPED_TRACE(cut.keep);
    std::vector<std::uint8_t> bytes = TwoRecordFont();
    bytes.resize(cut.keep);
    WriteBytes(dir / "CUT.GLY", bytes);
    const CommandResult info = RunFontCommand({"info", (dir / "CUT.GLY").string()});
    EXPECT_EQ(info.status, 1);
    EXPECT_NE(info.out.find(cut.what), std::string::npos) << info.out;
    // The sound record ahead of the cut must still be listed.
    EXPECT_NE(info.out.find("    20    65     A    3x2"), std::string::npos) << info.out;
    // The damage is expected on the error stream as well as in the listing checked above.
    EXPECT_NE(info.err.find("damaged at offset 29"), std::string::npos) << info.err;
    // A damaged file is no source for a sheet or a decompile either.
    EXPECT_EQ(RunFontCommand({"decompile", (dir / "CUT.GLY").string()}).status, 1);
  }
}

TEST(FontInfo, MissingFileFails) {
  const CommandResult info = RunFontCommand({"info", "/nonexistent/NOPE.GLY"});
  EXPECT_EQ(info.status, 1);
  EXPECT_NE(info.err.find("cannot open /nonexistent/NOPE.GLY"), std::string::npos);
}

TEST(FontSheet, DrawsAPictureOfEveryGlyphAndThePalette) {
  TempDir dir;
  const CommandResult sheet =
      RunFontCommand({"sheet", (BuildDir() / "FONT005.GLY").string(),
                      (BuildDir() / "FONT005.PAL").string(), "-o", (dir / "sheet.png").string()});
  ASSERT_EQ(sheet.status, 0) << sheet.err;
  const std::vector<std::uint8_t> png = ReadBytes(dir / "sheet.png");
  // Ends the test on a short file before the indexed reads below could run past its end.
  ASSERT_GT(png.size(), 8u);
  // Only the letters in the PNG signature are compared; the picture's content is not examined
  // here.
  EXPECT_EQ(png[1], 'P');
  EXPECT_EQ(png[2], 'N');
  EXPECT_EQ(png[3], 'G');
  // /dev/null reads as an empty file, so the palette has 0 of its 768 bytes.
  const CommandResult short_palette =
      RunFontCommand({"sheet", (BuildDir() / "FONT005.GLY").string(), "/dev/null", "-o",
                      (dir / "x.png").string()});
  EXPECT_EQ(short_palette.status, 1);
  EXPECT_NE(short_palette.err.find("needs 768"), std::string::npos) << short_palette.err;
}

// The asset compiler refuses an asset image whose font part does not end
// exactly where its last record does.
TEST(AssetCompiler, RefusesAnImageWhoseLastRecordRunsPastItsEnd) {
  TempDir dir;
  std::vector<std::uint8_t> font = TwoRecordFont();
  // B keeps 3 of its 4 pixels: the record should reach offset 36, but the file ends at 35.
  font.pop_back();
  WriteBytes(dir / "CUT.GLY", font);
  WriteBytes(dir / "P.PAL", std::vector<std::uint8_t>(768, 0));
  WriteBytes(dir / "GOOD.GLY", TwoRecordFont());
  // Both runs name the same image.cpp; the good font goes last, so the text read afterwards is
  // from its run.
  const auto assetc = [&](const std::string& glyphs) {
    return sktest::RunProgram("tools/assetc/assetc",
                              {"image", (dir / glyphs).string(), (dir / "P.PAL").string(),
                               "LinkedAssets", "-o", (dir / "image.cpp").string()},
                              dir.path());
  };
  const sktest::RunResult bad = assetc("CUT.GLY");
  EXPECT_NE(bad.exit_code, 0);
  EXPECT_NE(bad.err.find("the last record would run past the font image: offset 29"),
            std::string::npos)
      << bad.err;
  const sktest::RunResult good = assetc("GOOD.GLY");
  EXPECT_EQ(good.exit_code, 0) << good.err;
  const std::vector<std::uint8_t> text = ReadBytes(dir / "image.cpp");
  // 20 + 9 + 7 = 36 bytes: the font part without the palette.
  EXPECT_NE(std::string(text.begin(), text.end()).find("LinkedAssetsFontBytes = 36;"),
            std::string::npos);
}

}  // namespace

namespace {

// The same report through the scrollkit executable: the exit status reaches
// the shell.
TEST(FontInfo, ScrollkitExitsNonZeroOnADamagedFile) {
  TempDir dir;
  std::vector<std::uint8_t> bytes = TwoRecordFont();
  // 29 + 3 header bytes + 1 pixel byte = 33, hence "1 of 4 present" below.
  bytes.resize(33);
  WriteBytes(dir / "CUT.GLY", bytes);
  // The bare file name resolves only with the temporary folder as the current one, so that folder
  // is passed along.
  const sktest::RunResult info = sktest::RunScrollkit({"font", "info", "CUT.GLY"}, dir.path());
  EXPECT_EQ(info.exit_code, 1);
  EXPECT_NE(info.out.find("damaged at offset 29"), std::string::npos) << info.out << info.err;
  EXPECT_NE(info.out.find("ends inside its pixel bytes: 1 of 4 present"), std::string::npos);
}

}  // namespace
