// SPDX-License-Identifier: MIT
// The window caption shows what the 320 x 200 screen does not: font file,
// code and character, colour, zoom and a mark for unsaved changes. Runs the
// window host on the tests' own X server; skipped where Xvfb or xdotool is
// missing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/editor/editor_run.h"
#include "tests/support/wait.h"
#include "tests/support/x_session.h"

namespace edtest {
namespace {

class EditorCaption : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!wintest::HaveProgram("Xvfb") || !wintest::HaveProgram("xdotool")) {
      GTEST_SKIP() << "needs Xvfb and xdotool";
    }
    std::string error;
    server_ = wintest::XServer::Start(800, 600, error);
    ASSERT_NE(server_, nullptr) << error;
  }

  // Waits until the window has the wanted title; the last title seen.
  std::string WaitForTitle(const std::string& window, const std::string& wanted) const {
    std::string title;
    sktest::WaitUntil([&] {
      title = server_->Run("xdotool getwindowname " + window + " 2>/dev/null");
      if (!title.empty() && title.back() == '\n') title.pop_back();
      return title == wanted;
    });
    return title;
  }

  void Type(const std::string& window, const std::string& keys) const {
    server_->Run("xdotool windowfocus --sync " + window + " key --delay 30 " + keys);
  }

  std::unique_ptr<wintest::XServer> server_;
};

TEST_F(EditorCaption, ShowsFileCodeColourZoomAndUnsavedMark) {
  const Workspace space(BaseFont());
  wintest::WindowedProgram editor(*server_, "glyedit", space.Work(), {}, {kFontName});
  const std::string window = editor.WaitForWindow();
  ASSERT_FALSE(window.empty()) << editor.ErrorOutput();
  // The help screen is text; the caption comes with the editing screen.
  ASSERT_EQ(WaitForTitle(window, "glyedit"), "glyedit");
  Type(window, "space");
  EXPECT_EQ(WaitForTitle(window, "glyedit - MyFont.GLY - code 65 \"A\" - colour 1 - zoom 3"),
            "glyedit - MyFont.GLY - code 65 \"A\" - colour 1 - zoom 3");
  Type(window, "F2 Insert Next minus");
  EXPECT_EQ(WaitForTitle(window, "glyedit - MyFont.GLY * - code 66 \"B\" - colour 2 - zoom 2"),
            "glyedit - MyFont.GLY * - code 66 \"B\" - colour 2 - zoom 2");
  Type(window, "alt+s");
  EXPECT_EQ(WaitForTitle(window, "glyedit - MyFont.GLY - code 66 \"B\" - colour 2 - zoom 2"),
            "glyedit - MyFont.GLY - code 66 \"B\" - colour 2 - zoom 2");
  Type(window, "Home F1");
  EXPECT_EQ(WaitForTitle(window, "glyedit - MyFont.GLY - code 0 - colour 2 - zoom 2"),
            "glyedit - MyFont.GLY - code 0 - colour 2 - zoom 2");
  Type(window, "Escape");
  EXPECT_EQ(editor.WaitForExit(sktest::kGenerousDeadline), 0) << editor.ErrorOutput();
  EXPECT_EQ(space.FontBytes(), sktest::FontFileBytes(WithPixel(BaseFont(), 'A', 0, 2)));
}

}  // namespace
}  // namespace edtest
