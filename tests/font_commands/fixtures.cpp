// SPDX-License-Identifier: MIT
#include "tests/font_commands/fixtures.h"

#include <fstream>

namespace fonttest {

// Writes small inputs whose contents are known exactly: each glyph has width times height pixels
// (3x2 gives 6, 2x2 gives 4), and the palette bytes wrap at 64 to stay within 0..63.
void MakeGoodFiles(const std::filesystem::path& folder) {
  sktest::WriteBytes(folder / "GOOD.GLY", sktest::FontFileBytes({{65, 3, 2, {1, 2, 3, 4, 5, 6}},
                                                                 {66, 2, 2, {7, 8, 9, 10}}}));
  std::vector<std::uint8_t> palette(768);
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint8_t>(i % 64);
  sktest::WriteBytes(folder / "GOOD.PAL", palette);
  const std::string font_source = "key . 0\nkey a 1\nglyph 65 2x1\n.a\n";
  sktest::WriteBytes(folder / "SRC.gly.txt", {font_source.begin(), font_source.end()});
  const std::string palette_source = PaletteSourceWith(0, 2);
  sktest::WriteBytes(folder / "PAL.pal.txt", {palette_source.begin(), palette_source.end()});
}

std::string PaletteSourceWith(int bad_entry, int value) {
  std::string text = "# a test palette\n";
  for (int entry = 0; entry < 256; ++entry) {
    text += entry == bad_entry ? "1 " + std::to_string(value) + " 3\n" : "1 2 3\n";
  }
  return text;
}

}  // namespace fonttest
