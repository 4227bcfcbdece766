// SPDX-License-Identifier: MIT
#include "tools/scrollkit/interchange_cli.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "tools/interchange/format_error.h"
#include "tools/scrollkit/usage.h"
#include "tools/shared/failure.h"
#include "tools/shared/input_file.h"

namespace scrollkit {

// Reads palettes, picks output formats and splits paths for the commands that exchange palettes
// and fonts. Problems leave as exceptions: content that cannot be parsed becomes a Failure naming
// the file, and a format that cannot be determined becomes a usage failure of the command. Warn
// only prints, and the command goes on. No state is kept between calls.
interchange::ReadPaletteResult ReadPaletteFileOrFail(const std::string& path, int bits) {
  // Stays outside the `try`: a file that cannot be read fails with its own error, and only format
  // errors are reworded below.
  const std::vector<std::uint8_t> bytes = tools::ReadFileBytes(path, tools::kAnyInput);
  try {
    return interchange::ReadAnyPalette(bytes, bits, path);
  } catch (const interchange::FormatError& error) {
    throw tools::Failure(path + ": " + error.what(), vpc::exit_status::kInterchangeFailure);
  }
}

interchange::PaletteFormat OutputPaletteFormat(const std::string& command, const std::string& path,
                                               const std::string& format_name) {
  // A given name wins over the file's extension, and an unknown one is refused without falling
  // back to the extension.
  if (!format_name.empty()) {
    const std::optional<interchange::PaletteFormat> format =
        interchange::FormatFromName(format_name);
    if (!format)
      throw UsageFailure(command,
                         "--format " + format_name + ": use pack, act, gpl, jasc, riff or hex");
    return *format;
  }
  const std::optional<interchange::PaletteFormat> format = interchange::FormatFromFileName(path);
  if (!format)
    throw UsageFailure(command, "cannot tell the palette format from the name " + path +
                                    " (.PAL, .gpl, .act, .hex); give --format");
  return *format;
}

void Warn(const std::string& command, const std::string& message) {
  std::cerr << "scrollkit " << command << ": warning: " << message << "\n";
}

// The slash is kept so that a file name can be appended directly: "a/b/C.PAL" gives "a/b/".
std::string FolderPart(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string StemPart(const std::string& path) {
  std::string name = path.substr(FolderPart(path).size());
  const std::size_t dot = name.find_last_of('.');
  // Only the last extension goes, so "NAME.gly.txt" gives "NAME.gly". A name whose only dot comes
  // first, like ".hex", stays whole.
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

std::string ComponentFormulaHelp() {
  // For example, 32 becomes (32*255+31)/63 = 130, and 130 goes back to (130*63+127)/255 = 32.
  return "Colour components: the pack's .PAL holds 6-bit components 0..63; other formats hold "
         "8-bit ones 0..255. 6 to 8 bits is (v*255+31)/63, the DAC expansion the window "
         "shows; 8 to 6 bits is (c*63+127)/255, the nearest 6-bit value, so 6 -> 8 -> 6 gives "
         "every value back and a .PAL survives any round trip byte for byte.";
}

}  // namespace scrollkit
