// SPDX-License-Identifier: MIT
// Running the moving-strip demos headless and reading where their strip went.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/run.h"

namespace moving {

namespace fs = std::filesystem;

// `scrollkit run --headless --frames N --dump DIR/dump PROGRAM` in DIR.
sktest::RunResult RunDemo(const std::string& program, int frames, const fs::path& dir);
// The same for a test build of linked or pingpong with a fixture image,
// started directly with the runner's request (scrollkit runs only the pack).
sktest::RunResult RunTestBuild(const std::string& program, int frames, const fs::path& dir);

sktest::Snapshot Frame(const fs::path& dir, int n);  // DIR/dump/frame-N
sktest::Snapshot Final(const fs::path& dir);

// The strip tops that the visible pixels of a screen imply: each non-zero
// pixel of glyph row r on screen row y says top = y - (first_row + r). One
// value means one strip and nothing left behind.
std::set<int> StripTops(const sktest::Snapshot& frame, int first_row, int numbered_width = 0);

// Screen column x from row `top` on, `rows` bytes (rows past 199 read as 0).
std::vector<std::uint8_t> ScreenColumn(const sktest::Snapshot& frame, int x, int top, int rows);

// One strip column as the cursor feeds it: the character and, for a loaded
// glyph, the glyph column (width + 1 being the gap).
struct FedColumn {
  char code;
  bool loaded;
  int column;
};
// Fed columns 1..count of `text` for a font of the given widths (codes not in
// the map have no glyph and take one column).
std::vector<FedColumn> FedColumns(const std::string& text, const std::map<char, int>& widths,
                                  int count);

// A palette file image, entry i = (i, 2i, 3i) modulo 64.
std::vector<std::uint8_t> PaletteFile();
// Row-coded glyphs of one size for every code in `codes`.
std::vector<sktest::GlyphRecord> RowGlyphs(const std::string& codes, int width, int height);
void WriteFont(const fs::path& dir, const std::string& name,
               const std::vector<sktest::GlyphRecord>& glyphs);

}  // namespace moving
