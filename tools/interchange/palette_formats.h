// SPDX-License-Identifier: MIT
// Palettes as other tools keep them, read and written beside the pack's own
// 768-byte .PAL of 6-bit components:
//   GIMP .gpl, JASC-PAL (Paint Shop Pro), RIFF PAL (Windows), Adobe .act
//   (768 bytes, or 772 with a colour count and a transparent index) and the
//   plain .hex list of RRGGBB lines.
// Colours travel as 8-bit components; 6-bit ones become 8-bit by
// vpc::ExpandComponent, the DAC's own expansion, and back by
// vpc::ReduceComponent, so a pack palette survives any round trip exactly.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/fontlib/font_file.h"

namespace interchange {

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  auto operator<=>(const Rgb&) const = default;
};

inline constexpr std::size_t kMaxColours = 256;
// No palette file needs more: 256 colour lines with long names and many
// comments take a few tens of KiB. A larger one is refused before it is
// read; every reader takes time linear in the text and holds only its
// 256 colours besides.
inline constexpr std::size_t kMaxPaletteFileBytes = std::size_t{1} << 20;

struct ColourTable {
  std::vector<Rgb> colours;        // 1..256 entries, 8-bit components
  std::optional<int> transparent;  // an .act's transparent entry
};

enum class PaletteFormat { kPack, kAct, kGimp, kJasc, kRiff, kHex };

// "pack .PAL (6-bit)", "GIMP .gpl", ...: for messages.
std::string FormatLabel(PaletteFormat format);
// The format a name on the command line stands for ("pack", "act", "gpl",
// "jasc", "riff", "hex"), or nullopt.
std::optional<PaletteFormat> FormatFromName(std::string_view name);

// The format an output file's name asks for: .gpl, .act, .hex, and .pal
// (any case) for the pack's 6-bit .PAL; nullopt for other names.
std::optional<PaletteFormat> FormatFromFileName(std::string_view path);

struct ReadPaletteResult {
  ColourTable table;
  PaletteFormat format = PaletteFormat::kPack;
  // A raw 768-byte file read as the pack's 6-bit .PAL because of its name
  // (no --bits given): the caller says so.
  bool six_bit_by_name = false;
};

// Tells the format from the content and reads it; throws FormatError.
// `bits` (6 or 8, 0 when not given) decides what a raw 768-byte file holds:
// without it a file with a byte above 63 is an 8-bit .act; one whose bytes
// are all 0..63 is the pack's 6-bit .PAL when `file_name` ends in .pal (any
// case), as the pack's own palettes are named, and is refused as ambiguous
// otherwise.
ReadPaletteResult ReadAnyPalette(std::span<const std::uint8_t> bytes, int bits = 0,
                                 std::string_view file_name = {});

// The words a caller adds to its output line for a palette read as 6-bit
// because of its name.
inline constexpr std::string_view kSixBitByNameNote =
    "6-bit by its .PAL name, no byte above 63; --bits 8 reads it as 8-bit";

// The single readers, for callers that know the format.
ColourTable ReadGimpPalette(std::string_view text);
ColourTable ReadJascPalette(std::string_view text);
ColourTable ReadHexPalette(std::string_view text);
ColourTable ReadRiffPalette(std::span<const std::uint8_t> bytes);
ColourTable ReadActPalette(std::span<const std::uint8_t> bytes);   // 768 or 772 bytes
ColourTable ReadPackPalette(std::span<const std::uint8_t> bytes);  // 768 bytes of 0..63

// Writes `table` in `format`; `name` goes into a .gpl's Name line. Formats
// of exactly 256 entries (pack, 768-byte .act) get black for missing ones.
std::vector<std::uint8_t> WritePalette(const ColourTable& table, PaletteFormat format,
                                       std::string_view name = "");

// The pack palette and the colour table, both ways.
ColourTable FromPackPalette(const fontlib::Palette& palette);
fontlib::Palette ToPackPalette(const ColourTable& table);

}  // namespace interchange
