// SPDX-License-Identifier: MIT
// The demos with the pack's own data files (FONT010, FONT005, FONT018 in the
// build folder): each runs, ends on its key and draws only where it should.
#include <gtest/gtest.h>

#include "tests/demos_effects/effects_support.h"

namespace sktest {
namespace {

bool HavePackFiles(const std::string& name) {
  return fs::exists(BuildDir() / (name + ".GLY")) && fs::exists(BuildDir() / (name + ".PAL"));
}

void CopyPackFiles(const std::string& name, const fs::path& dir) {
  CopyDataFile(name + ".GLY", dir);
  CopyDataFile(name + ".PAL", dir);
}

struct DemoCase {
  const char* program;
  const char* font;
  int first_row;  // screen rows the demo may write: first_row..last_row
  int last_row;
  int skipped_row;  // a row inside that range that stays 0, or -1
};

class PackDemos : public ::testing::TestWithParam<DemoCase> {};

TEST_P(PackDemos, RunsAndDrawsOnlyItsRows) {
  const DemoCase& demo = GetParam();
  if (!HavePackFiles(demo.font)) GTEST_SKIP() << demo.font << " is not in the build folder";
  TempDir dir;
  CopyPackFiles(demo.font, dir.path());
  const RunResult run = RunHeadless(dir.path(), demo.program, 200);
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  std::vector<std::uint8_t> palette = ReadBytes(dir / (std::string(demo.font) + ".PAL"));
  // The first frame is shown in the file's colours (flybar and bars change
  // theirs only after the first wait).
  ASSERT_GE(palette.size(), 768u);
  palette.resize(768);
  EXPECT_EQ(Frame(dir.path(), 1).dac, palette);
  int drawn = 0;
  for (int n : {50, 100, 200}) {
    const Snapshot shot = Frame(dir.path(), n);
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const bool allowed = y >= demo.first_row && y <= demo.last_row && y != demo.skipped_row;
        if (!allowed) {
          ASSERT_EQ(shot.Pixel(x, y), 0) << demo.program << " " << x << "," << y;
        }
        drawn += shot.Pixel(x, y) != 0;
      }
    }
  }
  EXPECT_GT(drawn, 0) << "the text never showed";
  EXPECT_EQ(Final(dir.path()).mode, 0x03);
}

INSTANTIATE_TEST_SUITE_P(Demos, PackDemos,
                         ::testing::Values(DemoCase{"colwave", "FONT010", 0, 105, -1},
                                           DemoCase{"flybar", "FONT010", 70, 129, -1},
                                           DemoCase{"bars", "FONT010", 70, 129, -1},
                                           DemoCase{"water", "FONT005", 160, 199, 180}),
                         [](const auto& test_case) {
                           return std::string(test_case.param.program);
                         });

TEST(PackShowtext, DrawsItsLinesAndEndsOnAKey) {
  if (!HavePackFiles("FONT018")) GTEST_SKIP() << "FONT018 is not in the build folder";
  TempDir dir;
  CopyPackFiles("FONT018", dir.path());
  const RunResult run = RunHeadless(dir.path(), "showtext", 0, "F1");
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  const Snapshot shot = ReadSnapshot(ReadFile(dir.path() / "dump", 1));
  // Each of the five lines puts pixels on its own first row band.
  for (int y : {0, 30, 60, 90, 120}) {
    int drawn = 0;
    for (int r = y; r < y + 30; ++r) {
      for (int x = 0; x < 320; ++x) drawn += shot.Pixel(x, r) != 0;
    }
    EXPECT_GT(drawn, 0) << "line at row " << y;
  }
}

}  // namespace
}  // namespace sktest
