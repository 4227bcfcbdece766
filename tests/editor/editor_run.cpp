// SPDX-License-Identifier: MIT
#include "tests/editor/editor_run.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace edtest {

// Puts a font and a palette file in a fresh folder, runs glyedit there with a string of keys, and
// reads back what the run left. Fixtures are lists of glyph records; Workspace writes their bytes
// to disk, and its Run returns an EditorRun that points at the dump folder. The font file stays
// between runs of one Workspace, while the dump folder is removed before each.
std::vector<std::uint8_t> TestPalette() {
  std::vector<std::uint8_t> palette(768);
  for (std::size_t i = 0; i < 256; ++i) {
    palette[3 * i] = static_cast<std::uint8_t>(i % 64);
    palette[3 * i + 1] = static_cast<std::uint8_t>((i * 5 + 1) % 64);
    palette[3 * i + 2] = static_cast<std::uint8_t>((i * 11 + 2) % 64);
  }
  palette[765] = 1;
  palette[766] = 2;
  palette[767] = 3;
  return palette;
}

GlyphRecord Glyph(std::uint8_t code, std::uint8_t width, std::uint8_t height,
                  std::vector<std::uint8_t> pixels) {
  // The product is computed as int, so 255 x 255 = 65025 fits. A width or height of 0 needs an
  // empty list.
  if (pixels.size() != static_cast<std::size_t>(width * height)) {
    throw std::logic_error("glyph pixels do not match its size");
  }
  return {code, width, height, std::move(pixels)};
}

std::vector<GlyphRecord> BaseFont() {
  return {
      Glyph(' ', 2, 3, {100, 101, 102, 103, 104, 105}),
      Glyph('1', 2, 2, {110, 111, 112, 113}),
      Glyph('A', 3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}),
      Glyph('B', 2, 4, {20, 21, 22, 23, 24, 25, 26, 27}),
      Glyph('C', 0, 5, {}),
      Glyph('D', 4, 0, {}),
      Glyph(']', 1, 1, {30}),
  };
}

std::vector<GlyphRecord> WithPixel(std::vector<GlyphRecord> font, std::uint8_t code,
                                   std::size_t index, std::uint8_t value) {
  for (GlyphRecord& record : font) {
    // Pixels count row by row from 0: index 5 in the 2 wide "B" is column 2 of row 3. An index
    // past the glyph throws; a code the font lacks changes nothing.
    if (record.code == code) record.pixels.at(index) = value;
  }
  return font;
}

std::string Repeat(const std::string& key, int n) {
  std::string keys;
  for (int i = 0; i < n; ++i) keys += (i == 0 ? "" : " ") + key;
  return keys;
}

int EditorRun::ReadCount() const {
  int count = 0;
  for (const std::string& event : Events()) {
    if (event.starts_with("read ")) count = std::max(count, std::stoi(event.substr(5)));
  }
  return count;
}

sktest::Snapshot EditorRun::LastRead() const {
  return Read(ReadCount());
}

// work_ takes its path from root_, so root_ must stay declared first.
Workspace::Workspace(const std::vector<std::uint8_t>& font_bytes,
                     const std::vector<std::uint8_t>& palette)
    : work_(root_.path() / "work") {
  fs::create_directory(work_);
  sktest::WriteBytes(FontFile(), font_bytes);
  sktest::WriteBytes(PaletteFile(), palette);
}

EditorRun Workspace::Run(const std::string& keys, const std::vector<std::string>& options,
                         const std::vector<std::string>& args) const {
  EditorRun run;
  run.dump = root_.path() / "dump";
  // An EditorRun keeps only this path and reads the folder when asked, so its events and snapshots
  // must be read before the next Run of the same Workspace.
  fs::remove_all(run.dump);
  std::vector<std::string> command = {"run", "--headless"};
  command.insert(command.end(), options.begin(), options.end());
  command.insert(command.end(), {"--keys", keys, "--dump", run.dump.string(), "glyedit"});
  command.insert(command.end(), args.begin(), args.end());
  run.result = sktest::RunScrollkit(command, work_);
  return run;
}

std::vector<std::string> Workspace::Listing() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(work_)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator gives no fixed order, and tests compare the whole list.
  std::sort(names.begin(), names.end());
  return names;
}

bool EndsWithRuntimeError(const std::string& out, int code) {
  char number[4];
  std::snprintf(number, sizeof number, "%03d", code);
  const std::string head = std::string("Runtime error ") + number + " at ";
  const std::size_t line_size = head.size() + 10;  // XXXX:XXXX.
  // For code 5 the head is "Runtime error 005 at ", 21 characters, so the line has 31 and its
  // newline. The size check also keeps the unsigned `start` below from wrapping.
  if (out.size() < line_size + 1 || !out.ends_with(".\n")) return false;
  const std::size_t start = out.size() - 1 - line_size;
  if (start > 0 && out[start - 1] != '\n') return false;
  if (out.compare(start, head.size(), head) != 0) return false;
  const std::string address = out.substr(start + head.size(), 9);
  for (std::size_t i = 0; i < address.size(); ++i) {
    const char c = address[i];
    const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
    if (i == 4 ? c != ':' : !hex) return false;
  }
  return true;
}

std::vector<GlyphRecord> ParseRecords(const std::vector<std::uint8_t>& bytes) {
  std::vector<GlyphRecord> records;
  std::size_t at = 20;
  // Fewer than 20 bytes give no records, and one or two bytes after the last record are ignored;
  // only missing pixels throw.
  while (at + 3 <= bytes.size()) {
    GlyphRecord record{bytes[at], bytes[at + 1], bytes[at + 2], {}};
    const std::size_t size = static_cast<std::size_t>(record.width * record.height);
    at += 3;
    if (at + size > bytes.size()) throw std::runtime_error("font record cut short");
    record.pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                         bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
    at += size;
    records.push_back(std::move(record));
  }
  return records;
}

}  // namespace edtest
