// SPDX-License-Identifier: MIT
// The mouse editor in a real window (Xvfb): F5 opens the live preview, the
// font's own effect in a second window, and a stroke reaches the preview's
// font a moment later; the preview ends with the editor.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/edit/edit_run.h"
#include "tests/support/run.h"
#include "tests/support/wait.h"
#include "tests/support/x_session.h"

namespace {

namespace fs = std::filesystem;
using wintest::WindowedProgram;
using wintest::XServer;

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// The first visible window whose title matches `pattern`, once it is there.
std::string WaitForTitled(const XServer& server, const std::string& pattern) {
  std::string id;
  sktest::WaitUntil([&] {
    id = Trimmed(server.Run("xdotool search --onlyvisible --name '" + pattern +
                            "' 2>/dev/null | head -n 1"));
    return !id.empty();
  });
  return id;
}

// The preview's font: PREVIEW.GLY in the one scratch folder under `temp`.
fs::path PreviewFont(const fs::path& temp) {
  std::error_code ignored;
  for (const fs::directory_entry& entry : fs::directory_iterator(temp, ignored))
    if (entry.path().filename().string().starts_with("scrollkit-preview-"))
      return entry.path() / "PREVIEW.GLY";
  return {};
}

bool PreviewProgramRuns(const XServer& server, const fs::path& temp) {
  // "[s]" keeps pgrep from finding the shell that runs it.
  return !Trimmed(server.Run("pgrep -f '" + (temp / "[s]crollkit-preview-").string() + "'"))
              .empty();
}

std::string LogText(const fs::path& file) {
  const std::vector<std::uint8_t> bytes = sktest::ReadBytes(file);
  return {bytes.begin(), bytes.end()};
}

// Gives `window` the keyboard and waits until it has it: a window that
// opens meanwhile may take it.
bool Focus(const XServer& server, const std::string& window) {
  return sktest::WaitUntil([&] {
    server.Run("xdotool windowfocus " + window + " 2>/dev/null");
    return Trimmed(server.Run("xdotool getwindowfocus 2>/dev/null")) == window;
  });
}

class EditWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!wintest::HaveProgram("Xvfb") || !wintest::HaveProgram("xdotool"))
      GTEST_SKIP() << "Xvfb and xdotool are needed";
    std::string error;
    server_ = XServer::Start(1600, 1200, error);
    ASSERT_NE(server_, nullptr) << error;
    fs::create_directories(temp_.path() / "tmp");
  }
  std::unique_ptr<XServer> server_;
  sktest::TempDir temp_;
};

TEST_F(EditWindowTest, AStrokeReachesTheLivePreviewsFontAndThePreviewEndsWithTheEditor) {
  const edittest::EditFolder folder;
  const fs::path temp = temp_.path() / "tmp";
  const std::vector<std::uint8_t> before = folder.Font();
  auto editor = std::make_unique<WindowedProgram>(
      *server_, "scrollkit", folder.Work(),
      std::vector<std::string>{"TMPDIR=" + temp.string(),
                               "XDG_STATE_HOME=" + folder.State().string()},
      std::vector<std::string>{"edit", edittest::kFontFile});
  const std::string window = WaitForTitled(*server_, "scrollkit edit");
  ASSERT_FALSE(window.empty()) << editor->ErrorOutput();

  ASSERT_TRUE(Focus(*server_, window));
  server_->Run("xdotool key F5");
  const std::string preview = WaitForTitled(*server_, "^simple");
  ASSERT_FALSE(preview.empty()) << "no preview window; " << editor->ErrorOutput();
  // Xvfb has no window manager to place them: the two windows side by side.
  server_->Run("xdotool windowmove --sync " + window + " 0 0");
  server_->Run("xdotool windowmove --sync " + preview + " 960 0");
  const fs::path preview_font = PreviewFont(temp);
  ASSERT_FALSE(preview_font.empty());
  EXPECT_EQ(sktest::ReadBytes(preview_font), before);

  // A stroke of the current colour (1, which the glyph has none of) on the
  // middle of the glyph's pixel (1, 1): picture (208, 224) at 1.5 window
  // pixels a picture pixel. The preview starts again with the new font and
  // opens its window anew.
  server_->Run("xdotool mousemove --window " + window + " 312 336 click 1");
  ASSERT_TRUE(sktest::WaitUntil([&] { return sktest::ReadBytes(preview_font) != before; }))
      << "the preview never got the edited font";
  EXPECT_TRUE(sktest::WaitUntil([&] {
    return PreviewProgramRuns(*server_, temp) && !WaitForTitled(*server_, "^simple").empty();
  })) << "the preview did not start again: "
      << LogText(preview_font.parent_path() / "preview.log");

  // Ctrl+S: what the editor saves is the font the preview plays.
  ASSERT_TRUE(Focus(*server_, window));
  server_->Run("xdotool key ctrl+s");
  ASSERT_TRUE(sktest::WaitUntil([&] { return folder.Font() != before; }))
      << "the stroke was not saved; the editor's title: "
      << server_->Run("xdotool getwindowname " + window) << editor->ErrorOutput();
  EXPECT_EQ(sktest::ReadBytes(preview_font), folder.Font());

  // Ctrl+Q ends the editor (nothing is unsaved), and its preview with it.
  ASSERT_TRUE(Focus(*server_, window));
  server_->Run("xdotool key ctrl+q");
  EXPECT_EQ(editor->WaitForExit(sktest::kGenerousDeadline), 0) << editor->ErrorOutput();
  EXPECT_TRUE(sktest::WaitUntil([&] { return !PreviewProgramRuns(*server_, temp); }))
      << "the preview outlived its editor";
}

}  // namespace
