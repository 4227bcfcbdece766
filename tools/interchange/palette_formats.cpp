// SPDX-License-Identifier: MIT
#include "tools/interchange/palette_formats.h"

#include <algorithm>

#include "tools/interchange/format_error.h"
#include "tools/interchange/text_lines.h"
#include "vpc/base/colour.h"

namespace interchange {

namespace {

// Turns palette files of six kinds into one table of up to 256 8-bit colours and writes such a
// table back out. ReadAnyPalette tells the format from the bytes and hands them to the matching
// reader; each reader can also be called directly, so it repeats its own signature or size checks.
// The text readers share the field, colour and limit helpers, which report a line number, while
// the binary ones report a byte offset. A reader returns a complete table or throws FormatError,
// so no half-read palette gets out. WritePalette builds the whole file in memory.
constexpr std::size_t kRawBytes = 768;
// 768 bytes of colours, then a two-byte colour count and a two-byte transparent index.
constexpr std::size_t kActWithCountBytes = 772;

std::string_view AsText(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Tested before the push, so the 257th colour is the one refused and the message carries its line.
// The binary readers push directly because they have already limited their count.
void AddColour(ColourTable& table, Rgb colour, std::size_t line) {
  if (table.colours.size() == kMaxColours) FailAtLine(line, "more than 256 colours");
  table.colours.push_back(colour);
}

std::uint8_t Component(std::string_view field, std::size_t line, const char* which) {
  const std::optional<long long> value = ParseInteger(field);
  // The range is tested on the wide integer, before the cast: 256 cast to a byte would silently
  // become 0.
  if (!value || *value < 0 || *value > 255)
    FailAtLine(line,
               std::string(which) + " component " + Quoted(field) + " is not a number 0..255");
  return static_cast<std::uint8_t>(*value);
}

// Needs at least three fields; callers check that first. Braced initialisers run left to right, so
// with several bad components the message names the first one.
Rgb ColourFromFields(std::span<const std::string_view> fields, std::size_t line) {
  return {Component(fields[0], line, "red"), Component(fields[1], line, "green"),
          Component(fields[2], line, "blue")};
}

// Refused before anything is read: no palette needs more.
void NeedPaletteSize(std::size_t bytes) {
  if (bytes > kMaxPaletteFileBytes)
    throw FormatError(std::to_string(bytes) + " bytes, larger than the " +
                      std::to_string(kMaxPaletteFileBytes >> 20) + " MiB a palette file may be");
}

// For text formats that carry no count of their own: a file of nothing but headers, comments or
// blank lines ends here rather than as an empty table. The JASC reader does without it, since its
// count must be at least 1 and must be met.
void NeedColours(const ColourTable& table, std::size_t last_line) {
  if (table.colours.empty()) FailAtLine(last_line, "no colours");
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Takes six digits in either case after at most one '#': "#1A2b3C" gives 1*16+10 = 26, 2*16+11 =
// 43 and 3*16+12 = 60. Short forms such as "#abc" fail the length test. It returns nullopt instead
// of throwing because ReadAnyPalette also uses it as a probe on files that may hold something
// else.
std::optional<Rgb> HexColour(std::string_view text) {
  if (text.starts_with('#')) text.remove_prefix(1);
  if (text.size() != 6) return std::nullopt;
  std::uint8_t parts[3];
  for (std::size_t i = 0; i < 3; ++i) {
    const int high = HexDigit(text[2 * i]);
    const int low = HexDigit(text[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    parts[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return Rgb{parts[0], parts[1], parts[2]};
}

// The caller must make sure that at + 3 is inside the span. Each byte is widened to unsigned 32
// bits before its shift, so a top byte of 0x80 or more does not shift into the sign of an int.
// Bytes 04 04 00 00 give 4 + 4*256 = 1028.
std::uint32_t Le32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 |
         std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 3]} << 24;
}

void PutLe16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

// The low half goes first, which with PutLe16 gives the byte order that Le32 reads.
void PutLe32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  PutLe16(out, value & 0xFFFF);
  PutLe16(out, value >> 16);
}

void PutText(std::vector<std::uint8_t>& out, std::string_view text) {
  // Grown first, then filled: GCC 12 -O3 misreads the insert as an overflow.
  const std::size_t at = out.size();
  out.resize(at + text.size());
  std::copy(text.begin(), text.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
}

// Works on a copy, so the caller's table keeps its real size, which the .act writer still needs
// for the count. New entries are value-initialised, that is black; entries past 256 are dropped.
std::vector<Rgb> Padded(const ColourTable& table) {
  std::vector<Rgb> colours = table.colours;
  colours.resize(kMaxColours);
  return colours;
}

std::string Number(int value) {
  return std::to_string(value);
}

}  // namespace

std::string FormatLabel(PaletteFormat format) {
  switch (format) {
    case PaletteFormat::kPack:
      return "pack .PAL (6-bit)";
    case PaletteFormat::kAct:
      return "Adobe .act";
    case PaletteFormat::kGimp:
      return "GIMP .gpl";
    case PaletteFormat::kJasc:
      return "JASC-PAL";
    case PaletteFormat::kRiff:
      return "RIFF PAL";
    case PaletteFormat::kHex:
      return ".hex list";
  }
  // Reached just for a value outside the enumerators. The switch has no default, so a compiler
  // that checks enum switches can point out a format added without a label.
  return "palette";
}

std::optional<PaletteFormat> FormatFromName(std::string_view name) {
  std::string lower(name);
  // Lower-cases ASCII letters by hand, independent of the locale: 'P' is 80, and 80 + 32 is 'p'.
  // Other bytes stay as they are.
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (lower == "pack" || lower == "pal") return PaletteFormat::kPack;
  if (lower == "act") return PaletteFormat::kAct;
  if (lower == "gpl" || lower == "gimp") return PaletteFormat::kGimp;
  if (lower == "jasc") return PaletteFormat::kJasc;
  if (lower == "riff") return PaletteFormat::kRiff;
  if (lower == "hex") return PaletteFormat::kHex;
  return std::nullopt;
}

std::optional<PaletteFormat> FormatFromFileName(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  // The directory part is cut off first, so a dot in it does not count: "my.pal/colours" has no
  // extension and gives nullopt.
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos) return std::nullopt;
  std::string extension(name.substr(dot + 1));
  for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  // JASC and RIFF palettes also go by .pal, but the name alone means the pack's format here. Those
  // two have to be asked for by name through FormatFromName.
  if (extension == "pal") return PaletteFormat::kPack;
  if (extension == "gpl") return PaletteFormat::kGimp;
  if (extension == "act") return PaletteFormat::kAct;
  if (extension == "hex") return PaletteFormat::kHex;
  return std::nullopt;
}

ColourTable ReadGimpPalette(std::string_view text) {
  NeedPaletteSize(text.size());
  LineReader lines(text);
  const std::optional<TextLine> first = lines.Next();
  if (!first || Trim(first->text) != "GIMP Palette")
    FailAtLine(1, "a GIMP palette starts with the line \"GIMP Palette\"");
  ColourTable table;
  // Three channels hold until a Channels line says otherwise. It sets both how many fields a
  // colour line must have and whether the fourth is checked as alpha.
  std::size_t channels = 3;
  bool in_header = true;
  while (const std::optional<TextLine> next = lines.Next()) {
    const std::string_view line = Trim(next->text);
    const std::size_t number = next->number;
    // Skipped before the header test, so comments and blank lines may stand anywhere after the
    // first line and do not end the header.
    if (line.empty() || line.starts_with('#')) continue;
    if (in_header) {
      if (line.starts_with("Name:") || line.starts_with("Columns:")) continue;
      if (line.starts_with("Channels:")) {
        const std::string_view value = Trim(line.substr(9));
        if (value == "RGB") {
          channels = 3;
        } else if (value == "RGBA") {
          channels = 4;
        } else {
          FailAtLine(number, "channels " + Quoted(value) + " (reads RGB and RGBA)");
        }
        continue;
      }
    }
    // The first line that is not a known header ends the header for good. A later "Name:" line is
    // then read as a colour and fails on its red component.
    in_header = false;
    const std::vector<std::string_view> fields = SplitFields(line);
    // Fewer fields than channels is an error, more is not: what follows the numbers is the
    // colour's name, which the table does not keep.
    if (fields.size() < channels)
      FailAtLine(number, "colour line " + Quoted(line) + " has " + Number(int(fields.size())) +
                             " fields, needs " + Number(int(channels)) + " numbers");
    // Alpha is checked for its range and then dropped, since the table has no place for it. In an
    // RGB file this field may be a word of the name, so it must not be parsed there.
    if (channels == 4) Component(fields[3], number, "alpha");
    AddColour(table, ColourFromFields(fields, number), number);
  }
  NeedColours(table, lines.last_number());
  return table;
}

ColourTable ReadJascPalette(std::string_view text) {
  NeedPaletteSize(text.size());
  LineReader lines(text);
  const std::optional<TextLine> first = lines.Next();
  if (!first || Trim(first->text) != "JASC-PAL")
    FailAtLine(1, "a JASC palette starts with the line \"JASC-PAL\"");
  const std::optional<TextLine> version = lines.Next();
  if (!version || Trim(version->text) != "0100") FailAtLine(2, "version must be \"0100\"");
  const std::optional<TextLine> count_line = lines.Next();
  if (!count_line) FailAtLine(3, "the colour count is missing");
  const std::optional<long long> count = ParseInteger(Trim(count_line->text));
  if (!count || *count < 1 || *count > 256)
    FailAtLine(3, "colour count " + Quoted(Trim(count_line->text)) + " is not a number 1..256");
  ColourTable table;
  while (const std::optional<TextLine> next = lines.Next()) {
    const std::string_view line = Trim(next->text);
    const std::size_t number = next->number;
    if (line.empty()) continue;
    // Checked before the line is parsed, so with a count of 2 a third non-blank line is reported
    // as one too many, whatever it holds. This also keeps AddColour's own limit out of reach, as
    // the count is at most 256.
    if (table.colours.size() == static_cast<std::size_t>(*count))
      FailAtLine(number, "more colours than the count " + Number(int(*count)) + " on line 3");
    const std::vector<std::string_view> fields = SplitFields(line);
    if (fields.size() != 3 && fields.size() != 4)
      FailAtLine(number, "colour line " + Quoted(line) + " needs 3 numbers (or 4 with alpha)");
    if (fields.size() == 4) Component(fields[3], number, "alpha");
    AddColour(table, ColourFromFields(fields, number), number);
  }
  // Too many colours were refused in the loop, so a difference here means too few. The message
  // points one past the last line, where the next colour was expected.
  if (table.colours.size() != static_cast<std::size_t>(*count))
    FailAtLine(lines.last_number() + 1, "the file ends after " + Number(int(table.colours.size())) +
                                            " colours; line 3 says " + Number(int(*count)));
  return table;
}

ColourTable ReadHexPalette(std::string_view text) {
  NeedPaletteSize(text.size());
  ColourTable table;
  LineReader lines(text);
  while (const std::optional<TextLine> entry = lines.Next()) {
    const std::string_view line = Trim(entry->text);
    if (line.empty()) continue;
    const std::optional<Rgb> colour = HexColour(line);
    if (!colour) FailAtLine(entry->number, Quoted(line) + " is not a colour RRGGBB or #RRGGBB");
    AddColour(table, *colour, entry->number);
  }
  NeedColours(table, lines.last_number());
  return table;
}

ColourTable ReadRiffPalette(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 12 || AsText(bytes.subspan(0, 4)) != "RIFF" ||
      AsText(bytes.subspan(8, 4)) != "PAL ")
    FailAtOffset(0, "a RIFF palette starts with \"RIFF\", a size and \"PAL \"");
  // The size field leaves out the eight bytes of "RIFF" and itself, hence the + 8, done in size_t
  // so that a huge size does not wrap at 32 bits where size_t is wider. The smaller of the two
  // ends wins: bytes after the stated end are ignored, and a size larger than the file cannot lead
  // past the buffer.
  const std::size_t end = std::min<std::size_t>(bytes.size(), std::size_t{Le32(bytes, 4)} + 8);
  std::size_t at = 12;
  // The condition keeps a whole chunk header, four bytes of id and four of size, inside the limit.
  // It also keeps end - at - 8 below from wrapping under zero.
  while (at + 8 <= end) {
    const std::string_view id = AsText(bytes.subspan(at, 4));
    const std::size_t size = Le32(bytes, at + 4);
    if (size > end - at - 8)
      FailAtOffset(at, "chunk " + Quoted(id) + " of " + std::to_string(size) +
                           " bytes runs past the end of the file");
    if (id == "data") {
      const std::size_t data = at + 8;
      if (size < 4) FailAtOffset(data, "the data chunk is too short for its version and count");
      const std::size_t version = bytes[data] | std::size_t{bytes[data + 1]} << 8;
      const std::size_t count = bytes[data + 2] | std::size_t{bytes[data + 3]} << 8;
      if (version != 0x300)
        FailAtOffset(data, "palette version " + std::to_string(version) + " (reads 768, 0x300)");
      // The count is limited before it is multiplied and compared with the chunk's size. A chunk
      // longer than its count needs is accepted, and the rest of it is not read.
      if (count < 1 || count > kMaxColours)
        FailAtOffset(data + 2, "colour count " + std::to_string(count) + " (1..256)");
      if (size < 4 + 4 * count)
        FailAtOffset(data, "the data chunk holds " + std::to_string((size - 4) / 4) +
                               " colours, its count says " + std::to_string(count));
      ColourTable table;
      for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = data + 4 + 4 * i;
        // Entries take four bytes; the fourth is a flags byte and is dropped.
        table.colours.push_back({bytes[entry], bytes[entry + 1], bytes[entry + 2]});
      }
      return table;
    }
    // Chunks with another id are stepped over. RIFF chunks start on even offsets, so an odd size
    // is followed by one pad byte that the size does not count: a chunk at 12 with size 5 puts the
    // next one at 12 + 8 + 5 + 1 = 26.
    at += 8 + size + (size & 1);
  }
  FailAtOffset(at, "no \"data\" chunk with the colours");
}

ColourTable ReadActPalette(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != kRawBytes && bytes.size() != kActWithCountBytes)
    FailAtOffset(0, "an .act palette is 768 or 772 bytes, this is " + std::to_string(bytes.size()));
  ColourTable table;
  // Without the four extra bytes, all 256 entries count as colours, including any black filling at
  // the end.
  std::size_t count = kMaxColours;
  if (bytes.size() == kActWithCountBytes) {
    // Both trailer numbers have the high byte first, unlike those in a RIFF palette: 01 00 is 256
    // and 00 10 is 16. With a count of 16 only the first 16 entries are returned, though the file
    // still holds 768 bytes of them.
    count = std::size_t{bytes[768]} << 8 | bytes[769];
    const std::size_t transparent = std::size_t{bytes[770]} << 8 | bytes[771];
    if (count < 1 || count > kMaxColours)
      FailAtOffset(768, "colour count " + std::to_string(count) + " (1..256)");
    // 0xFFFF means no transparent entry, and the table's field then stays empty. Any other index
    // must be below the count, so it can be used on the returned colours.
    if (transparent != 0xFFFF) {
      if (transparent >= count)
        FailAtOffset(770, "transparent entry " + std::to_string(transparent) +
                              " is not one of the " + std::to_string(count) + " colours");
      table.transparent = static_cast<int>(transparent);
    }
  }
  for (std::size_t i = 0; i < count; ++i)
    table.colours.push_back({bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]});
  return table;
}

ColourTable ReadPackPalette(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != kRawBytes)
    FailAtOffset(0, "a pack palette is 768 bytes, this is " + std::to_string(bytes.size()));
  fontlib::Palette palette{};
  for (std::size_t i = 0; i < kRawBytes; ++i) {
    // A larger byte would not fit six bits, and usually means the file holds 8-bit colours. The
    // whole file is checked before any component is expanded.
    if (bytes[i] > 63)
      FailAtOffset(
          i, "byte " + std::to_string(bytes[i]) + " is above 63, the largest 6-bit component");
    palette[i] = bytes[i];
  }
  return FromPackPalette(palette);
}

// The order of tests matters. Signatures come first, then a hex first line, and the plain sizes
// last, because a raw palette has nothing but its size to be known by. Once a signature matches,
// that reader's errors go to the caller; no other format is tried. `bits` plays a part only for
// 768 bytes that no earlier test has claimed.
ReadPaletteResult ReadAnyPalette(std::span<const std::uint8_t> bytes, int bits,
                                 std::string_view file_name) {
  NeedPaletteSize(bytes.size());
  const std::string_view text = AsText(bytes);
  // Only the copy used for the tests loses the byte order mark; the readers get the full text, so
  // their line numbers are those of the file.
  std::string_view head = text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text;
  head = head.substr(0, head.find('\n'));
  if (Trim(head) == "GIMP Palette") return {ReadGimpPalette(text), PaletteFormat::kGimp};
  if (Trim(head) == "JASC-PAL") return {ReadJascPalette(text), PaletteFormat::kJasc};
  // A raw palette may begin with the colours "RIFF"; a RIFF file also says "PAL " and its size.
  const bool raw_size = bytes.size() == kRawBytes || bytes.size() == kActWithCountBytes;
  // Both sizes can be real RIFF palettes: 186 colours make 24 + 4*186 = 768 bytes. At these sizes
  // the size field must therefore match exactly, 760 + 8 = 768, before the file is taken as RIFF.
  // At other sizes a wrong field is left to the RIFF reader.
  if (text.starts_with("RIFF") && bytes.size() >= 12 && text.substr(8, 4) == "PAL " &&
      (!raw_size || std::size_t{Le32(bytes, 4)} + 8 == bytes.size()))
    return {ReadRiffPalette(bytes), PaletteFormat::kRiff};
  // One line that happens to be six hex digits is not enough, so the bytes as a whole must look
  // like text too. Only the first line is tried; a bad one further down is reported by the reader
  // with its number.
  if (LooksLikeText(bytes) && HexColour(Trim(head))) {
    return {ReadHexPalette(text), PaletteFormat::kHex};
  }
  if (bytes.size() == kActWithCountBytes) return {ReadActPalette(bytes), PaletteFormat::kAct};
  if (bytes.size() == kRawBytes) {
    if (bits == 6) return {ReadPackPalette(bytes), PaletteFormat::kPack};
    if (bits == 8) return {ReadActPalette(bytes), PaletteFormat::kAct};
    // One byte above 63 proves that the file is not 6-bit. The reverse proves nothing, as a dark
    // 8-bit palette can stay below 64 throughout, so the file name decides next and otherwise the
    // user has to.
    const auto high =
        std::find_if(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b > 63; });
    if (high != bytes.end()) return {ReadActPalette(bytes), PaletteFormat::kAct};
    if (FormatFromFileName(file_name) == PaletteFormat::kPack)
      return {ReadPackPalette(bytes), PaletteFormat::kPack, true};
    throw FormatError(
        "768 raw bytes, all 0..63: a 6-bit pack palette or a dark 8-bit .act; say which with "
        "--bits 6 or --bits 8");
  }
  if (bytes.empty()) throw FormatError("the file is empty");
  throw FormatError("not a palette this reads (" + std::to_string(bytes.size()) +
                    " bytes): expected a pack .PAL or .act (768 bytes), an .act with count "
                    "(772 bytes), a RIFF PAL, or a text file starting \"GIMP Palette\", "
                    "\"JASC-PAL\" or a colour RRGGBB");
}

namespace {

// A name for a line of its own: line ends and other control bytes become
// spaces, so the line reads back as one line.
std::string OneLineName(std::string_view name) {
  std::string out;
  for (const char c : name) {
    // Compared as unsigned: where char is signed, the bytes of a UTF-8 letter are negative and
    // would pass for control characters, and accented names would turn into spaces.
    const auto byte = static_cast<unsigned char>(c);
    out += byte < 0x20 || byte == 0x7F ? ' ' : c;
  }
  return out;
}

}  // namespace

// Only the .act form keeps the transparent entry, and only the .gpl form uses the name. The text
// forms and RIFF write just the colours the table has, while pack and .act fill up to 256.
std::vector<std::uint8_t> WritePalette(const ColourTable& table, PaletteFormat format,
                                       std::string_view name) {
  std::vector<std::uint8_t> out;
  switch (format) {
    case PaletteFormat::kPack: {
      const fontlib::Palette palette = ToPackPalette(table);
      out.assign(palette.begin(), palette.end());
      break;
    }
    case PaletteFormat::kAct: {
      for (const Rgb& colour : Padded(table)) out.insert(out.end(), {colour.r, colour.g, colour.b});
      // The trailer is written only when it says something: 256 colours with no transparent entry
      // give the plain 768 bytes. A table of 16 colours gives 772, ending in 00 10 FF FF, and
      // ReadActPalette gets 16 colours back instead of 256.
      if (table.colours.size() < kMaxColours || table.transparent) {
        const std::size_t count = std::min(table.colours.size(), kMaxColours);
        const std::size_t transparent =
            table.transparent ? std::size_t(*table.transparent) : 0xFFFF;
        out.insert(out.end(),
                   {static_cast<std::uint8_t>(count >> 8), static_cast<std::uint8_t>(count & 0xFF),
                    static_cast<std::uint8_t>(transparent >> 8),
                    static_cast<std::uint8_t>(transparent & 0xFF)});
      }
      break;
    }
    case PaletteFormat::kGimp: {
      std::string text = "GIMP Palette\nName: " + OneLineName(name) + "\nColumns: 16\n#\n";
      for (std::size_t i = 0; i < table.colours.size(); ++i) {
        char line[64];
        const Rgb& c = table.colours[i];
        // "Index 0" and so on land in the name part of the line, which ReadGimpPalette skips. The
        // longest line is 22 characters, well within the buffer.
        std::snprintf(line, sizeof line, "%3d %3d %3d\tIndex %zu\n", c.r, c.g, c.b, i);
        text += line;
      }
      PutText(out, text);
      break;
    }
    case PaletteFormat::kJasc: {
      std::string text = "JASC-PAL\r\n0100\r\n" + std::to_string(table.colours.size()) + "\r\n";
      for (const Rgb& c : table.colours)
        text += Number(c.r) + " " + Number(c.g) + " " + Number(c.b) + "\r\n";
      PutText(out, text);
      break;
    }
    case PaletteFormat::kRiff: {
      const std::uint32_t count = static_cast<std::uint32_t>(table.colours.size());
      PutText(out, "RIFF");
      // Counts everything after this field: "PAL " is 4, the chunk's id and size 8, version and
      // count 4, then 4 for each colour. For 256 colours that is 1040, and the file is 1048 bytes
      // long. The count must be known up front, as nothing is patched in later.
      PutLe32(out, 4 + 8 + 4 + 4 * count);
      PutText(out, "PAL data");
      // The chunk's own size covers version, count and entries, 1028 for 256 colours. It is a
      // multiple of 4, so no pad byte is needed.
      PutLe32(out, 4 + 4 * count);
      PutLe16(out, 0x300);
      PutLe16(out, count);
      for (const Rgb& c : table.colours) out.insert(out.end(), {c.r, c.g, c.b, 0});
      break;
    }
    case PaletteFormat::kHex: {
      std::string text;
      for (const Rgb& c : table.colours) {
        char line[16];
        std::snprintf(line, sizeof line, "%02x%02x%02x\n", c.r, c.g, c.b);
        text += line;
      }
      PutText(out, text);
      break;
    }
  }
  return out;
}

// Gives 256 entries whatever the palette holds, because a pack palette has no count; unused black
// entries come back as colours.
ColourTable FromPackPalette(const fontlib::Palette& palette) {
  ColourTable table;
  for (std::size_t i = 0; i < kMaxColours; ++i) {
    table.colours.push_back({vpc::ExpandComponent(palette[3 * i]),
                             vpc::ExpandComponent(palette[3 * i + 1]),
                             vpc::ExpandComponent(palette[3 * i + 2])});
  }
  return table;
}

fontlib::Palette ToPackPalette(const ColourTable& table) {
  fontlib::Palette palette{};
  // Stops at the shorter of the table and 256. Entries the table lacks keep the zeros from the
  // initialiser, which are black, and surplus ones are left out.
  for (std::size_t i = 0; i < table.colours.size() && i < kMaxColours; ++i) {
    palette[3 * i] = vpc::ReduceComponent(table.colours[i].r);
    palette[3 * i + 1] = vpc::ReduceComponent(table.colours[i].g);
    palette[3 * i + 2] = vpc::ReduceComponent(table.colours[i].b);
  }
  return palette;
}

}  // namespace interchange
