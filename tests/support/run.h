// SPDX-License-Identifier: MIT
// Helpers for tests that drive the programs through `scrollkit run`.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sktest {

namespace fs = std::filesystem;

// The build folder: the executables and the compiled data files.
fs::path BuildDir();

struct RunResult {
  int exit_code = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs the build's `scrollkit` with `args` in folder `cwd`, with no standard
// input and a clean environment for SDL (no display needed for --headless).
RunResult RunScrollkit(const std::vector<std::string>& args, const fs::path& cwd);
// Runs any executable of the build folder (for example "./glyedit" alone).
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const fs::path& cwd);

// A fresh empty folder, removed again when the test ends.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

// A snapshot file (frame-NNNNNN.vga, read-NNNNNN.vga, final.vga).
struct Snapshot {
  std::uint8_t mode = 0;
  std::vector<std::uint8_t> video;  // 65536 bytes
  std::vector<std::uint8_t> dac;    // 768 bytes
  std::vector<std::uint8_t> text;   // 4000 bytes
  std::uint8_t Pixel(int x, int y) const { return video[static_cast<std::size_t>(y * 320 + x)]; }
  // The character codes of text row `row` (0..24), 80 of them.
  std::string TextRow(int row) const;
};

Snapshot ReadSnapshot(const fs::path& file);
fs::path FrameFile(const fs::path& dump, int n);  // dump/frame-00000N.vga
fs::path ReadFile(const fs::path& dump, int n);   // dump/read-00000N.vga
std::vector<std::string> ReadEvents(const fs::path& dump);

std::vector<std::uint8_t> ReadBytes(const fs::path& file);
void WriteBytes(const fs::path& file, const std::vector<std::uint8_t>& bytes);
// Copies a data file of the build folder (for example "FONT000.GLY") into dir.
void CopyDataFile(const std::string& name, const fs::path& dir);

// A small hand-made font file: the 20-byte signature, then records.
struct GlyphRecord {
  std::uint8_t code;
  std::uint8_t width;
  std::uint8_t height;
  std::vector<std::uint8_t> pixels;  // width * height bytes
};
std::vector<std::uint8_t> FontFileBytes(const std::vector<GlyphRecord>& records);
// A glyph whose pixel (r, c) is `base + r * width + c` (never 0 when base > 0
// and the glyph is small), so every fed byte can be traced back.
GlyphRecord NumberedGlyph(std::uint8_t code, std::uint8_t width, std::uint8_t height,
                          std::uint8_t base);

}  // namespace sktest
