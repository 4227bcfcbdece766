// SPDX-License-Identifier: MIT
// The runner's contract end to end: snapshot files and their layout, frame
// timing, the event log, --keys, the stop for lack of keys and pictures.
#include <gtest/gtest.h>

#include "tests/runner/simple_model.h"
#include "tests/runner/support.h"
#include "tests/support/case_names.h"
#include "vpc/base/exit_status.h"
#include "vpc/core/character_font.h"
#include "vpc/core/default_palette.h"
#include "vpc/runner/keynames.h"

namespace {

using sktest::ReadEvents;
using sktest::ReadSnapshot;
using sktest::RunScrollkit;
using sktest::TempDir;
namespace fs = std::filesystem;

// A font for simple with glyphs of several sizes.
std::vector<sktest::GlyphRecord> SmallFont() {
  std::vector<sktest::GlyphRecord> records;
  int i = 0;
  for (char c : std::string_view("HM.TAISLPECRONGUF0Y")) {
    // The two numbers run through 3 to 6 and through 8, 13, 18. Their periods of 4 and 3 share no
    // factor, so a pair repeats only after 12 glyphs; i = 5 gives 4 and 18.
    records.push_back(sktest::MarkedGlyph(static_cast<std::uint8_t>(c),
                                          static_cast<std::uint8_t>(3 + i % 4),
                                          static_cast<std::uint8_t>(8 + 5 * (i % 3))));
    ++i;
  }
  return records;
}

// Gives each test a folder of its own with the palette and font that simple loads, and runs simple
// there through scrollkit. FramesTest and PngScaleTest derive from it to add a parameter.
class RunnerTest : public testing::Test {
 protected:
  void SetUp() override {
    sktest::WriteSimpleFiles(dir_.path(), sktest::TestPalette(),
                             sktest::FontFileBytes(SmallFont()));
  }
  sktest::RunResult RunSimple(int frames, std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"run",    "--headless", "--frames", std::to_string(frames),
                                  "--dump", "dump"};
    // Extra options must come before the program's name: what follows the name is passed to the
    // program and not read by the runner.
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back("simple");
    return RunScrollkit(args, dir_.path());
  }
  fs::path Dump() const { return dir_ / "dump"; }
  TempDir dir_;
};

TEST_F(RunnerTest, SnapshotsHoldModeWindowDacAndTextScreen) {
  const sktest::RunResult result = RunSimple(2);
  ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
  for (const fs::path& file :
       {sktest::FrameFile(Dump(), 1), sktest::FrameFile(Dump(), 2), Dump() / "final.vga"}) {
    // Frames in mode 19 and the final state in mode 3 have the same size, so the layout does not
    // depend on the mode.
    EXPECT_EQ(fs::file_size(file), 70305u) << file;
  }
  const sktest::Snapshot frame = ReadSnapshot(sktest::FrameFile(Dump(), 2));
  EXPECT_EQ(frame.mode, 19);
  EXPECT_EQ(frame.dac, sktest::TestPalette());
  // simple draws only its strip: the window past its 12800 bytes stays 0.
  EXPECT_TRUE(std::all_of(frame.video.begin() + 12800, frame.video.end(),
                          [](std::uint8_t b) { return b == 0; }));
  // Rows are 320 bytes long, so this is offset 957: row 2, column 317.
  EXPECT_NE(frame.video[2 * 320 + 317], 0);  // the strip at offset 0, row after row
  // The text screen is never touched in mode 13h: still spaces on 07h.
  for (std::size_t i = 0; i < frame.text.size(); i += 2) {
    ASSERT_EQ(frame.text[i], ' ');
    ASSERT_EQ(frame.text[i + 1], 0x07);
  }
  // The final state is taken after simple has ended, when the screen is back in text mode and
  // blank.
  const sktest::Snapshot final_state = ReadSnapshot(Dump() / "final.vga");
  EXPECT_EQ(final_state.mode, 3);
  EXPECT_EQ(final_state.TextRow(0), std::string(80, ' '));
}

// WithParamInterface and not TestWithParam, because RunnerTest already brings in testing::Test and
// a second copy of that base would be ambiguous.
class FramesTest : public RunnerTest, public testing::WithParamInterface<int> {};

TEST_P(FramesTest, GivesExactlyNFramesThenExitZero) {
  const int frames = GetParam();
  const sktest::RunResult result = RunSimple(frames);
  ASSERT_EQ(result.exit_code, 0) << result.err;
  std::vector<std::string> expected;
  for (int n = 1; n <= frames; ++n) {
    EXPECT_TRUE(fs::exists(sktest::FrameFile(Dump(), n))) << n;
    expected.push_back("retrace " + std::to_string(n));
  }
  // Together with the loop above this pins the count: N files exist and number N + 1 does not.
  EXPECT_FALSE(fs::exists(sktest::FrameFile(Dump(), frames + 1)));
  EXPECT_FALSE(fs::exists(sktest::ReadFile(Dump(), 1)));  // simple never reads a key
  expected.push_back("exit 0");
  // Comparing the whole log also rules out events that nobody expected, such as a read or a tone.
  EXPECT_EQ(ReadEvents(Dump()), expected);
  EXPECT_EQ(ReadSnapshot(Dump() / "final.vga").mode, 3);
  // Frame N shows N frames of scrolling: what the model holds after frame N.
  sktest::SimpleModel model(SmallFont());
  for (int n = 0; n < frames; ++n) model.Frame();
  const sktest::Snapshot last = ReadSnapshot(sktest::FrameFile(Dump(), frames));
  // Only the strip's length is compared; the rest of the window is checked in
  // SnapshotsHoldModeWindowDacAndTextScreen.
  EXPECT_TRUE(std::equal(model.strip().begin(), model.strip().end(), last.video.begin()));
}

INSTANTIATE_TEST_SUITE_P(Counts, FramesTest, testing::Values(1, 2, 7, 40),
                         [](const auto& test_case) {
                           return sktest::NumberName("frames", test_case.param);
                         });

TEST_F(RunnerTest, SameRunGivesTheSameBytes) {
  ASSERT_EQ(RunSimple(5).exit_code, 0);
  // The bytes must be in memory before the second run, which writes to the same file.
  const std::vector<std::uint8_t> first = sktest::ReadBytes(sktest::FrameFile(Dump(), 5));
  ASSERT_EQ(RunSimple(5).exit_code, 0);
  EXPECT_EQ(sktest::ReadBytes(sktest::FrameFile(Dump(), 5)), first);
}

// The second --frames has the value x, which would be no number for the runner; exit 0 shows that
// it left the option alone. RunSimple cannot be used, since it puts the program's name last.
TEST_F(RunnerTest, ArgumentsAfterTheProgramAreTheProgramsOwn) {
  const sktest::RunResult with_args = RunScrollkit(
      {"run", "--headless", "--frames", "1", "simple", "--nosuch", "--frames", "x"}, dir_.path());
  EXPECT_EQ(with_args.exit_code, 0) << with_args.err;
}

class PngScaleTest : public RunnerTest, public testing::WithParamInterface<int> {};

TEST_P(PngScaleTest, ShowsTheLastFrameInItsDacColours) {
  const int scale = GetParam();
  const sktest::RunResult result =
      RunSimple(3, {"--png", "shot.png", "--scale", std::to_string(scale)});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const sktest::PngPicture picture = sktest::ReadPng(dir_ / "shot.png");
  ASSERT_EQ(picture.width, 320 * scale);
  ASSERT_EQ(picture.height, 200 * scale);
  // The picture must match frame 3, the last one shown, and not final.vga, which is already in
  // text mode.
  const sktest::Snapshot frame = ReadSnapshot(sktest::FrameFile(Dump(), 3));
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      // Integer division maps each block of scale by scale picture pixels to one screen pixel: at
      // scale 3, x = 3, 4 and 5 all read column 1.
      const std::size_t index = frame.Pixel(x / scale, y / scale);
      const std::array<std::uint8_t, 3> expected{sktest::Shown(frame.dac[3 * index]),
                                                 sktest::Shown(frame.dac[3 * index + 1]),
                                                 sktest::Shown(frame.dac[3 * index + 2])};
      ASSERT_EQ(picture.At(x, y), expected) << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, PngScaleTest, testing::Values(1, 3), [](const auto& test_case) {
  return sktest::NumberName("x", test_case.param);
});

// ---- The clock and the keyboard, through the probe program ------------------

std::vector<std::string> Lines(std::initializer_list<std::string> lines) {
  return lines;
}

// Both ends are included; a first above last gives no lines.
std::vector<std::string> Retraces(int first, int last) {
  std::vector<std::string> lines;
  for (int n = first; n <= last; ++n) lines.push_back("retrace " + std::to_string(n));
  return lines;
}

std::vector<std::string> Join(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

class ProbeTest : public testing::Test {
 protected:
  sktest::RunResult Probe(const std::vector<std::string>& args, vpc::RunnerConfig config = {}) {
    // The config is a copy, so the caller's stays as it was; a dump folder set by the caller is
    // replaced, because Events reads this one.
    config.recording.dump_dir = (dir_ / "dump").string();
    return sktest::RunProbe(args, dir_.path(), config);
  }
  std::vector<std::string> Events() const { return ReadEvents(dir_ / "dump"); }
  TempDir dir_;
};

// By the timing in the next test, retrace 7 begins at about 98.7 ms and retrace 8 at about 113 ms.
// The pause ends between them, so nosound comes before the retrace that the probe then waits for.
TEST_F(ProbeTest, APauseOf100MsFromTimeZeroPassesRetraces1To7) {
  ASSERT_EQ(Probe({"delay", "100"}).exit_code, 0);
  EXPECT_EQ(Events(), Join({Lines({"tone 440", "delay 100"}), Retraces(1, 7),
                            Lines({"nosound", "retrace 8", "exit 0"})}));
}

TEST_F(ProbeTest, TheFirstRetraceBeginsBetween13And14Ms) {
  // Retrace 1 begins at 412/449 of a frame of 1/70.086 s: 13.09 ms.
  ASSERT_EQ(Probe({"delay", "13"}).exit_code, 0);
  EXPECT_EQ(Events(), Lines({"tone 440", "delay 13", "nosound", "retrace 1", "exit 0"}));
  // 14 ms is past 13.09 ms, so retrace 1 falls inside the pause and the probe waits for retrace 2.
  // The log holds this run alone, though both runs use one dump folder.
  ASSERT_EQ(Probe({"delay", "14"}).exit_code, 0);
  EXPECT_EQ(Events(),
            Lines({"tone 440", "delay 14", "retrace 1", "nosound", "retrace 2", "exit 0"}));
}

TEST_F(ProbeTest, RetracesAreNumberedFromOne) {
  ASSERT_EQ(Probe({"retraces", "3"}).exit_code, 0);
  EXPECT_EQ(Events(), Join({Retraces(1, 3), Lines({"exit 0"})}));
  for (int n = 1; n <= 3; ++n) EXPECT_TRUE(fs::exists(sktest::FrameFile(dir_ / "dump", n)));
}

TEST_F(ProbeTest, ScriptedKeysFeedBlockingReadsThenTheRunStopsWith124) {
  vpc::RunnerConfig config;
  // Three keys make four reads: one for a, two for F1 and one for Esc. The fifth read finds the
  // script empty and stops the run, so it is logged but prints nothing.
  config.keys = vpc::ParseKeyList("a F1 Esc").keys;
  const sktest::RunResult result = Probe({"keys"}, config);
  EXPECT_EQ(result.exit_code, vpc::exit_status::kKeysRanOut);
  // F1 is two reads: 0, then its scan code at once.
  EXPECT_EQ(result.out, "97\n0\n59\n27\n");
  EXPECT_EQ(Events(), Lines({"read 1", "read 2", "read 3", "read 4", "read 5", "stop 124"}));
  // Read 5 has its snapshot although no key came, so the picture is taken before the key is
  // fetched.
  for (int n = 1; n <= 5; ++n) EXPECT_TRUE(fs::exists(sktest::ReadFile(dir_ / "dump", n))) << n;
  EXPECT_FALSE(fs::exists(sktest::ReadFile(dir_ / "dump", 6)));
  EXPECT_TRUE(fs::exists(dir_ / "dump" / "final.vga"));
}

TEST_F(ProbeTest, AReadWithNoKeyAtAllStops) {
  const sktest::RunResult result = Probe({"keys"});
  EXPECT_EQ(result.exit_code, vpc::exit_status::kKeysRanOut);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(Events(), Lines({"read 1", "stop 124"}));
}

TEST_F(ProbeTest, CtrlBreakAtAReadEndsWith255) {
  vpc::RunnerConfig config;
  config.keys = vpc::ParseKeyList("a Ctrl+Break b").keys;
  const sktest::RunResult result = Probe({"keys"}, config);
  EXPECT_EQ(result.exit_code, vpc::exit_status::kBreak);
  // The b after Ctrl+Break is never delivered, and the break shows as ^C on the console.
  EXPECT_EQ(result.out, "97\n^C\n");
  EXPECT_EQ(Events().back(), "exit 255");
}

TEST_F(ProbeTest, ATextModePictureIs640By400InTheCharacterFont) {
  vpc::RunnerConfig config;
  config.recording.png_file = (dir_ / "text.png").string();
  ASSERT_EQ(Probe({"print", "HELLO"}, config).exit_code, 0);
  const sktest::PngPicture picture = sktest::ReadPng(dir_ / "text.png");
  ASSERT_EQ(picture.width, 640);
  ASSERT_EQ(picture.height, 400);
  const sktest::Snapshot final_state = ReadSnapshot(dir_ / "dump" / "final.vga");
  // The sixth character is compared as well, so that nothing may follow the text directly.
  ASSERT_EQ(final_state.TextRow(0).substr(0, 6), "HELLO ");
  // Every pixel: the font pattern of its cell in the cell's text colours.
  const std::array<std::uint8_t, 48>& colours = vpc::TextColours();
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 640; ++x) {
      // A cell is 8 by 16 pixels and a row has 80 of them: x = 17, y = 20 lies in column 2 of row
      // 1, cell 82, whose character and attribute are bytes 164 and 165.
      const std::size_t cell = static_cast<std::size_t>((y / 16) * 80 + x / 8);
      const std::uint8_t character = final_state.text[2 * cell];
      const std::uint8_t attribute = final_state.text[2 * cell + 1];
      const std::uint8_t bits =
          vpc::kCharacterFont8x16[static_cast<std::size_t>(character * 16 + y % 16)];
      // Bit 7 is the leftmost pixel. A set bit takes the low four bits of the attribute as its
      // colour, a clear one the high four: attribute 07h draws colour 7 on colour 0.
      const unsigned colour = ((bits >> (7 - x % 8)) & 1) != 0 ? attribute & 15u : attribute >> 4;
      const std::array<std::uint8_t, 3> expected{sktest::Shown(colours[3 * colour]),
                                                 sktest::Shown(colours[3 * colour + 1]),
                                                 sktest::Shown(colours[3 * colour + 2])};
      // ASSERT ends the test at the first wrong pixel; EXPECT could report 256000 of them.
      ASSERT_EQ(picture.At(x, y), expected) << x << "," << y;
    }
  }
}

TEST(TextPictureTest, GlyeditsUsageScreenThroughScrollkit) {
  if (!fs::exists(sktest::BuildDir() / "glyedit")) GTEST_SKIP() << "glyedit is not built";
  const TempDir dir;
  // No --frames is given, so the run has to end by itself when glyedit does.
  const sktest::RunResult result =
      RunScrollkit({"run", "--headless", "--png", "usage.png", "glyedit"}, dir.path());
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const sktest::PngPicture picture = sktest::ReadPng(dir / "usage.png");
  EXPECT_EQ(picture.width, 640);
  EXPECT_EQ(picture.height, 400);
}

}  // namespace
