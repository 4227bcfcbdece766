// SPDX-License-Identifier: MIT
#include "tests/edit/edit_run.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace edittest {

// Entry i is (i, i + 1, i + 2) modulo 64, so entry 63 is (63, 0, 1) and the pattern repeats every
// 64 entries.
std::vector<std::uint8_t> TestPalette() {
  std::vector<std::uint8_t> palette(768);
  for (std::size_t i = 0; i < 256; ++i)
    for (std::size_t k = 0; k < 3; ++k)
      palette[3 * i + k] = static_cast<std::uint8_t>((i + k) % 64);
  // Entry 1 breaks the pattern, which sets it apart from entries 65, 129 and 193, still (1, 2, 3).
  palette[3] = 10;
  palette[4] = 20;
  palette[5] = 30;
  return palette;
}

GlyphRecord BaseA() {
  return {'A', 4, 4, {0, 0, 5, 5, 0, 5, 5, 0, 5, 5, 0, 0, 5, 0, 0, 0}};
}
GlyphRecord BaseB() {
  return sktest::NumberedGlyph('B', 3, 3, 20);
}
std::vector<GlyphRecord> BaseFont() {
  return {BaseA(), BaseB()};
}

// The last status line wins; a run that printed none gives an empty string.
std::string EditRun::Status() const {
  std::istringstream lines(result.out);
  std::string status;
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("status: ", 0) == 0) status = line.substr(8);
  return status;
}

// An empty palette leaves the folder without a palette file, while the font file is written even
// from empty bytes.
EditFolder::EditFolder(const std::vector<std::uint8_t>& font,
                       const std::vector<std::uint8_t>& palette)
    : work_(root_.path() / "work") {
  fs::create_directories(work_);
  sktest::WriteBytes(work_ / kFontFile, font);
  if (!palette.empty()) sktest::WriteBytes(work_ / kPaletteFile, palette);
}

// Each call overwrites the script file. An empty `file` or `png` drops that argument altogether
// instead of passing an empty one.
EditRun EditFolder::Edit(const std::string& script, const std::string& png,
                         const std::string& file) const {
  sktest::WriteBytes(ScriptFile(), std::vector<std::uint8_t>(script.begin(), script.end()));
  std::vector<std::string> args = {"edit"};
  if (!file.empty()) args.push_back(file);
  args.insert(args.end(), {"--headless", "--script", ScriptFile().string(), "--recovery-folder",
                           (State() / "scrollkit").string()});
  if (!png.empty()) args.insert(args.end(), {"--png", png});
  return {sktest::RunScrollkit(args, work_)};
}

sktest::RunResult EditFolder::Glyedit(const std::string& keys) const {
  return sktest::RunScrollkit({"run", "--headless", "--keys", keys, "glyedit", "MyFont"}, work_);
}

namespace {
// With the error code, a folder that can't be opened lists as empty instead of throwing. Directory
// order is unspecified, hence the sort.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}
}  // namespace

std::vector<std::string> EditFolder::Listing() const {
  return Names(work_);
}
std::vector<std::string> EditFolder::StateListing() const {
  return Names(State() / "scrollkit");
}

// Unlike Edit, this only names the script path and writes nothing there.
std::vector<std::string> EditArgs(const EditFolder& folder) {
  return {"edit",
          kFontFile,
          "--headless",
          "--script",
          folder.ScriptFile().string(),
          "--recovery-folder",
          (folder.State() / "scrollkit").string()};
}

}  // namespace edittest
