// SPDX-License-Identifier: MIT
#include "tools/fontlib/font_file.h"

#include <algorithm>

#include "tools/fontlib/input_file.h"
#include "vpc/base/atomic_file.h"

namespace fontlib {

// Turns the bytes of a font file into a list of glyph records and back, and finds the record that
// counts for a code. ReadFont walks the records from byte 20 and stops at the first one cut short,
// keeping those before it. FontBytes joins the stored head and the records again, so an undamaged
// file comes back byte for byte. LoadedGlyphs picks from the same list without copying any record.
const std::array<std::uint8_t, kSignatureBytes> kFontSignature = {
    0xFE, 'G', 'L', 'Y', 0xFE, '9', '4',  0xFE, 'Z', 'O',
    'B',  'R', 'A', 'N', 'i',  'K', 0xFE, 0,    0,   7};

namespace {

std::string CodeLabel(std::uint8_t code) {
  std::string label = "code " + std::to_string(code);
  const std::string character = CodeCharacter(code);
  if (!character.empty()) label += " \"" + character + "\"";
  return label;
}

}  // namespace

// An input shorter than 20 bytes is not damage: the loop never starts and the signature keeps what
// there is, so 12 bytes read give 12 bytes from FontBytes.
FontReadResult ReadFont(std::span<const std::uint8_t> bytes) {
  FontReadResult result;
  const std::size_t head = std::min(bytes.size(), kSignatureBytes);
  result.font.signature.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(head));
  std::size_t at = kSignatureBytes;
  while (at < bytes.size()) {
    const std::size_t left = bytes.size() - at;
    FontDamage damage{at, bytes.size(), ""};
    // The loop condition leaves at least one byte, so the code can be read for the label. Past
    // this test, left - 3 cannot wrap.
    if (left < 3) {
      const std::string label = CodeLabel(bytes[at]);
      damage.what =
          left == 1
              ? "record of " + label + " ends after its code byte: width, height and pixels missing"
              : "record of " + label + " ends after its width byte: height and pixels missing";
      result.damage = damage;
      return result;
    }
    GlyphRecord record;
    record.code = bytes[at];
    record.width = bytes[at + 1];
    record.height = bytes[at + 2];
    record.offset = at;
    // A width or height of 0 gives a complete record of three bytes. A 12x16 record needs 192
    // pixel bytes: with 53 bytes left, the damage says 50 of 192 are present.
    const std::size_t size = std::size_t{record.width} * record.height;
    if (left - 3 < size) {
      const std::size_t present = left - 3;
      damage.what = "record of " + CodeLabel(record.code) + " (" + std::to_string(record.width) +
                    "x" + std::to_string(record.height) + ") ends " +
                    (present == 0 ? "after its height byte: all " + std::to_string(size) +
                                        " pixel bytes missing"
                                  : "inside its pixel bytes: " + std::to_string(present) + " of " +
                                        std::to_string(size) + " present");
      result.damage = damage;
      return result;
    }
    const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(at + 3);
    record.pixels.assign(first, first + static_cast<std::ptrdiff_t>(size));
    result.font.records.push_back(std::move(record));
    // Moves on by at least three bytes, even for an empty glyph, so the loop ends.
    at += 3 + size;
  }
  return result;
}

std::vector<std::uint8_t> FontBytes(const FontFile& font) {
  std::vector<std::uint8_t> bytes(font.signature.begin(), font.signature.end());
  for (const GlyphRecord& record : font.records) {
    bytes.push_back(record.code);
    bytes.push_back(record.width);
    bytes.push_back(record.height);
    bytes.insert(bytes.end(), record.pixels.begin(), record.pixels.end());
  }
  return bytes;
}

std::optional<Palette> ReadPalette(std::span<const std::uint8_t> bytes, std::string& error) {
  if (bytes.size() < kPaletteBytes) {
    error = "palette file has " + std::to_string(bytes.size()) + " bytes, needs 768";
    return std::nullopt;
  }
  Palette palette{};
  std::copy_n(bytes.begin(), kPaletteBytes, palette.begin());
  return palette;
}

std::string CodeCharacter(std::uint8_t code) {
  // Space (32) and DEL (127) fall just outside the range, so CodeLabel shows them by number alone.
  if (code < 33 || code > 126) return "";
  return std::string(1, static_cast<char>(code));
}

// The pointers lead into font.records and hold only while that list stays unchanged and alive.
// Code 65 lands at index 33; a code without a record stays null.
std::array<const GlyphRecord*, kLastCode - kFirstCode + 1> LoadedGlyphs(const FontFile& font) {
  std::array<const GlyphRecord*, kLastCode - kFirstCode + 1> loaded{};
  for (const GlyphRecord& record : font.records) {
    if (record.code >= kFirstCode && record.code <= kLastCode)
      loaded[record.code - kFirstCode] = &record;
  }
  return loaded;
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& path, std::string& error) {
  std::optional<InputFile> file = ReadInputFile(path, kSourceInput, error);
  return file ? std::move(file->bytes) : std::vector<std::uint8_t>{};
}

bool WriteFileBytes(const std::string& path, std::span<const std::uint8_t> bytes,
                    std::string& error) {
  return vpc::WriteFileAtomically(path, bytes, error);
}

}  // namespace fontlib
