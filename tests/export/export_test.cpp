// SPDX-License-Identifier: MIT
// `scrollkit export`: the DOS program it writes, run in DOSBox and recorded,
// shows frame for frame what `scrollkit run --headless --dump` shows; it
// ends on a key in text mode with exit code 0; the size rule; the bytes
// depend only on the show; `scrollkit run` refuses a DOS program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tests/export/avi_frames.h"
#include "tests/export/dosbox_run.h"
#include "tests/support/run.h"
#include "tests/support/x_session.h"

namespace {

namespace fs = std::filesystem;

// The snapshots a headless run writes; the frames compared after lining up.
constexpr int kHeadlessFrames = 700;
constexpr int kComparedFrames = 300;
constexpr int kRecordedFrames = 420;

// DOSBox's cycles for the comparison; bench/export_cycles sets others.
int Cycles() {
  const char* cycles = std::getenv("SCROLLKIT_EXPORT_CYCLES");
  return cycles != nullptr ? std::atoi(cycles) : 3000;
}

struct ExportCase {
  const char* name;
  const char* input;       // a program, or the show file's name
  const char* show;        // the show's text, or nullptr
  const char* program;     // the file export writes
  bool edge_font = false;  // the show's font is EDGE.GLY (below), written beside it
};

// A font for the rules at the edges: no space (the blank one takes the
// size of "A"), no "B", a "C" taller than every strip, a "D" 0 pixels wide.
void WriteEdgeFont(const sktest::TempDir& dir) {
  sktest::WriteBytes(dir / "EDGE.GLY", sktest::FontFileBytes({sktest::NumberedGlyph('A', 6, 12, 1),
                                                              sktest::NumberedGlyph('C', 5, 70, 9),
                                                              {'D', 0, 5, {}}}));
  std::vector<std::uint8_t> palette(768);
  for (std::size_t i = 0; i < palette.size(); ++i)
    palette[i] = static_cast<std::uint8_t>(i * 7 % 64);
  sktest::WriteBytes(dir / "EDGE.PAL", palette);
}

void PrintTo(const ExportCase& row, std::ostream* out) {
  *out << row.name;
}

class ExportInDosbox : public testing::TestWithParam<ExportCase> {};

bool Black(const sktest::IndexedFrame& frame) {
  std::array<bool, 256> used{};
  for (const std::uint8_t pixel : frame.pixels) used[pixel] = true;
  for (std::size_t i = 0; i < 256; ++i) {
    if (used[i] && (frame.dac[3 * i] | frame.dac[3 * i + 1] | frame.dac[3 * i + 2]) != 0)
      return false;
  }
  return true;
}

bool Same(const sktest::IndexedFrame& frame, const sktest::Snapshot& snapshot) {
  for (std::size_t i = 0; i < 768; ++i) {
    if (frame.dac[i] != (snapshot.dac[i] & 63)) return false;
  }
  return std::equal(frame.pixels.begin(), frame.pixels.end(), snapshot.video.begin());
}

std::string Describe(const sktest::IndexedFrame& frame, const sktest::Snapshot& snapshot) {
  std::size_t differ = 0;
  int first_row = -1;
  int last_row = -1;
  for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
    if (frame.pixels[i] == snapshot.video[i]) continue;
    ++differ;
    if (first_row < 0) first_row = static_cast<int>(i / 320);
    last_row = static_cast<int>(i / 320);
  }
  return std::to_string(differ) + " pixels differ in rows " + std::to_string(first_row) + ".." +
         std::to_string(last_row);
}

TEST_P(ExportInDosbox, EveryRecordedFrameIsTheHeadlessRunsFrameOfTheSameRetrace) {
  const ExportCase& row = GetParam();
  if (!wintest::HaveProgram("dosbox") || !wintest::HaveProgram("xdotool")) {
    GTEST_SKIP() << "dosbox or xdotool is missing";
  }
  sktest::TempDir dir;
  std::string input = row.input;
  if (row.edge_font) WriteEdgeFont(dir);
  if (row.show != nullptr) {
    sktest::WriteBytes(dir / input,
                       std::vector<std::uint8_t>(row.show, row.show + std::strlen(row.show)));
    input = (dir / input).string();
  }
  const fs::path program = dir / row.program;
  const sktest::RunResult exported =
      sktest::RunScrollkit({"export", input, "-o", program.string()}, dir.path());
  ASSERT_EQ(exported.exit_code, 0) << exported.err;
  const sktest::RunResult headless =
      sktest::RunScrollkit({"run", "--headless", "--frames", std::to_string(kHeadlessFrames),
                            "--dump", (dir / "dump").string(), input},
                           dir.path());
  ASSERT_EQ(headless.exit_code, 0) << headless.err;

  std::string error;
  const auto server = wintest::XServer::Start(640, 480, error);
  ASSERT_NE(server, nullptr) << error;
  const sktest::DosboxResult run =
      sktest::RunInDosbox(*server, program, dir / "dosbox", Cycles(), kRecordedFrames);
  ASSERT_TRUE(run.started) << run.log;
  EXPECT_TRUE(run.ended) << "DOSBox did not exit after the key\n" << run.log;
  EXPECT_EQ(run.program_end, "OK") << "the program's exit code was not 0";
  EXPECT_EQ(run.mode_after, "TEXT") << "the program did not go back to text mode 3";

  // The capture of mode 13h: the one of 320x200 frames.
  std::optional<sktest::IndexedVideo> video;
  for (const fs::path& file : run.videos) {
    sktest::IndexedVideo decoded = sktest::DecodeIndexedVideo(file);
    if (decoded.width == 320 && decoded.height == 200) video = std::move(decoded);
  }
  ASSERT_TRUE(video) << "no 320x200 capture among " << run.videos.size() << " files";
  // Line up on the first frame that is not black: the first frames after a
  // mode change can be missing.
  std::size_t first = 0;
  while (first < video->frames.size() && Black(video->frames[first])) ++first;
  ASSERT_LT(first, video->frames.size()) << "every recorded frame is black";
  int retrace = 0;
  for (int n = 1; n <= 30 && retrace == 0; ++n) {
    if (Same(video->frames[first], sktest::ReadSnapshot(sktest::FrameFile(dir / "dump", n))))
      retrace = n;
  }
  ASSERT_NE(retrace, 0) << "the first picture is none of the headless run's first 30 frames: "
                        << Describe(video->frames[first],
                                    sktest::ReadSnapshot(sktest::FrameFile(dir / "dump", 1)));
  std::size_t compared = 0;
  for (std::size_t i = first; i < video->frames.size() && retrace <= kHeadlessFrames;
       ++i, ++retrace, ++compared) {
    const sktest::Snapshot snapshot =
        sktest::ReadSnapshot(sktest::FrameFile(dir / "dump", retrace));
    ASSERT_TRUE(Same(video->frames[i], snapshot))
        << "recorded frame " << i << " is not retrace " << retrace << ": "
        << Describe(video->frames[i], snapshot);
  }
  EXPECT_GE(compared, static_cast<std::size_t>(kComparedFrames));
}

constexpr char kSimpleShow[] =
    "effect = \"simple\"\ntext = \"EXPORTED TO DOS... 0123456789 !?  \"\nfont = \"FONT003.GLY\"\n";

// Codes without a glyph (B, lower case, beyond the font's range) take one
// column; a missing space is blank and as large as "A".
#define EDGE_SHOW(effect) \
  "effect = \"" effect "\"\ntext = \"A BCD abc AAC \\u007f \"\nfont = \"EDGE.GLY\"\n"

INSTANTIATE_TEST_SUITE_P(
    Effects, ExportInDosbox,
    testing::Values(ExportCase{"simple", "simple", nullptr, "SIMPLE.COM"},
                    ExportCase{"simple_show", "own.show", kSimpleShow, "OWN.COM"},
                    ExportCase{"sinestrip", "sinestrip", nullptr, "SINE.COM"},
                    // Its own font is too large for a .COM.
                    ExportCase{"bouncer_exe", "bouncer", nullptr, "BOUNCER.EXE"},
                    ExportCase{"flybar", "flybar", nullptr, "FLYBAR.COM"},
                    ExportCase{"bars", "bars", nullptr, "BARS.COM"},
                    ExportCase{"water", "water", nullptr, "WATER.COM"},
                    ExportCase{"simple_edges", "edge.show", EDGE_SHOW("simple"), "EDGE.COM", true},
                    ExportCase{"bouncer_edges", "edge.show", EDGE_SHOW("bouncer"), "EDGE.COM",
                               true},
                    ExportCase{"flybar_edges", "edge.show", EDGE_SHOW("flybar"), "EDGE.COM", true},
                    ExportCase{"water_edges", "edge.show", EDGE_SHOW("water"), "EDGE.COM", true}),
    [](const testing::TestParamInfo<ExportCase>& row) { return std::string(row.param.name); });

}  // namespace
