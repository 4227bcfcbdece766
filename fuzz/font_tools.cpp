// SPDX-License-Identifier: MIT
// `scrollkit font info` and `scrollkit font decompile` on arbitrary font
// files, through the command's own parser. A decompiled font must compile
// back to exactly the bytes it came from.
//
// Input: one flag byte (bit 0: decompile with a palette), then the font file.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "tools/fontlib/font_file.h"
#include "tools/fontlib/font_source.h"
#include "tools/scrollkit/font_command.h"

namespace {

// 0 when the command ran, else its exit code.
int RunFontCommand(const std::vector<std::string>& args) {
  CLI::App app("scrollkit");
  app.require_subcommand(1);
  scrollkit::AddFontCommand(app);
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& error) {
    return error.get_exit_code() == 0 ? 0 : error.get_exit_code();
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartHarness();
  if (size < 1) return 0;
  const bool with_palette = (data[0] & 1) != 0;
  const std::span<const std::uint8_t> font(data + 1, size - 1);
  fuzz::ClearScratch();
  fuzz::WriteScratchFile("FUZZ.GLY", font);
  std::vector<std::uint8_t> palette(768);
  for (std::size_t i = 0; i < palette.size(); ++i)
    palette[i] = static_cast<std::uint8_t>(i * 7 % 64);
  fuzz::WriteScratchFile("FUZZ.PAL", palette);

  // info lists a damaged font too, and then reports the damage by its status.
  const bool damaged = fontlib::ReadFont(font).damage.has_value();
  const int listed = RunFontCommand({"font", "info", fuzz::ScratchPath("FUZZ.GLY")});
  if (!damaged && listed != 0) fuzz::Fail("font info failed on a whole font");
  std::vector<std::string> decompile{"font", "decompile", fuzz::ScratchPath("FUZZ.GLY")};
  if (with_palette) decompile.push_back(fuzz::ScratchPath("FUZZ.PAL"));
  decompile.insert(decompile.end(), {"-o", fuzz::ScratchPath("FUZZ.txt")});
  const int decompiled = RunFontCommand(decompile);
  if (damaged) {
    if (decompiled == 0) fuzz::Fail("a damaged font was decompiled");
    return 0;
  }
  if (decompiled != 0) fuzz::Fail("a whole font was not decompiled");
  const std::vector<std::uint8_t> text = fuzz::ReadScratchFile("FUZZ.txt");
  fontlib::FontFile compiled;
  try {
    compiled = fontlib::ParseFontSource(std::string(text.begin(), text.end()));
  } catch (const fontlib::SourceError& error) {
    fuzz::Fail(std::string("the decompiled source does not compile: ") + error.what());
  }
  const std::vector<std::uint8_t> bytes = fontlib::FontBytes(compiled);
  if (!std::equal(bytes.begin(), bytes.end(), font.begin(), font.end())) {
    fuzz::Fail("the decompiled font compiles to other bytes");
  }
  return 0;
}
