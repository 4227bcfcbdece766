#include "tools/fontlib/palette_source.h"

#include <charconv>
#include <sstream>

namespace fontlib {

Palette ParsePaletteSource(std::string_view text) {
  Palette palette{};
  std::size_t entry = 0;
  std::size_t line_number = 0;
  for (std::size_t at = 0; at <= text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++line_number;
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) {
      line = line.substr(0, hash);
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
      if (status != std::errc() || last != line.data() + stop || value > 255 || count == 3) {
        throw SourceError("line " + std::to_string(line_number) +
                          ": an entry is three numbers 0..255: RED GREEN BLUE");
      }
      values[count++] = value;
      pos = stop;
    }
    if (count == 0) continue;
    if (count != 3) {
      throw SourceError("line " + std::to_string(line_number) +
                        ": an entry is three numbers: RED GREEN BLUE");
    }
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
  for (std::size_t i = 0; i < 256; ++i) {
    out << int{palette[i * 3]} << " " << int{palette[i * 3 + 1]} << " " << int{palette[i * 3 + 2]}
        << "  # " << i << "\n";
  }
  return out.str();
}

}  // namespace fontlib
