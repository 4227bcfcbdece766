// SPDX-License-Identifier: MIT
#include "tools/fontlib/palette_source.h"

#include <charconv>
#include <sstream>

namespace fontlib {

namespace {

// Converts palette text to the 768-byte palette and back. Parsing is one pass over the lines: each
// is cut at '#', tested for the word raw, then split into numbers, while the entry counter decides
// where a triple lands and whether 256 arrived. Printing first looks for a component over 63,
// because the parser accepts such values only after a raw line, which then has to come before the
// entries.
constexpr unsigned kLargestComponent = 63;  // the DAC's six bits
constexpr std::string_view kRawLine = "raw";

std::string OverSixBits(std::size_t line_number, unsigned value) {
  return "line " + std::to_string(line_number) + ": " + std::to_string(value) +
         " is over 63: a component is 0..63 (the DAC's six bits); an 8-bit palette (0..255) "
         "is turned into one by 'scrollkit palette convert', and a line \"raw\" before the "
         "entries keeps bytes up to 255 as they are";
}

bool HasComponentOverSixBits(const Palette& palette) {
  for (const std::uint8_t component : palette) {
    if (component > kLargestComponent) return true;
  }
  return false;
}

}  // namespace

Palette ParsePaletteSource(std::string_view text) {
  Palette palette{};
  std::size_t entry = 0;
  std::size_t line_number = 0;
  bool raw = false;
  // With <= an empty text still makes one pass. On a last line without a newline, find gives npos,
  // min turns that into text.size(), and at becomes size + 1, which ends the loop.
  for (std::size_t at = 0; at <= text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++line_number;
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) {
      line = line.substr(0, hash);
    }
    const std::size_t first = line.find_first_not_of(" \t\r");
    // The '#' part is already gone, so "raw # note" counts as the word too.
    if (first != std::string_view::npos &&
        line.substr(first, line.find_last_not_of(" \t\r") + 1 - first) == kRawLine) {
      if (entry != 0) {
        throw SourceError("line " + std::to_string(line_number) +
                          ": \"raw\" must come before the first entry");
      }
      raw = true;
      continue;
    }
    unsigned values[3];
    std::size_t count = 0;
    std::size_t pos = 0;
    while (true) {
      while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t' || line[pos] == '\r'))
        ++pos;
      if (pos >= line.size()) break;
      std::size_t stop = pos;
      while (stop < line.size() && line[stop] != ' ' && line[stop] != '\t' && line[stop] != '\r')
        ++stop;
      unsigned value = 0;
      const auto [last, status] = std::from_chars(line.data() + pos, line.data() + stop, value);
      const bool number = status == std::errc() && last == line.data() + stop;
      // A fourth number, a word or a value too large for unsigned skips this message and gets the
      // general one below. Without raw, 64 stops here; with raw it passes, and 256 is refused by
      // the next test.
      if (number && value > kLargestComponent && !raw && count < 3) {
        throw SourceError(OverSixBits(line_number, value));
      }
      if (!number || value > 255 || count == 3) {
        throw SourceError("line " + std::to_string(line_number) + ": an entry is three numbers " +
                          (raw ? "0..255" : "0..63") + ": RED GREEN BLUE");
      }
      values[count++] = value;
      pos = stop;
    }
    // Blank and comment-only lines end up here and do not use up an entry.
    if (count == 0) continue;
    if (count != 3) {
      throw SourceError("line " + std::to_string(line_number) +
                        ": an entry is three numbers: RED GREEN BLUE");
    }
    // Tested before the store, so the highest index written is 255 * 3 + 2 = 767.
    if (entry == 256) {
      throw SourceError("line " + std::to_string(line_number) + ": more than 256 entries");
    }
    for (std::size_t c = 0; c < 3; ++c)
      palette[entry * 3 + c] = static_cast<std::uint8_t>(values[c]);
    ++entry;
  }
  if (entry != 256) {
    throw SourceError("palette has " + std::to_string(entry) + " entries, needs 256");
  }
  return palette;
}

std::string PaletteSource(const Palette& palette) {
  std::ostringstream out;
  out << "# Palette source: 256 entries of RED GREEN BLUE (0..63), entry 0 first.\n";
  // A palette file may hold any bytes; "raw" keeps those over 63, so the
  // source compiles back to the same file.
  if (HasComponentOverSixBits(palette)) {
    out << "# Some bytes are over 63: \"raw\" keeps them as they are.\n" << kRawLine << "\n";
  }
  for (std::size_t i = 0; i < 256; ++i) {
    out << int{palette[i * 3]} << " " << int{palette[i * 3 + 1]} << " " << int{palette[i * 3 + 2]}
        << "  # " << i << "\n";
  }
  return out.str();
}

}  // namespace fontlib
