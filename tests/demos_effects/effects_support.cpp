// SPDX-License-Identifier: MIT
#include "tests/demos_effects/effects_support.h"

#include <set>

namespace sktest {

// Builds synthetic fonts and a 768-byte palette, runs a demo on them and reads back what it
// dumped. WriteFontFiles has to come before RunHeadless, which dumps into dir/dump; Frame and
// Final read that same folder, so all three must agree on its name. FedAt predicts text positions
// by arithmetic alone, and DacEntry goes through PaletteEntry, so screen and file colours compare
// directly.
std::vector<std::uint8_t> TestPalette() {
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < 256; ++i) {
    bytes.push_back(static_cast<std::uint8_t>(i % 64));
    bytes.push_back(static_cast<std::uint8_t>((7 * i) % 64));
    bytes.push_back(static_cast<std::uint8_t>(63 - i % 64));
  }
  return bytes;
}

GlyphRecord MakeGlyph(std::uint8_t code, std::uint8_t width, std::uint8_t height,
                      const std::function<std::uint8_t(int r, int c)>& pixel) {
  GlyphRecord record{code, width, height, {}};
  for (int r = 0; r < height; ++r) {
    // Pixels are stored row by row, so pixel (r, c) lies at index r * width + c.
    for (int c = 0; c < width; ++c) record.pixels.push_back(pixel(r, c));
  }
  return record;
}

std::vector<GlyphRecord> GlyphsFor(const std::string& text, std::uint8_t width, std::uint8_t height,
                                   const std::function<std::uint8_t(int r, int c)>& pixel) {
  std::vector<GlyphRecord> records;
  // The set drops repeated characters, so "AA" yields one record, and it orders the records by
  // character.
  for (const char ch : std::set<char>(text.begin(), text.end())) {
    records.push_back(MakeGlyph(static_cast<std::uint8_t>(ch), width, height, pixel));
  }
  return records;
}

void WriteFontFiles(const fs::path& dir, const std::string& name,
                    const std::vector<GlyphRecord>& records) {
  WriteBytes(dir / (name + ".PAL"), TestPalette());
  WriteBytes(dir / (name + ".GLY"), FontFileBytes(records));
}

RunResult RunHeadless(const fs::path& dir, const std::string& program, int frames,
                      const std::string& keys) {
  std::vector<std::string> args = {"run", "--headless"};
  if (frames > 0) {
    args.push_back("--frames");
    args.push_back(std::to_string(frames));
  }
  if (!keys.empty()) {
    args.push_back("--keys");
    args.push_back(keys);
  }
  args.push_back("--dump");
  args.push_back((dir / "dump").string());
  args.push_back(program);
  return RunScrollkit(args, dir);
}

Snapshot Frame(const fs::path& dir, int n) {
  return ReadSnapshot(FrameFile(dir / "dump", n));
}
Snapshot Final(const fs::path& dir) {
  return ReadSnapshot(dir / "dump" / "final.vga");
}

FedColumn FedAt(int steps, int x, int width, int length) {
  const int step = steps - 1 - (319 - x);
  if (step < 0) return {-1, 0};
  // With width 4, steps 12 and x 317, step is 9: 10 / 5 gives character 2 (for a longer text) and
  // 10 % 5 + 1 gives glyph column 1. Step 3 gives column 5, the gap.
  return {((step + 1) / (width + 1)) % length, (step + 1) % (width + 1) + 1};
}

Rgb DacEntry(const Snapshot& snapshot, int index) {
  return PaletteEntry(snapshot.dac, index);
}

Rgb PaletteEntry(const std::vector<std::uint8_t>& palette, int index) {
  const auto at = static_cast<std::size_t>(3 * index);
  return {palette[at], palette[at + 1], palette[at + 2]};
}

}  // namespace sktest
