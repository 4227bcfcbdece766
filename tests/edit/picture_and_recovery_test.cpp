// SPDX-License-Identifier: MIT
// The headless editor's picture against a kept fixture, the recovery copy
// after the editor is killed mid-edit, and input it refuses.
#include <gtest/gtest.h>
#include <signal.h>

#include "tests/edit/edit_run.h"
#include "tests/support/background.h"
#include "tests/support/png_read.h"
#include "tests/support/wait.h"

namespace edittest {
namespace {

// Runs the editor as a program of its own on a script and judges it by what it leaves behind: exit
// status, messages, picture, font, palette and the listing of the state folder. Tests that need a
// recovery copy start the editor more than once on one EditFolder, since the copy lies in that
// folder's state directory and has to outlive the first run. The fixtures are found through the
// source directory set at build time, so the current directory does not matter.
const fs::path kFixtures = fs::path(SCROLLKIT_SOURCE_DIR) / "tests" / "edit" / "fixtures";

// Strokes, a line, a fill, a rectangle, a selection moved, a resize and a
// palette edit, with the pointer resting on the canvas.
const char kPictureScript[] =
    "key B\n"
    "drag g0 g0 g3 g0 left\n"
    "key L\n"
    "drag g0 g3 g3 g1 left\n"
    "key G\n"
    "click g3 g3 right\n"
    "key R R\n"
    "drag g1 g1 g2 g2 left\n"
    "key M\n"
    "drag g0 g0 g1 g1 left\n"
    "drag g0 g0 g1 g0 left\n"
    "key Alt+Right\n"
    "click 612 232 left\n"
    "move g2 g1\n";

TEST(EditPicture, ScriptedEditLooksAsTheFixture) {
  const EditFolder folder;
  // The picture goes outside the work folder, so it does not lie among the font files.
  const fs::path png = folder.Work() / ".." / "edit.png";
  const EditRun run = folder.Edit(kPictureScript, png.string());
  ASSERT_EQ(run.result.exit_code, 0) << run.result.err;
  const sktest::PngPicture got = sktest::ReadPng(png);
  const sktest::PngPicture want = sktest::ReadPng(kFixtures / "scripted_edit.png");
  ASSERT_EQ(got.width, 640);
  ASSERT_EQ(got.height, 480);
  // Compared pixel for pixel without any tolerance, so a wanted change to the editor's look needs
  // a new fixture picture.
  EXPECT_EQ(got.rgb, want.rgb) << "compare " << png << " with the fixture";
}

TEST(EditRecovery, CopyAfterAKillMidEditIsRestoredIdentical) {
  const EditFolder folder;
  // The stroke and the flip are left unsaved, the wait lets the recovery delay pass, and "hold"
  // keeps the editor running so that there is a process to kill.
  const std::string script = "key B\ndrag g0 g0 g3 g0 left\nkey H\nwait 3000\nhold\n";
  sktest::WriteBytes(folder.ScriptFile(), std::vector<std::uint8_t>(script.begin(), script.end()));
  std::vector<GlyphRecord> expected = BaseFont();
  // The stroke fills the top row with 1, then the flip mirrors each row: 5 5 0 0 becomes 0 0 5 5,
  // and 5 0 0 0 becomes 0 0 0 5.
  expected[0].pixels = {1, 1, 1, 1, 0, 5, 5, 0, 0, 0, 5, 5, 0, 0, 0, 5};
  fs::path copy;
  {
    sktest::Background editor({"scrollkit", EditArgs(folder), folder.Work(), {}, {}});
    // The kill follows as soon as this name shows up, so by then the rest of the copy has to be
    // complete for the restore below to work.
    ASSERT_TRUE(sktest::WaitUntil([&] {
      for (const std::string& name : folder.StateListing())
        if (name.ends_with(".recovery.GLY.path")) return true;
      return false;
    })) << editor.Err();
    // SIGKILL cannot be caught, so the editor gets no chance to save or tidy up. The wait after it
    // makes sure that nothing is still being written when the files are read.
    editor.Signal(SIGKILL);
    ASSERT_TRUE(editor.WaitForEnd().has_value());
  }
  EXPECT_EQ(folder.Font(), sktest::FontFileBytes(BaseFont()));
  // R here answers the offer made at the start; in the normal tools the same key chooses the
  // rectangle.
  const EditRun restored = folder.Edit("key R\nkey Ctrl+S\n");
  ASSERT_EQ(restored.result.exit_code, 0) << restored.result.err;
  EXPECT_EQ(folder.Font(), sktest::FontFileBytes(expected));
  EXPECT_EQ(folder.Palette(), TestPalette());
  EXPECT_TRUE(folder.StateListing().empty());
}

TEST(EditRecovery, IsOfferedAtTheNextStartAndCanBeDiscarded) {
  const EditFolder folder;
  // This run ends normally with its script, without a save, and still leaves the copy for the next
  // start.
  ASSERT_EQ(folder.Edit("drag g0 g0 g1 g0 left\nwait 3000\n").result.exit_code, 0);
  EXPECT_FALSE(folder.StateListing().empty());
  // An empty script gives no answer to the offer, and the copy has to survive that, since the next
  // run still finds one to discard.
  const EditRun offered = folder.Edit("");
  EXPECT_EQ(offered.Status(),
            "An unsaved recovery copy of this font is kept: R restores it, D discards it, Esc "
            "waits");
  const EditRun discarded = folder.Edit("key D\n");
  EXPECT_EQ(discarded.Status(), "Recovery copy discarded");
  EXPECT_TRUE(folder.StateListing().empty());
  EXPECT_EQ(folder.Font(), sktest::FontFileBytes(BaseFont()));
}

struct BadInputCase {
  std::string name;
  std::vector<std::uint8_t> font;  // empty: no font file
  std::vector<std::uint8_t> palette;
  std::string status;  // {} stands for the work folder
};
// Makes GoogleTest print a case by its name instead of dumping its font and palette bytes.
void PrintTo(const BadInputCase& c, std::ostream* os) {
  *os << c.name;
}

class EditBadInput : public ::testing::TestWithParam<BadInputCase> {};

TEST_P(EditBadInput, OneMessageNothingOpenedNothingWritten) {
  const BadInputCase& c = GetParam();
  const EditFolder folder(c.font, c.palette);
  // An empty font stands for a missing file, so it is removed before the listing is taken;
  // otherwise the later comparison would expect it.
  if (c.font.empty()) fs::remove(folder.Work() / kFontFile);
  const std::vector<std::string> before = folder.Listing();
  // The script goes on to draw, save and wait longer than the recovery delay, so an editor that
  // had opened anything would leave a trace in one of the two folders.
  const EditRun run = folder.Edit("drag g0 g0 g3 g0 left\nkey Ctrl+S\nwait 5000\n");
  EXPECT_EQ(run.result.exit_code, 65);
  EXPECT_EQ(run.result.err, "scrollkit edit: " + c.status + "\n");
  EXPECT_EQ(folder.Listing(), before);
  if (!c.font.empty()) {
    EXPECT_EQ(folder.Font(), c.font);
  }
  EXPECT_TRUE(folder.StateListing().empty());
}

std::vector<BadInputCase> BadInputCases() {
  // "A" takes 3 + 16 bytes after the 20-byte head, so "B" starts at byte 39. Two bytes less leave
  // 7 of its 9 pixels.
  std::vector<std::uint8_t> cut = sktest::FontFileBytes(BaseFont());
  cut.resize(cut.size() - 2);
  return {
      {"DamagedFont", cut, TestPalette(),
       "MyFont.GLY: record of code 66 \"B\" (3x3) ends inside its pixel bytes: 7 of 9 present "
       "(at byte 39)"},
      {"PaletteTooShort", sktest::FontFileBytes(BaseFont()), std::vector<std::uint8_t>(700, 1),
       "MyFont.PAL: palette file has 700 bytes, needs 768"},
      {"NoFontFile", {}, TestPalette(), "cannot open MyFont.GLY: No such file or directory"},
  };
}

INSTANTIATE_TEST_SUITE_P(Rows, EditBadInput, ::testing::ValuesIn(BadInputCases()),
                         [](const ::testing::TestParamInfo<BadInputCase>& param_info) {
                           return param_info.param.name;
                         });

}  // namespace
}  // namespace edittest

namespace edittest {
namespace {

// A BMFont descriptor opens through font import's code, and saving it under
// the .GLY name offered gives what `scrollkit font import` writes.
TEST(EditForeignFont, BmFontOpensAsFontImportMakesIt) {
  const EditFolder folder;
  // Runs in the work folder, so plain file names are enough. A failed command is reported but does
  // not stop the test.
  const auto scrollkit = [&](const std::vector<std::string>& args) {
    const sktest::RunResult run = sktest::RunScrollkit(args, folder.Work());
    EXPECT_EQ(run.exit_code, 0) << run.err;
  };
  scrollkit({"font", "export", kFontFile, kPaletteFile, "-o", "Out.fnt"});
  // Makes the reference files under another name, so the editor's Out.GLY and Out.PAL cannot
  // overwrite them.
  scrollkit({"font", "import", "Out.fnt", "-o", "Ref.GLY", "--palette-out", "Ref.PAL"});
  // Enter alone accepts the file name offered; the script needs no Ctrl+S.
  const EditRun run = folder.Edit("key Enter\n", "", "Out.fnt");
  ASSERT_EQ(run.result.exit_code, 0) << run.result.err;
  EXPECT_EQ(run.Status(), "Saved Out.GLY");
  EXPECT_EQ(sktest::ReadBytes(folder.Work() / "Out.GLY"),
            sktest::ReadBytes(folder.Work() / "Ref.GLY"));
  EXPECT_EQ(sktest::ReadBytes(folder.Work() / "Out.PAL"),
            sktest::ReadBytes(folder.Work() / "Ref.PAL"));
}

}  // namespace
}  // namespace edittest
