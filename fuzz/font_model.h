// SPDX-License-Identifier: MIT
// A second, independent reading of the font file format: what LoadFont must
// leave in the FontTable for a given file, and whether it must stop.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace fuzz {

struct ModelGlyph {
  bool loaded = false;
  std::uint8_t width = 0;
  std::uint8_t height = 0;
  std::vector<std::uint8_t> pixels;
};

struct FontModel {
  std::array<ModelGlyph, 62> glyphs;  // codes 32..93
  bool truncated = false;             // a record is cut short: error 100
  // Set when some glyph request may legitimately find the heap full.
  bool heap_may_fill = false;
  std::size_t records = 0;  // complete records, codes of every value
};

// heap_bytes: the size of the heap that the glyph blocks come from.
FontModel ReadFontModel(std::span<const std::uint8_t> file, std::size_t heap_bytes);

// A file as the editor saves it: the signature, then one record per loaded
// code in ascending order, filling the file exactly. Returns false if not.
bool IsCanonicalFontFile(std::span<const std::uint8_t> file);

}  // namespace fuzz
