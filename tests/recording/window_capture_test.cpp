// SPDX-License-Identifier: MIT
// The window host's capture keys in a real X server (Xvfb): Ctrl+F5 writes
// the shown frame as PNGs, Ctrl+Alt+F5 records a GIF, and neither key
// reaches the program, which goes on running.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tests/recording/gif_decode.h"
#include "tests/support/png_read.h"
#include "tests/support/run.h"
#include "tests/support/snapshot_picture.h"
#include "tests/support/wait.h"
#include "tests/support/x_session.h"
#include "vpc/capture/picture.h"

namespace sktest {
namespace {

using namespace std::chrono_literals;

// The window's size at the start: 960 x 720.
constexpr int kWidth = 960;
constexpr int kHeight = 720;

class WindowCapture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!wintest::HaveProgram("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(wintest::HaveProgram("xdotool")) << "xdotool is missing";
    std::string error;
    server_ = wintest::XServer::Start(1280, 1024, error);
    ASSERT_NE(server_, nullptr) << error;
    CopyDataFile("FONT000.GLY", folder_.path());
    CopyDataFile("FONT000.PAL", folder_.path());
  }
  void Press(const std::string& window, const std::string& key) {
    server_->Run("xdotool windowfocus " + window + " 2>/dev/null");
    server_->Run("xdotool key " + key);
  }

  TempDir folder_;
  std::unique_ptr<wintest::XServer> server_;
};

TEST_F(WindowCapture, CtrlF5SavesTheShownFrameAndTheDemoRunsOn) {
  const auto started = std::chrono::steady_clock::now();
  wintest::WindowedProgram simple(*server_, "simple", folder_.path());
  const std::string window = simple.WaitForWindow();
  ASSERT_FALSE(window.empty()) << simple.ErrorOutput();
  ASSERT_TRUE(wintest::WaitForPicture(*server_, window, kWidth, kHeight))
      << "the window shows nothing";
  Press(window, "ctrl+F5");
  ASSERT_TRUE(WaitForFinishedFile(folder_ / "simple-001.png")) << simple.ErrorOutput();
  ASSERT_TRUE(WaitForFinishedFile(folder_ / "simple-001-4x3.png")) << simple.ErrorOutput();
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
  // The demo ends only on a key in its buffer, at its next frame: Ctrl+F5
  // was not one when the window goes on to show new frames after the shot.
  EXPECT_TRUE(wintest::ShowsNewPictures(*server_, window, kWidth, kHeight, 2))
      << "the demo stopped after Ctrl+F5";
  EXPECT_TRUE(simple.Running()) << "Ctrl+F5 reached the program";
  EXPECT_NE(simple.ErrorOutput().find("simple-001.png"), std::string::npos) << simple.ErrorOutput();
  Press(window, "space");
  EXPECT_EQ(simple.WaitForExit(kGenerousDeadline), std::optional<int>(0));

  const PngPicture shot = ReadPng(folder_ / "simple-001.png");
  ASSERT_EQ(shot.width, 320);
  ASSERT_EQ(shot.height, 200);
  const PngPicture wide = ReadPng(folder_ / "simple-001-4x3.png");
  EXPECT_EQ(wide.width * 3, wide.height * 4);  // the window's 4:3 picture

  // The scroll position depends on when the key came: some frame of the
  // headless run shows exactly this picture.
  const int frames = static_cast<int>(seconds.count() + 3) * 71;
  const fs::path dump = folder_ / "dump";
  const RunResult run = RunScrollkit(
      {"run", "--headless", "--frames", std::to_string(frames), "--dump", dump.string(), "simple"},
      folder_.path());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  int equal = 0;
  for (int n = 1; n <= frames && equal == 0; ++n) {
    if (PictureOf(ReadSnapshot(FrameFile(dump, n))).rgb == shot.rgb) equal = n;
  }
  EXPECT_GT(equal, 0) << "no headless frame among the first " << frames << " equals the shot";
}

TEST_F(WindowCapture, CtrlAltF5RecordsAGifOfTheWindow) {
  // An X server takes Ctrl+Alt+F1..F12 for itself (switching consoles)
  // unless told not to; a desktop under Wayland or with that option set
  // passes them on.
  if (!wintest::HaveProgram("setxkbmap")) GTEST_SKIP() << "setxkbmap is not installed";
  server_->Run("setxkbmap -option srvrkeys:none");
  wintest::WindowedProgram simple(*server_, "simple", folder_.path());
  const std::string window = simple.WaitForWindow();
  ASSERT_FALSE(window.empty()) << simple.ErrorOutput();
  ASSERT_TRUE(wintest::WaitForPicture(*server_, window, kWidth, kHeight))
      << "the window shows nothing";
  Press(window, "ctrl+alt+F5");
  ASSERT_TRUE(WaitUntil([&] {
    return simple.ErrorOutput().find("recording simple-001.gif") != std::string::npos;
  })) << simple.ErrorOutput();
  // The length of the recording, from the moment it started; not a wait
  // for anything.
  const auto recording_ends = std::chrono::steady_clock::now() + 1500ms;
  WaitUntil([&] { return std::chrono::steady_clock::now() >= recording_ends; });
  Press(window, "ctrl+alt+F5");
  ASSERT_TRUE(WaitUntil([&] {
    return simple.ErrorOutput().find("wrote simple-001.gif") != std::string::npos;
  })) << simple.ErrorOutput();
  ASSERT_TRUE(WaitForFinishedFile(folder_ / "simple-001.gif")) << simple.ErrorOutput();
  EXPECT_TRUE(simple.Running()) << "Ctrl+Alt+F5 reached the program";
  Press(window, "space");
  EXPECT_EQ(simple.WaitForExit(kGenerousDeadline), std::optional<int>(0));
  EXPECT_NE(simple.ErrorOutput().find("wrote simple-001.gif"), std::string::npos)
      << simple.ErrorOutput();

  const Gif gif = DecodeGif(folder_ / "simple-001.gif");
  EXPECT_EQ(gif.width, 320);
  EXPECT_EQ(gif.height, 200);
  // About 1.5 s of a 35-pictures-a-second recording, give or take the keys.
  EXPECT_GT(gif.frames.size(), 20u);
  int total = 0;
  for (const GifFrame& frame : gif.frames) total += frame.delay;
  EXPECT_GT(total, 100);
  EXPECT_LT(total, 400);
}

}  // namespace
}  // namespace sktest
