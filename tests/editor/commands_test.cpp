// SPDX-License-Identifier: MIT
// The key loop's commands, seen in the font file that Alt+S writes.
#include <gtest/gtest.h>

#include "tests/editor/editor_run.h"
#include "tests/support/case_names.h"
#include "vpc/base/exit_status.h"

namespace edtest {
namespace {

// F3 from colour 1 gives 247, a value no fixture pixel has.
constexpr std::uint8_t kMark = 247;

struct SaveCase {
  std::string name;
  std::string keys;  // typed after the help screen's key; Alt+S Esc follow
  std::vector<GlyphRecord> expected;
};
void PrintTo(const SaveCase& c, std::ostream* os) {
  *os << c.name;
}

// Runs the keys on BaseFont, saves, and compares the whole file.
void ExpectSavedFont(const SaveCase& c, const std::vector<GlyphRecord>& font = BaseFont()) {
  const Workspace space(font);
  const EditorRun run = space.Run("Space " + c.keys + " Alt+S Esc");
  ASSERT_EQ(run.result.exit_code, 0) << run.result.err << run.result.out;
  EXPECT_EQ(space.FontBytes(), sktest::FontFileBytes(c.expected));
}

// ---- Colours: F1/F2 by one, F3/F4 by ten, modulo 256 ----------------------
class EditorColour : public ::testing::TestWithParam<SaveCase> {};
TEST_P(EditorColour, InsertPutsTheCurrentColour) {
  ExpectSavedFont(GetParam());
}

// The cursor is moved to "A"'s second pixel (2), so colour 1 shows as well.
std::vector<GlyphRecord> AWith(std::uint8_t colour) {
  return WithPixel(BaseFont(), 'A', 1, colour);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditorColour,
    ::testing::Values(SaveCase{"StartColourIs1", "Right Ins", AWith(1)},
                      SaveCase{"F1At0Gives255", "F1 F1 Right Ins", AWith(255)},
                      SaveCase{"F2At255Gives0", "F1 F1 F2 Right Ins", AWith(0)},
                      SaveCase{"F3At5Gives251", "F2 F2 F2 F2 F3 Right Ins", AWith(251)},
                      SaveCase{"F4At250Gives4", "F3 F2 F2 F2 F4 Right Ins", AWith(4)},
                      SaveCase{"InsertWithColour0Erases", "F1 Right Ins", AWith(0)},
                      SaveCase{"DeleteErases", "Right Del", AWith(0)},
                      // Plain keys other than + - Escape do nothing.
                      SaveCase{"PlainKeysDoNothing", "x 5 Enter Right Ins", AWith(1)}),
    CaseName());

// ---- Codes: PgUp/PgDn by one modulo 256, Home with a typed key -------------
class EditorCode : public ::testing::TestWithParam<SaveCase> {};
TEST_P(EditorCode, InsertGoesToTheSelectedGlyph) {
  ExpectSavedFont(GetParam());
}

std::vector<GlyphRecord> Marked(std::uint8_t code) {
  return WithPixel(BaseFont(), code, 0, kMark);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditorCode,
    ::testing::Values(
        SaveCase{"StartCodeIsA", "F3 Ins", Marked('A')},
        SaveCase{"PgDnFromA", "F3 PgDn Ins", Marked('B')},
        SaveCase{"PgUpThenPgDnTwice", "F3 PgUp PgDn PgDn Ins", Marked('B')},
        SaveCase{"HomeLowerCaseLetter", "F3 Home b Ins", Marked('B')},
        SaveCase{"HomeUpperCaseLetter", "F3 Home B Ins", Marked('B')},
        SaveCase{"HomeDigit", "F3 Home 1 Ins", Marked('1')},
        SaveCase{"HomePunctuation", "F3 Home ] Ins", Marked(']')},
        // Escape after Home selects code 27 and does not end the editor.
        SaveCase{"HomeEscapeSelects27", "F3 Home Esc " + Repeat("PgDn", 5) + " Ins", Marked(' ')},
        // An extended key after Home selects 0; its scan code (F2: 60) then
        // comes as a plain key and leaves the colour alone.
        SaveCase{"HomeExtendedKeySelects0", "F3 Home F2 " + Repeat("PgDn", 32) + " Ins",
                 Marked(' ')},
        // PgUp at 0 gives 255, and PgDn at 255 gives 0 again.
        SaveCase{"PgUpAt0WrapsTo255", "F3 Home F1 PgUp " + Repeat("PgDn", 33) + " Ins",
                 Marked(' ')},
        // From "]" (93), 195 steps up pass 255 and wrap to 0 on to 32.
        SaveCase{"PgDnPast255WrapsTo0", "F3 Home ] " + Repeat("PgDn", 195) + " Ins", Marked(' ')}),
    CaseName());

// ---- The cursor: limited by the current glyph, never wrapping --------------
class EditorCursor : public ::testing::TestWithParam<SaveCase> {};
TEST_P(EditorCursor, InsertGoesToTheCursorPixel) {
  ExpectSavedFont(GetParam());
}

std::vector<GlyphRecord> AMarked(std::size_t index) {
  return WithPixel(BaseFont(), 'A', index, kMark);
}
const std::string kToCorner = "F3 Right Right Down Down";  // "A" (3 x 3) at column 3, row 3

INSTANTIATE_TEST_SUITE_P(
    Cases, EditorCursor,
    ::testing::Values(
        SaveCase{"UpAndLeftStopAtTheFirstPixel", "F3 Up Left Ins", AMarked(0)},
        SaveCase{"RightStopsAtTheWidth", "F3 Right Right Right Right Ins", AMarked(2)},
        SaveCase{"DownStopsAtTheHeight", "F3 Down Down Down Down Ins", AMarked(6)},
        SaveCase{"RightThenLeft", "F3 Right Right Left Ins", AMarked(1)},
        SaveCase{"LastPixel", kToCorner + " Right Down Ins", AMarked(8)},
        // After a change to a smaller glyph the cursor stays outside it:
        // put writes nothing, Down and Right do nothing, Up and Left move in.
        SaveCase{"OutsideANarrowerGlyphPutsNothing", kToCorner + " Home ] Ins Del", BaseFont()},
        SaveCase{"OutsideStaysOutsideAfterOneStepBack", kToCorner + " Home ] Up Left Ins",
                 BaseFont()},
        SaveCase{"BackInsideByUpAndLeft", kToCorner + " Home ] Down Right Up Up Left Left Ins",
                 Marked(']')},
        SaveCase{"OutsideOnlyByColumn", kToCorner + " PgDn Ins", BaseFont()},
        SaveCase{"BackInsideByLeft", kToCorner + " PgDn Left Ins",
                 WithPixel(BaseFont(), 'B', 5, kMark)}),
    CaseName());

// ---- Commands that find no pixel to change ----------------------------------
class EditorNoPixel : public ::testing::TestWithParam<SaveCase> {};
TEST_P(EditorNoPixel, LeaveTheFontAsItWas) {
  ExpectSavedFont(GetParam());
}

const std::string kEveryPixelCommand = "F3 Ins Del F5 F6 F7 F8 Down Right Ins Del";

INSTANTIATE_TEST_SUITE_P(
    Cases, EditorNoPixel,
    ::testing::Values(SaveCase{"CodeBelow32", "Home F1 " + kEveryPixelCommand, BaseFont()},
                      SaveCase{"Code94", "Home ] PgDn " + kEveryPixelCommand, BaseFont()},
                      SaveCase{"Code255", "Home F1 PgUp " + kEveryPixelCommand, BaseFont()},
                      SaveCase{"CodeInRangeWithoutGlyph", "Home 2 " + kEveryPixelCommand,
                               BaseFont()},
                      SaveCase{"GlyphOfWidth0", "Home C " + kEveryPixelCommand, BaseFont()},
                      SaveCase{"GlyphOfHeight0", "Home D " + kEveryPixelCommand, BaseFont()},
                      // A glyph of one row or one column is its own rotation.
                      SaveCase{"OnePixelGlyph", "Home ] F5 F6 F7 F8", BaseFont()}),
    CaseName());

// ---- Rotations on a 4 x 3 glyph ---------------------------------------------
class EditorRotation : public ::testing::TestWithParam<SaveCase> {};
const std::vector<GlyphRecord> kRotationFont = {
    Glyph('A', 4, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})};
TEST_P(EditorRotation, MovesRowsAndColumnsRound) {
  ExpectSavedFont(GetParam(), kRotationFont);
}

std::vector<GlyphRecord> Rotated(std::vector<std::uint8_t> pixels) {
  return {Glyph('A', 4, 3, std::move(pixels))};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditorRotation,
    ::testing::Values(SaveCase{"Up", "F5", Rotated({5, 6, 7, 8, 9, 10, 11, 12, 1, 2, 3, 4})},
                      SaveCase{"Down", "F6", Rotated({9, 10, 11, 12, 1, 2, 3, 4, 5, 6, 7, 8})},
                      SaveCase{"Left", "F7", Rotated({2, 3, 4, 1, 6, 7, 8, 5, 10, 11, 12, 9})},
                      SaveCase{"Right", "F8", Rotated({4, 1, 2, 3, 8, 5, 6, 7, 12, 9, 10, 11})},
                      SaveCase{"UpHeightTimes", "F5 F5 F5", kRotationFont},
                      SaveCase{"DownHeightTimes", "F6 F6 F6", kRotationFont},
                      SaveCase{"LeftWidthTimes", "F7 F7 F7 F7", kRotationFont},
                      SaveCase{"RightWidthTimes", "F8 F8 F8 F8", kRotationFont},
                      SaveCase{"UpUndoneByDown", "F5 F6", kRotationFont},
                      SaveCase{"DownUndoneByUp", "F6 F5", kRotationFont},
                      SaveCase{"LeftUndoneByRight", "F7 F8", kRotationFont},
                      SaveCase{"RightUndoneByLeft", "F8 F7", kRotationFont},
                      // The cursor and the colour stay; rotation then put.
                      SaveCase{"ThenPut", "F5 Right Ins",
                               Rotated({5, 1, 7, 8, 9, 10, 11, 12, 1, 2, 3, 4})}),
    CaseName());

// Glyphs wider and higher than 100 pixels, up to 255 x 255, rotate whole.
struct LargeCase {
  std::uint8_t width;
  std::uint8_t height;
};
void PrintTo(const LargeCase& c, std::ostream* os) {
  *os << +c.width << "x" << +c.height;
}

class EditorLargeRotation : public ::testing::TestWithParam<LargeCase> {};

TEST_P(EditorLargeRotation, EveryDirectionMovesTheWholeGlyph) {
  const auto [width, height] = GetParam();
  std::vector<std::uint8_t> pixels;
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c)
      pixels.push_back(static_cast<std::uint8_t>(1 + (r * 7 + c * 3) % 250));
  }
  const GlyphRecord original = Glyph('A', width, height, pixels);
  // Each direction: pixel (r, c) afterwards is the original at (from_r, from_c).
  struct Direction {
    std::string key;
    int row_step;
    int column_step;
  };
  for (const Direction& d : {Direction{"F5", 1, 0}, Direction{"F6", -1, 0}, Direction{"F7", 0, 1},
                             Direction{"F8", 0, -1}}) {
    const Workspace space(std::vector<GlyphRecord>{original});
    const EditorRun run = space.Run("Space " + d.key + " Alt+S Esc");
    ASSERT_EQ(run.result.exit_code, 0) << d.key << run.result.err;
    const std::vector<GlyphRecord> saved = ParseRecords(space.FontBytes());
    ASSERT_EQ(saved.size(), 1u);
    ASSERT_EQ(saved[0].pixels.size(), pixels.size());
    for (int r = 0; r < height; ++r) {
      for (int c = 0; c < width; ++c) {
        const int from_r = (r + d.row_step + height) % height;
        const int from_c = (c + d.column_step + width) % width;
        ASSERT_EQ(saved[0].pixels[static_cast<std::size_t>(r * width + c)],
                  pixels[static_cast<std::size_t>(from_r * width + from_c)])
            << d.key << " at " << r << "," << c;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, EditorLargeRotation,
                         ::testing::Values(LargeCase{130, 110}, LargeCase{255, 255},
                                           LargeCase{255, 1}, LargeCase{1, 255}),
                         [](const auto& test_case) {
                           return sktest::NumberName("w", test_case.param.width) + "_h" +
                                  std::to_string(test_case.param.height);
                         });

// ---- The light-colours view changes colours, never what is saved -----------
TEST(EditorLightColours, SaveWritesPaletteIndicesAndLeavesThePaletteFile) {
  ExpectSavedFont(SaveCase{"", "F9 F3 Ins", Marked('A')});
  const Workspace space(BaseFont());
  const EditorRun run = space.Run("Space F9 F3 Ins Alt+S Esc");
  ASSERT_EQ(run.result.exit_code, 0);
  EXPECT_EQ(sktest::ReadBytes(space.PaletteFile()), TestPalette());
}

// ---- Ending: Escape discards, Ctrl+Break stops at once ----------------------
TEST(EditorEnd, EscapeDiscardsChangesSinceTheLastSave) {
  const Workspace space(BaseFont());
  const EditorRun run = space.Run("Space F3 Ins Alt+S Right Ins Esc");
  ASSERT_EQ(run.result.exit_code, 0) << run.result.err;
  EXPECT_EQ(space.FontBytes(), sktest::FontFileBytes(Marked('A')));
  EXPECT_EQ(run.Final().mode, 3);
  EXPECT_EQ(run.Events().back(), "exit 0");
}

TEST(EditorEnd, CtrlBreakExits255WithNothingSavedInGraphicsMode) {
  const Workspace space(BaseFont());
  const EditorRun run = space.Run("Space F3 Ins Ctrl+Break");
  EXPECT_EQ(run.result.exit_code, vpc::exit_status::kBreak);
  EXPECT_TRUE(run.result.out.ends_with("^C\n")) << run.result.out;
  EXPECT_EQ(space.FontBytes(), sktest::FontFileBytes(BaseFont()));
  EXPECT_EQ(space.Listing(), (std::vector<std::string>{"MyFont.GLY", "MyFont.PAL"}));
  EXPECT_EQ(run.Final().mode, 19);
  EXPECT_EQ(run.Events().back(), "exit 255");
}

}  // namespace
}  // namespace edtest
