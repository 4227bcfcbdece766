// SPDX-License-Identifier: MIT
// The editor core in-process, on a virtual clock: it draws only when
// something changed, asks before unsaved changes are lost, and writes its
// recovery copy a few seconds after a change.
#include "tools/edit/editor.h"

#include <gtest/gtest.h>

#include "tests/edit/edit_run.h"

namespace edittest {
namespace {

using edit::EditEvent;

// Feeds the editor core hand-made pointer, key, tick and close events and reads back its redraw
// result, status line, model and files. The fixture opens the base font from a fresh folder before
// each test, so a click at (0, 0) turns that pixel from 0 to the current colour 1. Time moves only
// when a test raises now_, and the editor acts on it when the next Tick arrives. Every check on
// the disk compares whole files, with the font expected built from BaseFont().
class EditorCore : public ::testing::Test {
 protected:
  EditorCore() : folder_(), editor_(Options()) {
    EXPECT_TRUE(editor_.OpenAtStart(folder_.Work() / kFontFile));
  }
  // Runs while editor_ is being built, so it may use only members declared above it. The clock is
  // read through `this` at each call, which lets a later change of now_ reach the editor. 3000 is
  // the delay of the recovery copy in the units of now_.
  edit::EditorOptions Options() {
    return {[this] { return now_; }, folder_.State() / "scrollkit", 3000};
  }
  // Asks the editor where the glyph pixel lies, so the tests hold at any zoom, then sends a press
  // and a release (no buttons) at the same point.
  void Click(int gx, int gy, std::uint8_t buttons = EditEvent::kLeftButton) {
    int x = 0, y = 0;
    editor_.GlyphToScreen(gx, gy, x, y);
    editor_.Handle(EditEvent::Pointer(x, y, buttons));
    editor_.Handle(EditEvent::Pointer(x, y, 0));
  }
  void Key(std::uint8_t character, std::uint8_t scan, std::uint8_t modifiers = 0) {
    editor_.Handle(EditEvent::Key(character, scan, modifiers));
  }

  // The order of these members matters: editor_ comes last because its options take the folder's
  // path and a clock that reads now_.
  EditFolder folder_;
  std::uint64_t now_ = 1000;
  edit::Editor editor_;
};

TEST_F(EditorCore, DrawsOnlyWhenSomethingChanged) {
  EXPECT_TRUE(editor_.Redraw());
  EXPECT_FALSE(editor_.Redraw());
  editor_.Handle(EditEvent::Tick());
  EXPECT_FALSE(editor_.Redraw());
  int x = 0, y = 0;
  editor_.GlyphToScreen(1, 1, x, y);
  editor_.Handle(EditEvent::Pointer(x, y, 0));
  EXPECT_TRUE(editor_.Redraw());
  // One screen pixel to the right still falls in glyph pixel (1, 1), so nothing shown changes and
  // no drawing is due.
  editor_.Handle(EditEvent::Pointer(x + 1, y, 0));  // the same glyph pixel
  EXPECT_FALSE(editor_.Redraw());
  Click(1, 1);
  EXPECT_TRUE(editor_.Redraw());
}

TEST_F(EditorCore, StatusLineTellsThePixelUnderThePointerAndItsColour) {
  int x = 0, y = 0;
  editor_.GlyphToScreen(2, 0, x, y);
  editor_.Handle(EditEvent::Pointer(x, y, 0));
  // Pixel (2, 0) of "A" holds 5, and palette entry 5 is (5, 6, 7). The bracketed numbers show the
  // same colour brighter in scale, here four times each component.
  EXPECT_EQ(editor_.StatusLine(), "x 2 y 0  colour 5  R 5 G 6 B 7  (20,24,28)");
}

TEST_F(EditorCore, WheelZoomKeepsTheGlyphPixelUnderThePointer) {
  int x = 0, y = 0;
  editor_.GlyphToScreen(3, 3, x, y);
  const int zoom = editor_.zoom();
  editor_.Handle(EditEvent::Pointer(x, y, 0, 0, -3));
  EXPECT_LT(editor_.zoom(), zoom);
  int nx = 0, ny = 0;
  editor_.GlyphToScreen(3, 3, nx, ny);
  // The new zoom is the tolerance: the pixel may land up to one enlarged glyph pixel away on each
  // axis.
  EXPECT_LE(std::abs(nx - x), editor_.zoom());
  EXPECT_LE(std::abs(ny - y), editor_.zoom());
}

TEST_F(EditorCore, CloseAsksFirstWhenChangesAreUnsaved) {
  Click(0, 0);
  editor_.Handle(EditEvent::Close());
  EXPECT_FALSE(editor_.Finished());
  EXPECT_EQ(editor_.StatusLine(),
            "Unsaved changes: Y saves them first, N discards them, Esc goes back");
  Key(27, 0x01);  // Esc: back to editing
  EXPECT_FALSE(editor_.Finished());
  // Esc took back the question, not the change, so closing must ask again before N can end the
  // editor.
  editor_.Handle(EditEvent::Close());
  Key('n', 0x31);
  EXPECT_TRUE(editor_.Finished());
  EXPECT_EQ(folder_.Font(), sktest::FontFileBytes(BaseFont()));
}

TEST_F(EditorCore, YesSavesBeforeItQuits) {
  Click(0, 0);
  Key(0x11, 0x10, EditEvent::kCtrl);  // Ctrl+Q
  Key('y', 0x15);
  EXPECT_TRUE(editor_.Finished());
  std::vector<GlyphRecord> expected = BaseFont();
  expected[0].pixels[0] = 1;
  EXPECT_EQ(folder_.Font(), sktest::FontFileBytes(expected));
}

TEST_F(EditorCore, RecoveryCopyComesAFewSecondsAfterAChangeAndGoesWithTheSave) {
  Click(0, 0);
  const fs::path copy = editor_.RecoveryFontPath();
  // 2999 is one short of the delay and the next step makes it exactly 3000, so the limit itself
  // already counts as due.
  now_ += 2999;
  editor_.Handle(EditEvent::Tick());
  EXPECT_FALSE(fs::exists(copy));
  now_ += 1;
  editor_.Handle(EditEvent::Tick());
  ASSERT_TRUE(fs::exists(copy));
  std::vector<GlyphRecord> expected = BaseFont();
  expected[0].pixels[0] = 1;
  EXPECT_EQ(sktest::ReadBytes(copy), sktest::FontFileBytes(expected));
  EXPECT_EQ(folder_.Font(), sktest::FontFileBytes(BaseFont()));  // the font is untouched
  Key(0x13, 0x1F, EditEvent::kCtrl);                             // Ctrl+S
  EXPECT_EQ(folder_.Font(), sktest::FontFileBytes(expected));
  EXPECT_TRUE(folder_.StateListing().empty());
}

TEST_F(EditorCore, UndoBackToTheSavedStateRemovesTheRecoveryCopy) {
  Click(0, 0);
  now_ += 3000;
  editor_.Handle(EditEvent::Tick());
  ASSERT_TRUE(fs::exists(editor_.RecoveryFontPath()));
  Key(0x1A, 0x2C, EditEvent::kCtrl);  // Ctrl+Z
  // No Tick is sent after the undo: the copy must go with the undo itself.
  EXPECT_FALSE(fs::exists(editor_.RecoveryFontPath()));
}

TEST_F(EditorCore, AnOpenThatFailsKeepsTheFontThatWasOpen) {
  Click(0, 0);
  std::vector<std::uint8_t> cut = sktest::FontFileBytes(BaseFont());
  // Leaves the 20-byte head, 3 bytes of code, width and height, and 30 - 23 = 7 of the 16 pixel
  // bytes.
  cut.resize(30);
  sktest::WriteBytes(folder_.Work() / "Cut.GLY", cut);
  Key(0x0F, 0x18, EditEvent::kCtrl);  // Ctrl+O
  const std::string name = (folder_.Work() / "Cut.GLY").string();
  // All characters go in with one scan code, so the name field has to take its text from the
  // character.
  for (const char c : name) Key(static_cast<std::uint8_t>(c), 0x02);
  Key(13, 0x1C);
  EXPECT_EQ(editor_.StatusLine(),
            "Unsaved changes: Y saves them first, N discards them, Esc goes back");
  Key('n', 0x31);
  EXPECT_EQ(editor_.StatusLine(), name +
                                      ": record of code 65 \"A\" (4x4) ends inside its pixel "
                                      "bytes: 7 of 16 present (at byte 20)");
  EXPECT_EQ(editor_.path(), folder_.Work() / kFontFile);
  // Answering N must not drop the stroke before the new font has been read: the open failed, so
  // the edited pixel is still there.
  EXPECT_EQ(editor_.model().Glyph('A')->pixels[0], 1);
}

}  // namespace
}  // namespace edittest
