// SPDX-License-Identifier: MIT
#include "kit/font.h"

#include <string>

#include "vpc/pc.h"

// Keeps the loaded font in one global table of 62 slots and answers lookups by character code.
// LoadFont walks the file record by record and stores each glyph in a heap block that its slot
// owns until a later record for the same code, or FreeFont, releases it. The loaded flag, not the
// pointer, tells whether a slot owns a block. Loading a second font without FreeFont replaces just
// the codes that font names.
GlyphEntry FontTable[kFontCodes];

GlyphEntry* FontEntry(int code) {
  if (code < kFirstCode || code > kLastCode) return nullptr;
  return &FontTable[code - kFirstCode];
}

std::uint8_t GlyphWidth(int code) {
  const GlyphEntry* entry = FontEntry(code);
  return entry != nullptr ? entry->width : 0;
}

bool GlyphLoaded(int code) {
  const GlyphEntry* entry = FontEntry(code);
  return entry != nullptr && entry->loaded == 1;
}

namespace {

// The largest glyph, 255 x 255, needs 65025 bytes, which still fits 16 bits.
std::uint16_t GlyphBytes(const GlyphEntry& entry) {
  return static_cast<std::uint16_t>(entry.width * entry.height);
}

void ReleaseGlyph(GlyphEntry& entry) {
  pc::FreeMem(entry.pixels, GlyphBytes(entry));
  entry.loaded = 0;
}

// Stores a glyph into its entry; a glyph that an earlier record filled is
// released first, since nothing uses it afterwards.
void StoreGlyph(GlyphEntry& entry, std::uint8_t width, std::uint8_t height) {
  // Must come before the new size is stored: ReleaseGlyph computes the block's size from the old
  // width and height.
  if (entry.loaded == 1) ReleaseGlyph(entry);
  entry.width = width;
  entry.height = height;
  entry.pixels = pc::GetMem(GlyphBytes(entry));
  entry.loaded = 1;
}

}  // namespace

void LoadFont(std::string_view name, FontForm form) {
  const std::string file_name = std::string(name) + ".GLY";
  pc::File file;
  pc::OpenFile(file, pc::ShownFontFile(file_name));
  pc::SeekFile(file, kSignatureBytes);
  while (!pc::AtEndOfFile(file)) {
    std::uint8_t code = 0;
    std::uint8_t width = 0;
    std::uint8_t height = 0;
    pc::ReadFile(file, {&code, 1});
    pc::ReadFile(file, {&width, 1});
    pc::ReadFile(file, {&height, 1});
    GlyphEntry* entry = FontEntry(code);
    if (entry == nullptr) {
      // A code without an entry: its pixel bytes are consumed and dropped, so
      // the next record starts where it should.
      std::uint8_t skipped[255];
      for (int row = 0; row < height; ++row) pc::ReadFile(file, {skipped, width});
      continue;
    }
    StoreGlyph(*entry, width, height);
    pc::ReadFile(file, {entry->pixels, GlyphBytes(*entry)});
  }
  // Checked after the last record, so a space from the file wins; without a loaded 'A' the blank
  // glyph is 0x0.
  if (form == FontForm::kWithBlankSpace && !GlyphLoaded(' ')) {
    const GlyphEntry& letter_a = *FontEntry('A');
    const std::uint8_t width = letter_a.loaded == 1 ? letter_a.width : 0;
    const std::uint8_t height = letter_a.loaded == 1 ? letter_a.height : 0;
    GlyphEntry& space = *FontEntry(' ');
    StoreGlyph(space, width, height);
    for (std::uint16_t i = 0; i < GlyphBytes(space); ++i) space.pixels[i] = 0;
  }
  pc::CloseFile(file);
}

std::string_view LineText(int line, std::string_view own) {
  return pc::ShownText(line, own);
}

void FreeFont() {
  for (GlyphEntry& entry : FontTable) {
    if (entry.loaded == 1) ReleaseGlyph(entry);
  }
}
