// SPDX-License-Identifier: MIT
// Fixtures for the wave and palette-effect demos and showtext: hand-made
// fonts and palettes written into a temporary folder, and runs of a program
// through `scrollkit run --headless --dump`.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/run.h"

namespace sktest {

// Entry i: red i mod 64, green (7 i) mod 64, blue 63 - i mod 64; every entry
// of 200..233 differs from black and from every bar or ramp colour.
std::vector<std::uint8_t> TestPalette();

// A glyph whose pixel (r, c) is pixel(r, c).
GlyphRecord MakeGlyph(std::uint8_t code, std::uint8_t width, std::uint8_t height,
                      const std::function<std::uint8_t(int r, int c)>& pixel);

// The same glyph for every code that a text uses.
std::vector<GlyphRecord> GlyphsFor(const std::string& text, std::uint8_t width, std::uint8_t height,
                                   const std::function<std::uint8_t(int r, int c)>& pixel);

// Writes NAME.PAL (TestPalette) and NAME.GLY into dir.
void WriteFontFiles(const fs::path& dir, const std::string& name,
                    const std::vector<GlyphRecord>& records);

// `scrollkit run --headless [--frames N] [--keys K] --dump dir/dump PROGRAM`
// in dir; frames 0 leaves --frames out, empty keys leaves --keys out.
RunResult RunHeadless(const fs::path& dir, const std::string& program, int frames,
                      const std::string& keys = "");

// The snapshot of retrace n of the last RunHeadless in dir.
Snapshot Frame(const fs::path& dir, int n);
Snapshot Final(const fs::path& dir);

// Which character and glyph column (1-based; width + 1 is the gap) strip
// column x holds after `steps` columns have been fed at the right edge, when
// every character of a text of `length` is `width` wide. The first step feeds
// column 2 of the first character. char_index is -1 for a column never fed.
struct FedColumn {
  int char_index;
  int glyph_column;
};
FedColumn FedAt(int steps, int x, int width, int length);

// Palette entry `index` of a snapshot's DAC: red, green, blue.
struct Rgb {
  std::uint8_t red, green, blue;
  bool operator==(const Rgb&) const = default;
};
Rgb DacEntry(const Snapshot& snapshot, int index);
Rgb PaletteEntry(const std::vector<std::uint8_t>& palette, int index);

}  // namespace sktest
