// SPDX-License-Identifier: MIT
// A recorded GIF played back with giflib's reader shows the headless
// snapshots of the same run: the right pictures, colours and delays.
#include <gtest/gtest.h>

#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "tests/recording/gif_decode.h"
#include "tests/support/run.h"
#include "tests/support/snapshot_picture.h"
#include "vpc/base/exit_status.h"
#include "vpc/capture/gif_recorder.h"
#include "vpc/capture/picture.h"
#include "vpc/core/machine.h"

namespace sktest {
namespace {

// The snapshot as the canvas shows it: its picture stretched or shrunk by a
// whole factor to the canvas size, pixel by pixel.
std::vector<std::uint8_t> OnCanvas(const Snapshot& snapshot, int width, int height) {
  const vpc::Picture picture = vpc::RenderPicture(StateOf(snapshot), 1);
  std::vector<std::uint8_t> canvas(static_cast<std::size_t>(width * height * 3));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int sx = x * picture.width / width;
      const int sy = y * picture.height / height;
      for (int c = 0; c < 3; ++c) {
        canvas[static_cast<std::size_t>((y * width + x) * 3 + c)] =
            picture.rgb[static_cast<std::size_t>((sy * picture.width + sx) * 3 + c)];
      }
    }
  }
  return canvas;
}

struct Expected {
  std::vector<std::uint8_t> canvas;
  int delay = 0;
  std::string shows;  // which snapshot, for failure messages
};

// What the recording must show, worked out from the dump: every second
// retrace (3,3,3,3,3,3,2 hundredths), a keyboard read that changed the
// screen (a pause), the final screen of a run with neither; a picture equal
// to the one before lengthens it.
std::vector<Expected> ExpectedFrames(const fs::path& dump, int width, int height) {
  std::vector<Expected> frames;
  std::uint64_t retraces = 0;
  std::uint64_t kept = 0;
  for (const std::string& line : ReadEvents(dump)) {
    std::istringstream words(line);
    std::string kind;
    int n = 0;
    words >> kind >> n;
    if (kind != "retrace" && kind != "read") continue;
    if (kind == "retrace" && retraces++ % 2 != 0) continue;
    const fs::path file = kind == "retrace" ? FrameFile(dump, n) : ReadFile(dump, n);
    Expected frame{OnCanvas(ReadSnapshot(file), width, height), 0, line};
    const bool same = !frames.empty() && frames.back().canvas == frame.canvas;
    if (kind == "retrace") {
      const int delay = vpc::RetraceDelay(kept++);
      if (same) {
        frames.back().delay += delay;
        continue;
      }
      frame.delay = delay;
    } else {
      if (same) continue;
      frame.delay = vpc::kKeyPause;
    }
    frames.push_back(std::move(frame));
  }
  if (frames.empty()) {
    frames.push_back(
        {OnCanvas(ReadSnapshot(dump / "final.vga"), width, height), vpc::kKeyPause, "final"});
  }
  return frames;
}

struct RecordingCase {
  const char* name;
  const char* program;
  std::vector<std::string> options;  // before the program
  std::vector<std::string> args;     // the program's command line
  int scale;
  bool palette_animated;  // some frames need colour tables of their own
};

void PrintTo(const RecordingCase& c, std::ostream* out) {
  *out << c.name;
}

class GifRecording : public ::testing::TestWithParam<RecordingCase> {};

TEST_P(GifRecording, PlaysTheSnapshotsOfTheSameRun) {
  const RecordingCase& c = GetParam();
  if (!fs::exists(BuildDir() / c.program)) GTEST_SKIP() << c.program << " is not built";
  TempDir dir;
  for (const char* data : {"FONT000.GLY", "FONT000.PAL"}) CopyDataFile(data, dir.path());
  const fs::path gif_file = dir / "run.gif";
  const fs::path dump = dir / "dump";
  std::vector<std::string> args{"run",   "--headless",      "--dump",  dump.string(),
                                "--gif", gif_file.string(), "--scale", std::to_string(c.scale)};
  args.insert(args.end(), c.options.begin(), c.options.end());
  args.push_back(c.program);
  args.insert(args.end(), c.args.begin(), c.args.end());
  // The editor works on a copy of a font; the demos find theirs in the build.
  const fs::path cwd = std::string(c.program) == "glyedit" ? dir.path() : BuildDir();
  const RunResult run = RunScrollkit(args, cwd);
  ASSERT_TRUE(run.exit_code == 0 || run.exit_code == vpc::exit_status::kKeysRanOut) << run.err;

  const Gif gif = DecodeGif(gif_file);
  EXPECT_TRUE(gif.loops);
  const std::vector<Expected> expected = ExpectedFrames(dump, gif.width, gif.height);
  ASSERT_EQ(gif.frames.size(), expected.size());
  int local = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const GifFrame& frame = gif.frames[i];
    SCOPED_TRACE("frame " + std::to_string(i) + " shows " + expected[i].shows);
    EXPECT_TRUE(frame.canvas == expected[i].canvas);
    EXPECT_EQ(frame.delay, expected[i].delay);
    EXPECT_TRUE(frame.do_not_dispose);
    EXPECT_FALSE(frame.transparent);
    if (frame.local_colours) ++local;
  }
  if (c.palette_animated) {
    EXPECT_GT(local, 0) << "a changed DAC needs a frame's own colour table";
  }
}

// A headless run of a demo ends after its frame N; the GIF then lasts the
// 701 retraces' 10 seconds and stores little more than the scrolling rows.
TEST(GifRecording, TenSecondsOfADemoPlayForTenSecondsAndStaySmall) {
  TempDir dir;
  const fs::path gif_file = dir / "simple.gif";
  const RunResult run = RunScrollkit(
      {"run", "--headless", "--frames", "701", "--gif", gif_file.string(), "simple"}, BuildDir());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const Gif gif = DecodeGif(gif_file);
  EXPECT_EQ(gif.width, 320);
  EXPECT_EQ(gif.height, 200);
  // 351 kept retraces: 50 rounds of 3,3,3,3,3,3,2 and one 3.
  const int total = std::accumulate(gif.frames.begin(), gif.frames.end(), 0,
                                    [](int sum, const GifFrame& f) { return sum + f.delay; });
  EXPECT_EQ(total, 50 * 20 + 3);
  ASSERT_GT(gif.frames.size(), 2u);
  for (std::size_t i = 1; i < gif.frames.size(); ++i) {
    EXPECT_LE(gif.frames[i].height, 40) << "frame " << i << " stores more than the strip";
    EXPECT_FALSE(gif.frames[i].local_colours);
  }
  EXPECT_LT(fs::file_size(gif_file), 2'000'000u);
}

// Keys for the editor: leave the help screen, step through glyphs, paint,
// rotate, the light view on and off, Escape.
const std::vector<std::string> kEditorKeys{
    "--keys", "Space PgDn PgDn PgUp Right Down Ins Right Ins F2 Down Ins F5 F8 F9 PgDn F9 Esc"};

INSTANTIATE_TEST_SUITE_P(
    Runs, GifRecording,
    ::testing::Values(RecordingCase{"simple", "simple", {"--frames", "40"}, {}, 1, false},
                      RecordingCase{"simple_scaled", "simple", {"--frames", "9"}, {}, 3, false},
                      RecordingCase{"flybar", "flybar", {"--frames", "60"}, {}, 1, true},
                      RecordingCase{"bars", "bars", {"--frames", "60"}, {}, 2, true},
                      RecordingCase{"showtext", "showtext", {"--keys", "Space"}, {}, 1, false},
                      // Text help screen first, then graphics: a mode change in the middle.
                      RecordingCase{"editor", "glyedit", kEditorKeys, {"FONT000"}, 1, true},
                      // Neither a retrace nor a read: the final screen alone.
                      RecordingCase{"editor_usage", "glyedit", {}, {}, 1, false}),
    [](const ::testing::TestParamInfo<RecordingCase>& param) { return param.param.name; });

}  // namespace
}  // namespace sktest
