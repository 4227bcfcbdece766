// SPDX-License-Identifier: MIT
// The font file (.GLY) and palette file (.PAL) formats in memory: reading
// with a precise account of damage, and writing byte for byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace fontlib {

constexpr std::size_t kSignatureBytes = 20;
constexpr std::size_t kPaletteBytes = 768;
constexpr int kFirstCode = 32;  // the codes a font table holds
constexpr int kLastCode = 93;

// The 20 bytes every saved font starts with; readers skip them unread.
extern const std::array<std::uint8_t, kSignatureBytes> kFontSignature;

using Palette = std::array<std::uint8_t, kPaletteBytes>;

struct GlyphRecord {
  std::uint8_t code = 0;
  std::uint8_t width = 0;
  std::uint8_t height = 0;
  std::vector<std::uint8_t> pixels;  // width * height palette indices, row by row
  std::size_t offset = 0;            // where the record starts in its file
};

struct FontFile {
  // Normally kFontSignature; a file shorter than 20 bytes keeps what it has.
  std::vector<std::uint8_t> signature{kFontSignature.begin(), kFontSignature.end()};
  std::vector<GlyphRecord> records;  // in file order
};

// Where a font file stops making sense: the offset of the cut and what is missing.
struct FontDamage {
  std::size_t record_offset = 0;  // start of the record that is cut short
  std::size_t cut_offset = 0;     // the file's length: where the bytes run out
  std::string what;
};

struct FontReadResult {
  FontFile font;  // every complete record before the damage
  std::optional<FontDamage> damage;
};

// Reads records the way the loaders do: from byte 20 to the end of the data.
FontReadResult ReadFont(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> FontBytes(const FontFile& font);

// A palette file is at least 768 bytes; the loaders read the first 768.
// Throws tools::Failure with the reason ("palette file has N bytes, needs
// 768"); the caller names the file.
Palette ReadPalette(std::span<const std::uint8_t> bytes);

// The character a code stands for, or "" when it has no visible character.
std::string CodeCharacter(std::uint8_t code);

// The last record for each code 32..93 (a later record replaces an earlier one).
std::array<const GlyphRecord*, kLastCode - kFirstCode + 1> LoadedGlyphs(const FontFile& font);

}  // namespace fontlib
