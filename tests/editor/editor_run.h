// SPDX-License-Identifier: MIT
// Runs glyedit headless on a small hand-made font in a fresh folder and reads
// back what it left: snapshots, events, the font file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/run.h"

namespace edtest {

namespace fs = std::filesystem;
using sktest::GlyphRecord;

// The name the fixtures are saved under; mixed case shows it is kept as typed.
inline const std::string kFontName = "MyFont";

// A palette of 6-bit values with entry 255 = (1, 2, 3), so its white comes
// only from the editor.
std::vector<std::uint8_t> TestPalette();

// Glyph with rows of the given pixel values.
GlyphRecord Glyph(std::uint8_t code, std::uint8_t width, std::uint8_t height,
                  std::vector<std::uint8_t> pixels);

// The usual fixture, canonical (ascending codes, each once): space 2x3, "1"
// 2x2, "A" 3x3 = 1..9, "B" 2x4, "C" 0x5, "D" 4x0, "]" 1x1.
std::vector<GlyphRecord> BaseFont();
// `font` with pixel `index` of `code` set to `value`.
std::vector<GlyphRecord> WithPixel(std::vector<GlyphRecord> font, std::uint8_t code,
                                   std::size_t index, std::uint8_t value);

// "key key ... key", n times.
std::string Repeat(const std::string& key, int n);

struct EditorRun {
  sktest::RunResult result;
  fs::path dump;
  std::vector<std::string> Events() const { return sktest::ReadEvents(dump); }
  sktest::Snapshot Read(int n) const { return sktest::ReadSnapshot(sktest::ReadFile(dump, n)); }
  // The snapshot of the last keyboard read: the screen the last key met.
  sktest::Snapshot LastRead() const;
  sktest::Snapshot Final() const { return sktest::ReadSnapshot(dump / "final.vga"); }
  int ReadCount() const;
};

// A temporary folder `work` holding kFontName.GLY and .PAL; dumps go to a
// sibling folder so `work` holds only what the editor writes.
class Workspace {
 public:
  explicit Workspace(const std::vector<std::uint8_t>& font_bytes,
                     const std::vector<std::uint8_t>& palette = TestPalette());
  explicit Workspace(const std::vector<GlyphRecord>& font)
      : Workspace(sktest::FontFileBytes(font)) {}

  // scrollkit run --headless [options] --keys keys --dump DIR glyedit [args]
  EditorRun Run(const std::string& keys, const std::vector<std::string>& options = {},
                const std::vector<std::string>& args = {kFontName}) const;

  const fs::path& Work() const { return work_; }
  const fs::path& Root() const { return root_.path(); }
  fs::path FontFile() const { return work_ / (kFontName + ".GLY"); }
  fs::path PaletteFile() const { return work_ / (kFontName + ".PAL"); }
  std::vector<std::uint8_t> FontBytes() const { return sktest::ReadBytes(FontFile()); }
  // The names in `work`, sorted.
  std::vector<std::string> Listing() const;

 private:
  sktest::TempDir root_;
  fs::path work_;
};

// True when the last line of `out` is "Runtime error NNN at XXXX:XXXX." with
// `code` as NNN and upper-case hexadecimal digits as X.
bool EndsWithRuntimeError(const std::string& out, int code);

// Names parameterised cases by their `name` field.
struct CaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& param_info) const {
    return param_info.param.name;
  }
};

// The records of a font file after its 20-byte header.
std::vector<GlyphRecord> ParseRecords(const std::vector<std::uint8_t>& bytes);

}  // namespace edtest
