// SPDX-License-Identifier: MIT
#include "tests/runner/support.h"

#include <stdlib.h>

#include "kit/font.h"

namespace sktest {

// A byte depends on its index alone, so a shorter palette is the start of a longer one. Entry 10
// is (10, 31, 52).
std::vector<std::uint8_t> TestPalette(std::size_t bytes) {
  std::vector<std::uint8_t> palette(bytes);
  for (std::size_t i = 0; i < bytes; ++i) {
    const std::size_t entry = i / 3;
    const std::size_t factor[3] = {1, 3, 5};
    palette[i] = static_cast<std::uint8_t>((entry * factor[i % 3] + i % 3) % 64);
  }
  return palette;
}

GlyphRecord MarkedGlyph(std::uint8_t code, std::uint8_t width, std::uint8_t height) {
  GlyphRecord record{code, width, height, {}};
  for (int i = 0; i < width * height; ++i) {
    // The remainder is 0..254, so adding 1 gives 1..255. "H" is 72, and its first pixel is 1 +
    // 2664 % 255 = 115.
    record.pixels.push_back(static_cast<std::uint8_t>(1 + (code * 37 + i) % 255));
  }
  return record;
}

void WriteSimpleFiles(const fs::path& dir, const std::vector<std::uint8_t>& palette,
                      const std::vector<std::uint8_t>& font) {
  WriteBytes(dir / "FONT000.PAL", palette);
  WriteBytes(dir / "FONT000.GLY", font);
}

RunResult RunWithConfig(const std::string& program, const std::vector<std::string>& args,
                        const fs::path& cwd, const vpc::RunnerConfig& config) {
  // The variable must be set before the program starts and removed after it, or later programs
  // would inherit this request. It is shared by the whole process, so calls must not overlap.
  setenv(vpc::kRunnerVariable, vpc::EncodeRunnerConfig(config).c_str(), 1);
  RunResult result = RunProgram(program, args, cwd);
  unsetenv(vpc::kRunnerVariable);
  return result;
}

RunResult RunProbe(const std::vector<std::string>& args, const fs::path& cwd,
                   vpc::RunnerConfig config) {
  // This overrides whatever the caller's copy says.
  config.headless = true;
  return RunWithConfig("tests/runner_probe", args, cwd, config);
}

}  // namespace sktest
