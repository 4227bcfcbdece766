// SPDX-License-Identifier: MIT
#include "tools/fontlib/font_source.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <sstream>
#include <vector>

namespace fontlib {

namespace {

// Characters a legend may hand out, after '.' for index 0. '#' starts a
// comment and a space would vanish at a line end, so neither is a key.
constexpr std::string_view kKeyCharacters =
    "123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0!$%&*+-/"
    ":;<=>?@^_~|()[]{}',\"`\\";

// Splits a line at blanks and drops a comment. The words are views into the line, so its text must
// outlive them.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    // '#' starts a comment only at the start of a word: "glyph 65 8x16  # A" gives three words,
    // while "a#b" stays one.
    if (at >= line.size() || line[at] == '#') break;
    std::size_t end = at;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
    words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

// Never returns, and callers rely on that: they go on to use the checked value without an else
// branch.
[[noreturn]] void Fail(std::size_t line, const std::string& message) {
  throw SourceError("line " + std::to_string(line) + ": " + message);
}

unsigned Number(std::string_view word, unsigned limit, int base, std::size_t line,
                const char* what) {
  unsigned value = 0;
  const auto [end, status] = std::from_chars(word.data(), word.data() + word.size(), value, base);
  // The whole word must be digits of the base. An empty word, "12a", a minus sign and a value too
  // large for unsigned all end in the same error as one above the limit.
  if (status != std::errc() || end != word.data() + word.size() || value > limit) {
    Fail(line, std::string(what) + " \"" + std::string(word) + "\" is not a number 0.." +
                   std::to_string(limit));
  }
  return value;
}

// Dropping '\r' lets files with CRLF line ends parse. Glyph rows are trimmed too, before their
// length is checked.
std::string_view TrimEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
    line.remove_suffix(1);
  }
  return line;
}

}  // namespace

// Splits the text into lines, then handles each by its first word. A glyph line also consumes the
// rows after it. Key lines act as the parser goes, so they must precede the rows that use them,
// and a later line for the same character replaces the earlier one. Errors leave as SourceError,
// and no partial font is returned.
FontFile ParseFontSource(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t at = 0; at < text.size();) {
    // With no newline left, find returns npos, and min turns that into the end of the text, so a
    // last line without a newline still counts.
    const std::size_t end = std::min(text.find('\n', at), text.size());
    lines.push_back(TrimEnd(text.substr(at, end - at)));
    at = end + 1;
  }
  FontFile font;
  std::array<int, 256> key;
  // -1 marks a character without a key, since 0 is a valid palette index.
  key.fill(-1);
  key[static_cast<unsigned char>('.')] = 0;
  bool seen_glyph = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t line_number = i + 1;
    const std::vector<std::string_view> words = Words(lines[i]);
    if (words.empty()) continue;
    if (words[0] == "signature") {
      if (seen_glyph) Fail(line_number, "the signature comes before the first glyph");
      if (words.size() - 1 > kSignatureBytes) Fail(line_number, "a signature has at most 20 bytes");
      // Replaces the default signature. The bytes given are taken as they are, and fewer than 20
      // are accepted as long as no glyph follows.
      font.signature.clear();
      for (std::size_t w = 1; w < words.size(); ++w) {
        font.signature.push_back(
            static_cast<std::uint8_t>(Number(words[w], 255, 16, line_number, "signature byte")));
      }
    } else if (words[0] == "key") {
      if (words.size() != 3 || words[1].size() != 1 || words[1][0] == '#') {
        Fail(line_number, "a key line is: key CHARACTER INDEX");
      }
      key[static_cast<unsigned char>(words[1][0])] =
          static_cast<int>(Number(words[2], 255, 10, line_number, "palette index"));
    } else if (words[0] == "glyph") {
      seen_glyph = true;
      if (words.size() < 3 || words.size() > 4 || (words.size() == 4 && words[3] != "hex")) {
        Fail(line_number, "a glyph line is: glyph CODE WIDTHxHEIGHT [hex]");
      }
      GlyphRecord record;
      record.code = static_cast<std::uint8_t>(Number(words[1], 255, 10, line_number, "code"));
      const std::size_t x = words[2].find('x');
      if (x == std::string_view::npos) Fail(line_number, "size must be WIDTHxHEIGHT");
      // "8x16" splits into "8" and "16". A missing side, as in "x16", is an empty word, which
      // Number rejects.
      record.width =
          static_cast<std::uint8_t>(Number(words[2].substr(0, x), 255, 10, line_number, "width"));
      record.height =
          static_cast<std::uint8_t>(Number(words[2].substr(x + 1), 255, 10, line_number, "height"));
      const bool hex = words.size() == 4;
      // Rows are taken whole and not through Words, so a '#' or a blank line here is no comment or
      // spacer. A glyph of width 0 and height 3 still needs three empty rows.
      for (unsigned r = 0; r < record.height; ++r) {
        ++i;
        // i now equals the number of lines, which is also the last line's number counted from 1.
        if (i >= lines.size())
          Fail(i, "glyph " + std::to_string(record.code) + " has too few rows");
        const std::string_view row = lines[i];
        // A row 8 pixels wide has 8 key characters, or 16 digits in hex form.
        const std::size_t expected = std::size_t{record.width} * (hex ? 2 : 1);
        if (row.size() != expected) {
          Fail(i + 1, "row of glyph " + std::to_string(record.code) + " has " +
                          std::to_string(row.size()) + " characters, expected " +
                          std::to_string(expected));
        }
        for (unsigned c = 0; c < record.width; ++c) {
          if (hex) {
            record.pixels.push_back(static_cast<std::uint8_t>(
                Number(row.substr(2 * c, 2), 255, 16, i + 1, "hex pixel")));
          } else {
            const int index = key[static_cast<unsigned char>(row[c])];
            if (index < 0) Fail(i + 1, std::string("character '") + row[c] + "' has no key line");
            record.pixels.push_back(static_cast<std::uint8_t>(index));
          }
        }
      }
      font.records.push_back(std::move(record));
    } else {
      Fail(line_number, "unknown line \"" + std::string(words[0]) + "\"");
    }
  }
  // Only a file shorter than its signature holds fewer than 20 bytes of it.
  if (font.signature.size() < kSignatureBytes && !font.records.empty()) {
    // FontBytes writes the records straight after the signature, and ReadFont starts at byte 20.
    // After 18 signature bytes, the first record's code and width would be skipped as signature.
    throw SourceError("a signature of fewer than 20 bytes leaves no room for glyph records");
  }
  return font;
}

// Writes text that ParseFontSource turns back into the same font. It collects the palette indices
// in use, gives each a key character or falls back to hex, then writes the legend ahead of the
// glyphs, as the parser needs. Colours and glyph characters go into comments, which the parser
// drops.
std::string FontSource(const FontFile& font, const std::optional<Palette>& palette) {
  std::array<bool, 256> used{};
  for (const GlyphRecord& record : font.records) {
    for (std::uint8_t p : record.pixels) used[p] = true;
  }
  std::vector<int> indices;
  // Index 0 is left out because '.' stands for it.
  for (int i = 1; i < 256; ++i) {
    if (used[static_cast<std::size_t>(i)]) indices.push_back(i);
  }
  if (palette) {
    const auto brightness = [&](int i) {
      const auto at = static_cast<std::size_t>(i) * 3;
      // Weighs green most and blue least: (10, 0, 0) scores 300 and (0, 10, 0) scores 590. Keys
      // thus run from dark to light, and the stable sort keeps equal colours in index order.
      return 30 * (*palette)[at] + 59 * (*palette)[at + 1] + 11 * (*palette)[at + 2];
    };
    std::stable_sort(indices.begin(), indices.end(),
                     [&](int a, int b) { return brightness(a) < brightness(b); });
  }
  // There are 92 key characters, so a font using 93 or more nonzero indices is written in hex.
  const bool hex = indices.size() > kKeyCharacters.size();
  // Few colours, all below 36, read best as their own digits: key 'C' is 12.
  const bool digits = !palette && !indices.empty() && indices.back() <= 35;
  std::array<char, 256> character{};
  character[0] = '.';
  std::ostringstream out;
  out << "# Font source: compile with `scrollkit font compile` or assetc.\n";
  // This form of std::equal also compares lengths, so a signature cut short is written out as
  // well.
  if (!std::equal(font.signature.begin(), font.signature.end(), kFontSignature.begin(),
                  kFontSignature.end())) {
    out << "signature";
    for (std::uint8_t b : font.signature) {
      // Room for a space, two hex digits and the closing null.
      char text[4];
      std::snprintf(text, sizeof text, " %02X", b);
      out << text;
    }
    out << "\n";
  }
  // Hex rows hold the indices themselves and need no legend.
  if (!hex) {
    out << "key . 0";
    if (palette)
      out << "  # " << int{(*palette)[0]} << " " << int{(*palette)[1]} << " " << int{(*palette)[2]};
    out << "\n";
    for (std::size_t k = 0; k < indices.size(); ++k) {
      const int index = indices[k];
      // With digits, the index picks the key: 12 gives position 11, 'C'. Otherwise keys go out in
      // list order, so indices 3 and 40 without a palette get '1' and '2'.
      const char key =
          digits ? kKeyCharacters[static_cast<std::size_t>(index - 1)] : kKeyCharacters[k];
      character[static_cast<std::size_t>(index)] = key;
      out << "key " << key << " " << index;
      if (palette) {
        const auto at = static_cast<std::size_t>(index) * 3;
        out << "  # " << int{(*palette)[at]} << " " << int{(*palette)[at + 1]} << " "
            << int{(*palette)[at + 2]};
      }
      out << "\n";
    }
  }
  for (const GlyphRecord& record : font.records) {
    out << "\nglyph " << int{record.code} << " " << int{record.width} << "x" << int{record.height};
    if (hex) out << " hex";
    const std::string shown = CodeCharacter(record.code);
    if (!shown.empty()) out << "  # " << shown;
    out << "\n";
    // A glyph of width 0 still writes one empty line per row, which the parser counts.
    for (unsigned r = 0; r < record.height; ++r) {
      for (unsigned c = 0; c < record.width; ++c) {
        const std::uint8_t p = record.pixels[r * record.width + c];
        if (hex) {
          char text[3];
          std::snprintf(text, sizeof text, "%02X", p);
          out << text;
        } else {
          // Every index found in the pixels was given a character above, so no lookup meets an
          // unset entry.
          out << character[p];
        }
      }
      out << "\n";
    }
  }
  return out.str();
}

}  // namespace fontlib
