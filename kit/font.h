// SPDX-License-Identifier: MIT
// The glyph font: the .GLY file format, the in-memory FontTable, loading and
// releasing a font.
#pragma once

#include <cstdint>
#include <string_view>

inline constexpr int kFirstCode = 32;
inline constexpr int kLastCode = 93;
inline constexpr int kFontCodes = kLastCode - kFirstCode + 1;  // 62
inline constexpr int kSignatureBytes = 20;

// The fixed first 20 bytes of every font file the editor writes.
inline constexpr std::uint8_t FontSignature[kSignatureBytes] = {
    0xFE, 'G', 'L', 'Y', 0xFE, '9', '4',  0xFE, 'Z',  'O',
    'B',  'R', 'A', 'N', 'i',  'K', 0xFE, 0x00, 0x00, 0x07};

// One code's glyph: width x height palette indices, row by row from the top.
struct GlyphEntry {
  std::uint8_t* pixels;
  std::uint8_t width;
  std::uint8_t height;
  std::uint8_t loaded;
};

// Entry i is code kFirstCode + i.
extern GlyphEntry FontTable[kFontCodes];

// The entry of a code, or nullptr for a code outside 32..93 (which has none).
GlyphEntry* FontEntry(int code);
// Width and loaded flag as the scrollers read them: 0 for a code without entry.
std::uint8_t GlyphWidth(int code);
bool GlyphLoaded(int code);

enum class FontForm {
  kWithBlankSpace,  // the scrolling demos: a missing space gets a blank glyph
  kAsStored,        // the editor and the static text screen
};

// Reads NAME.GLY (or the font file a show gives instead).
void LoadFont(std::string_view name, FontForm form);
void FreeFont();

// The text of line `line` that a program draws with the font: its own
// `own`, or a show's line in its place.
std::string_view LineText(int line, std::string_view own);
