// SPDX-License-Identifier: MIT
// Scripted edits on the headless editor: the saved file holds exactly the
// expected bytes, and where glyedit can make the same edit from its keys,
// the same bytes as glyedit's save.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/edit/edit_run.h"

namespace edittest {
namespace {

// One table of edits drives two suites. The first plays each row's script, saves, and compares the
// font and palette with the bytes written in the row. The second takes only the rows with glyedit
// keys, makes the edit in both programs on separate folders and compares the two saved fonts,
// which also puts the table's own bytes to the test. Pixels are listed row by row from the top, so
// with the default width of 4 each group of four numbers is one row of "A".
GlyphRecord A(std::vector<std::uint8_t> pixels, std::uint8_t width = 4, std::uint8_t height = 4) {
  return {'A', width, height, std::move(pixels)};
}

// Rows fill these fields by position, so a new field belongs at the end or every row has to
// change. A row without glyedit keys runs in the first suite only.
struct EditCase {
  std::string name;
  std::string script;                 // without the save at its end
  std::vector<GlyphRecord> font;      // the saved font
  std::string glyedit_keys;           // the same edit in glyedit ("" when it cannot make it)
  std::vector<std::uint8_t> palette;  // the saved palette; empty: the palette file stays as it was
};

void PrintTo(const EditCase& c, std::ostream* os) {
  *os << c.name;
}

std::vector<EditCase> EditCases() {
  const GlyphRecord b = BaseB();
  // Entry 1 is (10, 20, 30) in bytes 3 to 5. The palette row clicks one spot once and another
  // twice: the first takes byte 3 from 10 to 11, the second takes byte 5 from 30 to 28.
  std::vector<std::uint8_t> brighter = TestPalette();
  brighter[3] = 11;
  brighter[5] = 28;
  std::vector<std::uint8_t> swapped = TestPalette();
  // Exchanges the three bytes of entry 1 (from byte 3) with those of entry 5 (from byte 15). The
  // pixels of 5 become 1 in the same step, so the glyph looks the same as before.
  for (int k = 0; k < 3; ++k)
    std::swap(swapped[3 + static_cast<std::size_t>(k)], swapped[15 + static_cast<std::size_t>(k)]);
  // In the scripts, g2 g0 is column 2, row 0 of the glyph, while bare numbers are points of the
  // editor's picture and depend on its layout. "A" starts as 0 0 5 5, 0 5 5 0, 5 5 0 0, 5 0 0 0.
  // The fill from (0, 0) reaches just (1, 0) and (0, 1), as the 5s block the way to the other
  // zeros. The moved selection leaves 0 behind and carries its own zeros along: its 0 0 / 0 5
  // lands at (2, 2) and puts the 5 in the last corner.
  return {
      {"PencilStrokeOfTheLeftButton",
       "key B\ndrag g0 g0 g3 g0 left\n",
       {A({1, 1, 1, 1, 0, 5, 5, 0, 5, 5, 0, 0, 5, 0, 0, 0}), b},
       "Space Ins Right Ins Right Ins Right Ins Alt+S Esc",
       {}},
      {"PencilStrokeOfTheRightButtonPaintsColourZero",
       "drag g0 g1 g0 g3 right\n",
       {A({0, 0, 5, 5, 0, 5, 5, 0, 0, 5, 0, 0, 0, 0, 0, 0}), b},
       "Space Down Del Down Del Down Del Alt+S Esc",
       {}},
      {"PickerThenPencil",
       "key I\nclick g2 g0 left\nkey B\ndrag g0 g3 g1 g3 left\n",
       {A({0, 0, 5, 5, 0, 5, 5, 0, 5, 5, 0, 0, 5, 5, 0, 0}), b},
       "Space F2 F2 F2 F2 Down Down Down Right Ins Alt+S Esc",
       {}},
      {"AltClickPicksWithAnyTool",
       "key L\nclick g2 g0 left Alt\ndrag g3 g1 g3 g3 left\n",
       {A({0, 0, 5, 5, 0, 5, 5, 5, 5, 5, 0, 5, 5, 0, 0, 5}), b},
       "",
       {}},
      {"PencilInColourZeroChosenFromThePalette",
       "click 454 22 left\ndrag g2 g0 g3 g0 left\n",
       {A({0, 0, 0, 0, 0, 5, 5, 0, 5, 5, 0, 0, 5, 0, 0, 0}), b},
       "Space Right Right Del Right Del Alt+S Esc",
       {}},
      {"EraserStroke",
       "key E\ndrag g2 g0 g2 g1 left\n",
       {A({0, 0, 0, 5, 0, 5, 0, 0, 5, 5, 0, 0, 5, 0, 0, 0}), b},
       "Space Right Right Del Down Del Alt+S Esc",
       {}},
      {"Line",
       "key L\ndrag g0 g0 g3 g3 left\n",
       {A({1, 0, 5, 5, 0, 1, 5, 0, 5, 5, 1, 0, 5, 0, 0, 1}), b},
       "Space Ins Right Down Ins Right Down Ins Right Down Ins Alt+S Esc",
       {}},
      {"FloodFill",
       "key G\nclick g0 g0 left\n",
       {A({1, 1, 5, 5, 1, 5, 5, 0, 5, 5, 0, 0, 5, 0, 0, 0}), b},
       "Space Ins Right Ins Left Down Ins Alt+S Esc",
       {}},
      {"RectangleOutline",
       "key R\ndrag g0 g0 g3 g2 left\n",
       {A({1, 1, 1, 1, 1, 5, 5, 1, 1, 1, 1, 1, 5, 0, 0, 0}), b},
       "",
       {}},
      {"RectangleFilled",
       "key R R\ndrag g1 g1 g2 g2 left\n",
       {A({0, 0, 5, 5, 0, 1, 1, 0, 5, 1, 1, 0, 5, 0, 0, 0}), b},
       "Space Right Down Ins Right Ins Down Ins Left Ins Alt+S Esc",
       {}},
      {"SelectionMoved",
       "key M\ndrag g0 g0 g1 g1 left\ndrag g0 g0 g2 g2 left\n",
       {A({0, 0, 5, 5, 0, 0, 5, 0, 5, 5, 0, 0, 5, 0, 0, 5}), b},
       "Space Down Right Del Down Down Right Right F2 F2 F2 F2 Ins Alt+S Esc",
       {}},
      {"ShiftRoundLeftIsGlyeditsRotation",
       "key Shift+Left\n",
       {A({0, 5, 5, 0, 5, 5, 0, 0, 5, 0, 0, 5, 0, 0, 0, 5}), b},
       "Space F7 Alt+S Esc",
       {}},
      {"ShiftRoundUpIsGlyeditsRotation",
       "key Shift+Up\n",
       {A({0, 5, 5, 0, 5, 5, 0, 0, 5, 0, 0, 0, 0, 0, 5, 5}), b},
       "Space F5 Alt+S Esc",
       {}},
      {"ShiftRightBringsInColourZero",
       "key Right\n",
       {A({0, 0, 0, 5, 0, 0, 5, 5, 0, 5, 5, 0, 0, 5, 0, 0}), b},
       "",
       {}},
      {"FlipHorizontal",
       "key H\n",
       {A({5, 5, 0, 0, 0, 5, 5, 0, 0, 0, 5, 5, 0, 0, 0, 5}), b},
       "",
       {}},
      {"GrowAtTheRight",
       "key Alt+Right\n",
       {A({0, 0, 5, 5, 0, 0, 5, 5, 0, 0, 5, 5, 0, 0, 0, 5, 0, 0, 0, 0}, 5, 4), b},
       "",
       {}},
      {"GrowAtTheLeftAndShrinkAtTheTop",
       "key Alt+Left Alt+Shift+Up\n",
       {A({0, 0, 5, 5, 0, 0, 5, 5, 0, 0, 0, 5, 0, 0, 0}, 5, 3), b},
       "",
       {}},
      {"UndoTakesBackTheLastStep",
       "key B\ndrag g0 g0 g3 g0 left\nkey H Ctrl+Z\n",
       {A({1, 1, 1, 1, 0, 5, 5, 0, 5, 5, 0, 0, 5, 0, 0, 0}), b},
       "Space Ins Right Ins Right Ins Right Ins Alt+S Esc",
       {}},
      {"RedoBringsItBack",
       "drag g0 g0 g3 g0 left\nkey H Ctrl+Z Ctrl+Shift+Z\n",
       {A({1, 1, 1, 1, 0, 5, 5, 0, 0, 0, 5, 5, 0, 0, 0, 5}), b},
       "",
       {}},
      {"UndoAcrossAGlyphSwitch",
       "drag g0 g0 g0 g0 left\nkey ] Ctrl+Z [ Ctrl+Y Ctrl+Z\n",
       {BaseA(), b},
       "Space Alt+S Esc",
       {}},
      {"PaletteComponentsEditedAsStored",
       "click 612 232 left\nclick 588 264 left\nclick 588 264 left\n",
       {BaseA(), b},
       "",
       brighter},
      {"SwapColoursRemapsPixels",
       "click 514 22 left Shift\n",
       {A({0, 0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 0, 1, 0, 0, 0}), b},
       "",
       swapped},
      {"CopyToAnotherGlyphAndPaste",
       "key Ctrl+C ] Ctrl+V\n",
       {BaseA(), {'B', 3, 3, {0, 0, 5, 0, 5, 5, 5, 5, 0}}},
       "",
       {}},
      {"AddAGlyphAtAnEmptyCode",
       "key ] ] Ins\n",
       {BaseA(), b, {'C', 4, 4, std::vector<std::uint8_t>(16, 0)}},
       "",
       {}},
      {"DeleteAGlyph", "key Ctrl+Del\n", {b}, "", {}},
      {"DuplicateToTheNextFreeCode", "key Ctrl+D\n", {BaseA(), b, {BaseA()}}, "", {}},
  };
}

class ScriptedEdit : public ::testing::TestWithParam<EditCase> {};

TEST_P(ScriptedEdit, SavesTheExpectedBytes) {
  const EditCase& c = GetParam();
  std::vector<GlyphRecord> expected = c.font;
  // The row uses BaseA() for its third record, which still has the code of "A". The copy goes to
  // the first free code after it: 65 and 66 are taken, so it gets 67, "C".
  if (c.name == "DuplicateToTheNextFreeCode") expected[2].code = 'C';
  const EditFolder folder;
  // The scripts leave out the save, so it is added here; both suites do it the same way.
  const EditRun run = folder.Edit(c.script + "key Ctrl+S\n");
  ASSERT_EQ(run.result.exit_code, 0) << run.result.err << run.result.out;
  EXPECT_EQ(run.Status(), "Saved MyFont.GLY");
  EXPECT_EQ(folder.Font(), sktest::FontFileBytes(expected));
  // An empty palette in the row means no change, so the file must still equal the one the folder
  // began with.
  EXPECT_EQ(folder.Palette(), c.palette.empty() ? TestPalette() : c.palette);
  // Just the two files may be there: a temporary or backup file left by the save would show up in
  // this list.
  EXPECT_EQ(folder.Listing(), (std::vector<std::string>{"MyFont.GLY", "MyFont.PAL"}));
  EXPECT_TRUE(folder.StateListing().empty());
}

// The rows glyedit can make from its keys.
std::vector<EditCase> GlyeditCases() {
  std::vector<EditCase> cases;
  // The loop runs over a temporary list that lives until the loop ends, so rows can be moved out
  // of it instead of copied. The keys are checked before the row is moved.
  for (EditCase& c : EditCases())
    if (!c.glyedit_keys.empty()) cases.push_back(std::move(c));
  return cases;
}

class ScriptedEditAsGlyedit : public ::testing::TestWithParam<EditCase> {};

TEST_P(ScriptedEditAsGlyedit, SavesWhatGlyeditSavesForTheSameEdit) {
  const EditCase& c = GetParam();
  // Each program gets a folder of its own with the same base font, so neither sees the other's
  // save.
  const EditFolder ours;
  ASSERT_EQ(ours.Edit(c.script + "key Ctrl+S\n").result.exit_code, 0);
  const EditFolder theirs;
  const sktest::RunResult run = theirs.Glyedit(c.glyedit_keys);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // The fonts are compared with each other and not with the row's bytes, which the first suite
  // checks. The palettes are not compared.
  EXPECT_EQ(ours.Font(), theirs.Font());
}

// The name becomes part of the test's name, so it has to be unique in the table and made of
// letters, digits or underscores.
std::string CaseName(const ::testing::TestParamInfo<EditCase>& param_info) {
  return param_info.param.name;
}

// Each suite builds its own list, so the rows moved out for the second one are not missing from
// the first.
INSTANTIATE_TEST_SUITE_P(Edits, ScriptedEdit, ::testing::ValuesIn(EditCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Edits, ScriptedEditAsGlyedit, ::testing::ValuesIn(GlyeditCases()),
                         CaseName);

}  // namespace
}  // namespace edittest
