// SPDX-License-Identifier: MIT
// Fixtures of the runner's tests: simple's data files in a folder, a program
// started with a runner request of the test's own, PNG pictures read back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/png_read.h"
#include "tests/support/run.h"
#include "vpc/runner/runner_config.h"

namespace sktest {

// A palette whose entry i is (i % 64, (i * 3 + 1) % 64, (i * 5 + 2) % 64), so
// every entry differs from its neighbours and from the default colours.
std::vector<std::uint8_t> TestPalette(std::size_t bytes = 768);
// A glyph whose pixels are never 0 and differ from glyph to glyph.
GlyphRecord MarkedGlyph(std::uint8_t code, std::uint8_t width, std::uint8_t height);

// Writes FONT000.PAL and FONT000.GLY into `dir`.
void WriteSimpleFiles(const fs::path& dir, const std::vector<std::uint8_t>& palette,
                      const std::vector<std::uint8_t>& font);

// Runs `program` (a path relative to the build folder) with `config` in the
// environment, as `scrollkit run` would start it.
RunResult RunWithConfig(const std::string& program, const std::vector<std::string>& args,
                        const fs::path& cwd, const vpc::RunnerConfig& config);
// The probe program of these tests (see runner_probe.cpp), headless.
RunResult RunProbe(const std::vector<std::string>& args, const fs::path& cwd,
                   vpc::RunnerConfig config = {});

// A 6-bit DAC value as a picture shows it, computed here on its own.
inline std::uint8_t Shown(std::uint8_t v) {
  return static_cast<std::uint8_t>((v * 255 + 31) / 63);
}

}  // namespace sktest
