// SPDX-License-Identifier: MIT
#include "tools/scrollkit/font_paths.h"

#include <cctype>

namespace scrollkit {

namespace {

// Decides by name, and where the name says nothing by the text, whether a file is a font or a
// palette, and derives the path of its companion or compiled file. It works on strings alone and
// never looks at the disk. Extensions match in upper and lower case alike.
bool EndsWithNoCase(std::string_view text, std::string_view tail) {
  if (text.size() < tail.size()) return false;
  const std::string_view end = text.substr(text.size() - tail.size());
  for (std::size_t i = 0; i < tail.size(); ++i) {
    // The casts are needed because std::tolower is undefined for a negative char.
    if (std::tolower(static_cast<unsigned char>(end[i])) !=
        std::tolower(static_cast<unsigned char>(tail[i])))
      return false;
  }
  return true;
}

// The first line that is neither blank nor a comment starts with a digit in
// a palette source ("0 0 0") and with a word in a font source ("key", "glyph").
bool ReadsAsPaletteSource(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    // A last line without a newline ends at the text's size; at then passes the size and the loop
    // stops.
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos || line[first] == '#') continue;
    return std::isdigit(static_cast<unsigned char>(line[first])) != 0 ||
           line.substr(first, 3) == "raw";
  }
  return false;
}

}  // namespace

bool HasPaletteExtension(std::string_view path) {
  return EndsWithNoCase(path, ".pal");
}

std::string PaletteBeside(const std::string& font_path) {
  if (!EndsWithNoCase(font_path, ".gly")) return font_path + ".PAL";
  // The final letter sets the case: big.gly gives big.pal, BIG.GLY gives BIG.PAL.
  const bool lower = font_path.back() == 'y';
  return font_path.substr(0, font_path.size() - 4) + (lower ? ".pal" : ".PAL");
}

std::string CompiledPathFor(const std::string& source_path, std::string_view text) {
  // The double extensions are tried first; by the .txt rule alone big.pal.txt would become
  // big.pal.PAL.
  if (EndsWithNoCase(source_path, ".gly.txt"))
    return source_path.substr(0, source_path.size() - 8) + ".GLY";
  if (EndsWithNoCase(source_path, ".pal.txt"))
    return source_path.substr(0, source_path.size() - 8) + ".PAL";
  const std::string base = EndsWithNoCase(source_path, ".txt")
                               ? source_path.substr(0, source_path.size() - 4)
                               : source_path;
  return base + (ReadsAsPaletteSource(text) ? ".PAL" : ".GLY");
}

}  // namespace scrollkit
