// SPDX-License-Identifier: MIT
#include "tests/demos_moving/demo_run.h"

#include <cstdlib>

#include "tests/demos_moving/fixture_glyphs.h"
#include "vpc/runner/runner_config.h"

namespace moving {

// The dump goes to `dir / "dump"`, the same place `Frame` and `Final` read from, so a test passes
// one directory to all three, and to `WriteFont` before the run.
sktest::RunResult RunDemo(const std::string& program, int frames, const fs::path& dir) {
  return sktest::RunScrollkit({"run", "--headless", "--frames", std::to_string(frames), "--dump",
                               (dir / "dump").string(), program},
                              dir);
}

sktest::RunResult RunTestBuild(const std::string& program, int frames, const fs::path& dir) {
  vpc::RunnerConfig config;
  config.headless = true;
  config.frames = static_cast<std::uint64_t>(frames);
  config.recording.dump_dir = (dir / "dump").string();
  // The request travels in this process's environment, so it must be set before the program
  // starts. It is unset afterwards so that later runs do not pick it up.
  setenv(vpc::kRunnerVariable, vpc::EncodeRunnerConfig(config).c_str(), 1);
  sktest::RunResult result = sktest::RunProgram("tests/moving/" + program, {}, dir);
  unsetenv(vpc::kRunnerVariable);
  return result;
}

sktest::Snapshot Frame(const fs::path& dir, int n) {
  return sktest::ReadSnapshot(sktest::FrameFile(dir / "dump", n));
}

sktest::Snapshot Final(const fs::path& dir) {
  return sktest::ReadSnapshot(dir / "dump" / "final.vga");
}

std::set<int> StripTops(const sktest::Snapshot& frame, int first_row, int numbered_width) {
  std::set<int> tops;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const std::uint8_t value = frame.Pixel(x, y);
      if (value == 0) continue;
      const std::optional<int> row = GlyphRowOf(value, numbered_width);
      // With `first_row` 28, value 102 on screen row 100 is glyph row 2 and gives top 100 - (28 +
      // 2) = 70. A value that names no glyph row adds -1000, an impossible top, so stray pixels
      // show up in the set instead of being ignored.
      tops.insert(row ? y - (first_row + *row) : -1000);
    }
  }
  return tops;
}

std::vector<std::uint8_t> ScreenColumn(const sktest::Snapshot& frame, int x, int top, int rows) {
  std::vector<std::uint8_t> column;
  for (int r = 0; r < rows; ++r) column.push_back(top + r < 200 ? frame.Pixel(x, top + r) : 0);
  return column;
}

// `text` must not be empty, because the position wraps modulo its size. For "AB" with only A
// loaded at width 2 and `count` 3, the list is A1 A2 A3 B1 and the result A2 A3 B1.
std::vector<FedColumn> FedColumns(const std::string& text, const std::map<char, int>& widths,
                                  int count) {
  // Every character's columns in order, through the text again and again; the
  // cursor's first step skips the very first of them.
  std::vector<FedColumn> all;
  std::size_t position = 0;
  // One column more than `count` is needed because the first is dropped. The last glyph may
  // overshoot, and the return cuts the surplus.
  while (static_cast<int>(all.size()) < count + 1) {
    const char code = text[position];
    const auto found = widths.find(code);
    if (found == widths.end()) {
      all.push_back({code, false, 1});
    } else {
      for (int c = 1; c <= found->second + 1; ++c) all.push_back({code, true, c});
    }
    position = (position + 1) % text.size();
  }
  return {all.begin() + 1, all.begin() + 1 + count};
}

std::vector<std::uint8_t> PaletteFile() {
  return FixturePalette();
}

// Pixel values start at 100 and are stored in a byte, so heights over 156 would wrap to 0 and read
// as background.
std::vector<sktest::GlyphRecord> RowGlyphs(const std::string& codes, int width, int height) {
  std::vector<sktest::GlyphRecord> glyphs;
  for (char code : codes) {
    glyphs.push_back({static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(width),
                      static_cast<std::uint8_t>(height), RowCodedPixels(width, height)});
  }
  return glyphs;
}

void WriteFont(const fs::path& dir, const std::string& name,
               const std::vector<sktest::GlyphRecord>& glyphs) {
  sktest::WriteBytes(dir / (name + ".GLY"), sktest::FontFileBytes(glyphs));
  sktest::WriteBytes(dir / (name + ".PAL"), PaletteFile());
}

}  // namespace moving
