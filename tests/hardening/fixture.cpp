// SPDX-License-Identifier: MIT
#include "tests/hardening/fixture.h"

namespace hardening {

// The list is built on first use and lives until the program ends, so references into it stay
// valid. The order counts: the report test takes the first entry as "simple". Only glyedit saves,
// so only it gets the save faults.
const std::vector<Program>& FilePrograms() {
  static const std::vector<Program> programs = {
      {"simple", "FONT000", {"--frames", "2"}, {}, false},
      {"sinestrip", "FONT003", {"--frames", "2"}, {}, false},
      {"bouncer", "FONT099", {"--frames", "2"}, {}, false},
      {"colwave", "FONT010", {"--frames", "2"}, {}, false},
      {"flybar", "FONT010", {"--frames", "2"}, {}, false},
      {"bars", "FONT010", {"--frames", "2"}, {}, false},
      {"water", "FONT005", {"--frames", "2"}, {}, false},
      {"showtext", "FONT018", {"--keys", "Esc"}, {}, false},
      // The help screen's key, a changed pixel, the save, the end.
      {"glyedit", "MYFONT", {"--keys", "x Ins Alt+S Esc"}, {"MYFONT"}, true},
  };
  return programs;
}

// 'A' has four pixels, 5 to 8, so 'B' starts at 9 and no value repeats. The fault table counts on
// these two records: another glyph would shift its read and write numbers.
std::vector<std::uint8_t> FixtureFont() {
  return sktest::FontFileBytes(
      {sktest::NumberedGlyph('A', 2, 2, 5), sktest::NumberedGlyph('B', 3, 1, 9)});
}

std::vector<std::uint8_t> FixturePalette() {
  // The values run from 0 to 63 and start again, twelve times over 768 bytes.
  std::vector<std::uint8_t> palette(768);
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint8_t>(i % 64);
  return palette;
}

std::map<std::string, std::vector<std::uint8_t>> FolderContents(const sktest::fs::path& folder) {
  std::map<std::string, std::vector<std::uint8_t>> contents;
  for (const auto& entry : sktest::fs::directory_iterator(folder)) {
    // Subfolders are not entered; anything but a regular file counts by name with no bytes.
    contents[entry.path().filename().string()] =
        entry.is_regular_file() ? sktest::ReadBytes(entry.path()) : std::vector<std::uint8_t>{};
  }
  return contents;
}

bool ProgramBuilt(const std::string& name) {
  return sktest::fs::exists(sktest::BuildDir() / name);
}

}  // namespace hardening
