// SPDX-License-Identifier: MIT
// glyedit in text mode: the usage text, the help screen and its one key.
#include <gtest/gtest.h>

#include "tests/editor/editor_run.h"

namespace edtest {
namespace {

const std::string kSquare = "\xE2\x96\xA0";  // code page 437 character 254 as UTF-8

std::string Padded(const std::string& line) {
  // On the text screen the square is the single byte 254. (Copied into a new
  // string: replacing in place makes GCC 12 at -O3 report an overlap.)
  std::string screen;
  for (std::size_t at = 0; at < line.size();) {
    if (line.compare(at, kSquare.size(), kSquare) == 0) {
      screen += '\xFE';
      at += kSquare.size();
    } else {
      screen += line[at++];
    }
  }
  screen.resize(80, ' ');
  return screen;
}

const std::string kTitle = kSquare + " GLY FONT FILE EDITOR - CORRECTOR  SCROLLKIT";
const std::vector<std::string> kUsageLines = {"",
                                              kTitle,
                                              "",
                                              kSquare + " USAGE: GLYEDIT.EXE <FONTNAME> ",
                                              kSquare + " EXAMPLE: GLYEDIT FONT001 ",
                                              ""};
const std::vector<std::string> kHelpLines = {
    "",
    kTitle,
    "",
    kSquare + " HOT KEYS: ESC - EXIT           PGUP/PGDN - NEXT/PREV CHAR ",
    "            HOME - SELECT CHAR   F1/F2 - NEXT/PREV COLOR",
    "            F3/F4 - NEXT/PREV 10 COLORS ",
    "            INSERT/DEC - PUT/ERASE COLOR",
    "            F5/F6 - SCROLL UP/DN F7/F8 - SCROLL LEFT/RIGHT",
    "            F9 - LIGHT COLORS",
    "",
    kSquare + " PRESS ANY KEY TO EDIT FILE \"MyFont.GLY\" ...",
    "",
};

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(EditorUsage, DirectStartWithoutArgumentPrintsUsageAndExitsWithoutWindow) {
  sktest::TempDir dir;
  const sktest::RunResult result = sktest::RunProgram("glyedit", {}, dir.path());
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, Joined(kUsageLines));
}

TEST(EditorUsage, RunnerStartWithoutArgumentNeverLeavesTextMode) {
  sktest::TempDir dir;
  const fs::path dump = dir / "dump";
  const sktest::RunResult result =
      sktest::RunScrollkit({"run", "--headless", "--dump", dump.string(), "glyedit"}, dir.path());
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, Joined(kUsageLines));
  // No key is read and no mode is set: the text screen shows the lines.
  EXPECT_EQ(sktest::ReadEvents(dump), std::vector<std::string>{"exit 0"});
  const sktest::Snapshot final_screen = sktest::ReadSnapshot(dump / "final.vga");
  EXPECT_EQ(final_screen.mode, 3);
  for (std::size_t row = 0; row < kUsageLines.size(); ++row) {
    EXPECT_EQ(final_screen.TextRow(static_cast<int>(row)), Padded(kUsageLines[row])) << row;
  }
}

TEST(EditorHelp, ShowsExactLinesWithTheArgumentAsTyped) {
  const Workspace space(BaseFont());
  const EditorRun run = space.Run("Esc Esc");
  ASSERT_EQ(run.result.exit_code, 0) << run.result.err;
  EXPECT_EQ(run.result.out, Joined(kHelpLines));
  const sktest::Snapshot help = run.Read(1);
  EXPECT_EQ(help.mode, 3);
  for (std::size_t row = 0; row < kHelpLines.size(); ++row) {
    EXPECT_EQ(help.TextRow(static_cast<int>(row)), Padded(kHelpLines[row])) << row;
  }
  EXPECT_EQ(help.TextRow(12), std::string(80, ' '));
  // Escape at the help screen only leaves it; the second Escape ends the editor.
  EXPECT_EQ(run.Events(), (std::vector<std::string>{"read 1", "read 2", "exit 0"}));
  EXPECT_EQ(run.Final().mode, 3);
}

TEST(EditorHelp, FurtherArgumentsAreIgnored) {
  const Workspace space(BaseFont());
  const EditorRun run = space.Run("Esc Esc", {}, {kFontName, "OTHER", "MORE"});
  EXPECT_EQ(run.result.exit_code, 0) << run.result.err;
  EXPECT_EQ(run.result.out, Joined(kHelpLines));
}

// The help screen reads only the 0 of an extended key; its scan code is the
// first key of the key loop, as a plain key.
TEST(EditorHelp, ExtendedKeyLeavesItsScanCodeForTheKeyLoop) {
  const Workspace space(BaseFont());
  // Alt+X is scan code 45, which the loop takes as "-": zoom 3 becomes 2.
  const EditorRun alt_x = space.Run("Alt+X Esc");
  ASSERT_EQ(alt_x.result.exit_code, 0) << alt_x.result.err;
  EXPECT_EQ(alt_x.ReadCount(), 3);
  const EditorRun minus = space.Run("Space - Esc");
  EXPECT_EQ(alt_x.LastRead().video, minus.LastRead().video);
  EXPECT_NE(alt_x.Read(2).video, alt_x.Read(3).video);

  // F5 is scan code 63: as a plain key it does nothing, so no rotation.
  const EditorRun f5 = space.Run("F5 Alt+S Esc");
  ASSERT_EQ(f5.result.exit_code, 0) << f5.result.err;
  EXPECT_EQ(f5.Read(2).video, f5.Read(3).video);
  EXPECT_EQ(space.FontBytes(), sktest::FontFileBytes(BaseFont()));
}

struct MissingFileCase {
  std::string name;
  std::string argument;
  bool font_file;    // MyFont.GLY exists
  int palette_size;  // bytes of MyFont.PAL, or -1 for none
  int code;          // the error number and exit code
};
void PrintTo(const MissingFileCase& c, std::ostream* os) {
  *os << c.name;
}

class EditorMissingFile : public ::testing::TestWithParam<MissingFileCase> {};

TEST_P(EditorMissingFile, StopsInGraphicsModeWithTheError) {
  const MissingFileCase& c = GetParam();
  sktest::TempDir dir;
  if (c.font_file) sktest::WriteBytes(dir / "MyFont.GLY", sktest::FontFileBytes(BaseFont()));
  if (c.palette_size >= 0) {
    std::vector<std::uint8_t> palette = TestPalette();
    palette.resize(static_cast<std::size_t>(c.palette_size));
    sktest::WriteBytes(dir / "MyFont.PAL", palette);
  }
  const fs::path dump = dir / "dump";
  const sktest::RunResult result = sktest::RunScrollkit(
      {"run", "--headless", "--keys", "Esc", "--dump", dump.string(), "glyedit", c.argument},
      dir.path());
  EXPECT_EQ(result.exit_code, c.code);
  EXPECT_TRUE(EndsWithRuntimeError(result.out, c.code)) << result.out;
  EXPECT_EQ(sktest::ReadSnapshot(dump / "final.vga").mode, 19);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditorMissingFile,
    ::testing::Values(MissingFileCase{"NoPalette", "MyFont", true, -1, 2},
                      MissingFileCase{"NoFont", "MyFont", false, 768, 2},
                      // An extension is used as typed: MyFont.GLY.PAL does not exist.
                      MissingFileCase{"ArgumentWithExtension", "MyFont.GLY", true, 768, 2},
                      MissingFileCase{"ShortPalette", "MyFont", true, 767, 100}),
    CaseName());

}  // namespace
}  // namespace edtest
