// SPDX-License-Identifier: MIT
// The show file reader on arbitrary text. Whatever the text, the reader
// gives either a show that an effect can run or one mistake with a line and
// a column; never both, never neither. The scratch folder holds a good font
// and palette and a short palette for the text to name.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/harness.h"
#include "tools/showlib/show_file.h"

namespace {

void WriteFiles() {
  // The signature, then one 2x2 glyph for 'A'.
  const std::vector<std::uint8_t> font = {0xFE, 'G', 'L', 'Y', 0xFE, '9', '4', 0xFE, 'Z',
                                          'O',  'B', 'R', 'A', 'N',  'i', 'K', 0xFE, 0,
                                          0,    7,   'A', 2,   2,    1,   2,   3,    4};
  fuzz::WriteScratchFile("F.GLY", font);
  fuzz::WriteScratchFile("F.PAL", std::vector<std::uint8_t>(768, 9));
  fuzz::WriteScratchFile("SHORT.PAL", std::vector<std::uint8_t>(100, 9));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartHarness();
  static const bool written = (WriteFiles(), true);
  (void)written;
  const std::string file = fuzz::ScratchPath("fuzz.show");
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const showlib::ShowResult result = showlib::ParseShow(text, file);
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
  }
  return 0;
}
