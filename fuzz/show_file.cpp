// SPDX-License-Identifier: MIT
// The show file reader on arbitrary text. Whatever the text, the reader
// gives either a show that an effect can run or one mistake with a line and
// a column; never both, never neither. The show's folder holds a good font
// and palette and a short palette for the text to name, and a link to a
// palette outside it: a show that plays names only files in its folder, and
// carries only the 768 bytes of its palette. The reader keeps its bounds of
// memory and time (bounds.h); the key shapes it refuses are refused.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz/bounds.h"
#include "fuzz/harness.h"
#include "tools/showlib/show_file.h"
#include "tools/showlib/toml_guard.h"

namespace {

namespace fs = std::filesystem;

void WriteFiles() {
  fs::create_directories(fuzz::ScratchPath("show"));
  fuzz::WriteScratchFile("OUT.PAL", std::vector<std::uint8_t>(800, 7));
  std::error_code error;
  fs::create_symlink("../OUT.PAL", fuzz::ScratchPath("show/LINK.PAL"), error);
  // The signature, then one 2x2 glyph for 'A'.
  const std::vector<std::uint8_t> font = {0xFE, 'G', 'L', 'Y', 0xFE, '9', '4', 0xFE, 'Z',
                                          'O',  'B', 'R', 'A', 'N',  'i', 'K', 0xFE, 0,
                                          0,    7,   'A', 2,   2,    1,   2,   3,    4};
  for (const std::string folder : {"", "show/"}) {
    fuzz::WriteScratchFile(folder + "F.GLY", font);
    fuzz::WriteScratchFile(folder + "F.PAL", std::vector<std::uint8_t>(768, 9));
    fuzz::WriteScratchFile(folder + "SHORT.PAL", std::vector<std::uint8_t>(100, 9));
  }
}

bool InShowFolder(const std::string& name) {
  const fs::path relative = fs::weakly_canonical(name).lexically_relative(
      fs::weakly_canonical(fuzz::ScratchPath("show")));
  return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartHarness();
  static const bool written = (WriteFiles(), true);
  (void)written;
  const std::string file = fuzz::ScratchPath("show/fuzz.show");
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // toml++ keeps some 40 bytes for each byte of a show of many small tables.
  const fuzz::BoundsWatch watch(size, {64, std::size_t{4} << 20, 1e-3, 20.0});
  const showlib::ShowResult result = showlib::ParseShow(text, file);
  watch.Check("the show reader");
  if (const auto shape = showlib::CheckShape(text)) {
    if (result.show) fuzz::Fail("a show that breaks a bound of its keys plays: " + shape->message);
  }
  if (!result.show) {
    const showlib::ShowError& error = result.error;
    if (error.line < 1 || error.column < 1) fuzz::Fail("a mistake without line or column");
    if (error.message.empty()) fuzz::Fail("a mistake without a message");
    if (error.Format().rfind(file + ":", 0) != 0) fuzz::Fail("a mistake that names no file");
    return 0;
  }
  const showlib::Show& show = *result.show;
  const showlib::Effect* effect = showlib::FindEffect(show.effect);
  if (effect == nullptr) fuzz::Fail("a show of an unknown effect");
  if (!effect->draws_lines && show.has_text) {
    if (show.text_lines.size() != 1) fuzz::Fail("a scroller's show with more than one text");
    const std::size_t bytes = show.text_lines[0].size();
    if (bytes < 1 || bytes > showlib::kMaxTextBytes) fuzz::Fail("a text out of bounds");
  }
  if (effect->draws_lines) {
    if (show.text_lines.size() > showlib::kShowtextLines) fuzz::Fail("too many lines");
    for (const std::string& line : show.text_lines) {
      if (line.size() > showlib::kShowtextLineBytes) fuzz::Fail("a line too long");
    }
  }
  for (const std::string* name : {&show.font_file, &show.palette_file}) {
    if (!name->empty() && name->front() != '/') fuzz::Fail("a file not named absolutely");
    if (!name->empty() && !InShowFolder(*name)) fuzz::Fail("a file outside the show's folder");
  }
  if (!show.palette_file.empty() && show.palette_bytes.size() != 768)
    fuzz::Fail("a palette carried with more or fewer than its 768 bytes");
  if (!show.font_file.empty() && show.font_bytes.empty())
    fuzz::Fail("a font carried without bytes");
  return 0;
}
