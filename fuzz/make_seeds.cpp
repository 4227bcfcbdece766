// SPDX-License-Identifier: MIT
// Writes the seed inputs of every fuzz target into FOLDER/<target>/: small
// hand-made fonts, palettes, key lists and editor sessions that reach the
// main paths and the edge cases of each reader, and seeds made of the real
// font and palette files named after FOLDER (a font and a palette of the same
// name also make an asset image).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kit/font.h"
#if defined(SCROLLKIT_SHOW_SEEDS)
#include "tools/showlib/show_file.h"
#endif

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Header of one glyph record, three bytes in file order. The width * height pixel bytes that
// follow it are made by Font, so a record with a zero width or height is only these three bytes.
struct Record {
  std::uint8_t code, width, height;
};

// Pixel values run on from one record to the next instead of restarting, so a reader that starts a
// glyph at the wrong offset gets different values. With A at 3x2 and B at 2x2, A holds 1 to 6 and
// B holds 7 to 10. The counter is one byte, so after 255 it goes on with 0.
Bytes Font(const std::vector<Record>& records) {
  Bytes bytes(std::begin(FontSignature), std::end(FontSignature));
  std::uint8_t pixel = 1;
  for (const Record& record : records) {
    bytes.insert(bytes.end(), {record.code, record.width, record.height});
    for (int i = 0; i < record.width * record.height; ++i) bytes.push_back(pixel++);
  }
  return bytes;
}

Bytes WholeFont(std::uint8_t width, std::uint8_t height) {
  std::vector<Record> records;
  for (int code = kFirstCode; code <= kLastCode; ++code) {
    records.push_back({static_cast<std::uint8_t>(code), width, height});
  }
  return Font(records);
}

// Replaces a seed of the same name, so names must differ within a target folder. Binary mode
// matters for the texts too: line ends such as CRLF must reach the file unchanged.
void Write(const fs::path& file, const Bytes& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Stream buffer iterators take the bytes as they are; formatted reading would skip those that look
// like blanks. A file that can't be opened gives an empty result.
Bytes ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Puts a 16-bit little-endian length before the bytes, the form linked_walk reads: 60000 is 0xEA60
// and becomes 0x60, 0xEA. The length is not compared with the size of rest, which lets a seed
// claim more than it holds. Above 65535 the high bits would be lost.
Bytes WithLength(std::size_t length, const Bytes& rest) {
  // Sized once and filled in place (GCC 12 misreads an insert into a
  // two-byte vector as a copy past its end).
  Bytes bytes(2 + rest.size());
  bytes[0] = static_cast<std::uint8_t>(length & 0xFF);
  bytes[1] = static_cast<std::uint8_t>(length >> 8);
  std::copy(rest.begin(), rest.end(), bytes.begin() + 2);
  return bytes;
}

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

void WriteText(const fs::path& file, const std::string& text) {
  Write(file, Bytes(text.begin(), text.end()));
}

// main takes the first entry as its small complete font for the asset image seeds, so two-letters
// must stay in front.
std::vector<std::pair<std::string, Bytes>> FontSeeds() {
  Bytes truncated = Font({{'A', 3, 3}});
  // A 3x3 glyph has 9 pixels; without the last 5 its header still promises 9 but only 4 follow.
  truncated.resize(truncated.size() - 5);
  Bytes cut_header = Font({{'A', 3, 3}});
  // Two bytes after the signature are a code and a width, one byte short of a record header.
  cut_header.resize(kSignatureBytes + 2);
  Bytes no_signature = Font({{'A', 2, 2}, {'Z', 3, 1}});
  // Overwriting the signature in place keeps its length, so the records still start where a reader
  // that skips the signature looks for them.
  for (int i = 0; i < kSignatureBytes; ++i) no_signature[static_cast<std::size_t>(i)] = 0x55;
  return {
      {"two-letters", Font({{'A', 3, 2}, {'B', 2, 2}})},
      {"with-space", Font({{' ', 4, 3}, {'0', 2, 3}, {'9', 3, 3}})},
      {"outside-codes", Font({{20, 2, 2}, {100, 1, 3}, {255, 0, 4}, {'A', 2, 1}})},
      {"empty-glyphs", Font({{'C', 0, 5}, {'D', 5, 0}, {'A', 1, 1}})},
      {"replaced", Font({{'B', 10, 10}, {'B', 8, 12}, {'A', 12, 16}})},
      {"descending", Font({{']', 2, 2}, {'M', 3, 3}, {'!', 1, 4}})},
      {"wide-and-tall", Font({{'A', 255, 2}, {'B', 2, 255}, {'C', 101, 3}})},
      {"whole-8x8", WholeFont(8, 8)},
      {"whole-15x16", WholeFont(15, 16)},
      {"truncated-pixels", truncated},
      {"truncated-header", cut_header},
      {"no-signature", no_signature},
      {"signature-only", Font({})},
      {"short", Bytes(std::begin(FontSignature), std::begin(FontSignature) + 10)},
  };
}

// The ramp must stay first, since main pairs it with the fonts.
std::vector<std::pair<std::string, Bytes>> PaletteSeeds() {
  Bytes ramp(768), bright(768, 0xFF);
  // Values stay within 0 to 63, so the six-bit DAC keeps them unchanged, while each 0xFF of bright
  // comes out as 63. The sizes lie on both sides of the 768-byte limit: 1000 has 232 bytes to
  // ignore, 767 is one too few.
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<std::uint8_t>(i % 64);
  Bytes longer = ramp;
  longer.resize(1000, 7);
  Bytes shorter = ramp;
  shorter.resize(767);
  return {
      {"ramp", ramp}, {"bright", bright}, {"longer", longer}, {"shorter", shorter}, {"empty", {}}};
}

// The key_names harness reads each text both as a list and as one name. Of these, only "Alt+" is a
// text with characters but no blank, the shape whose two readings must agree if the list parses.
std::vector<std::pair<std::string, std::string>> KeyNameSeeds() {
  return {
      {"plain", "a B 1 + - ?"},
      {"named", "Space Enter Esc Tab Backspace F1 F2 F3 F4 F5 F6 F7 F8 F9 F10"},
      {"moves", "Home End PgUp PgDn Ins Del Up Down Left Right"},
      {"combos", "Alt+A Alt+S Alt+X Alt+Z Ctrl+A Ctrl+Z Ctrl+Break"},
      {"case", "esc f1 alt+s CTRL+BREAK pgdn"},
      {"bad", "Esc F11 a"},
      {"blanks", "  Esc   a  "},
      {"empty", ""},
      {"single", "Alt+"},
  };
}

// A keystroke as the pair of bytes a session stores. The character is 0 for keys told apart by
// scan code alone: kAny and kAltX share scan code 45 and differ only in the character. kBreak has
// both at 0, as the key_names harness demands of Ctrl+Break.
struct Key {
  std::uint8_t character, scan;
};
constexpr Key kAny{'x', 45}, kEsc{27, 1}, kF1{0, 59}, kF2{0, 60}, kF3{0, 61}, kF4{0, 62},
    kF5{0, 63}, kF6{0, 64}, kF7{0, 65}, kF8{0, 66}, kF9{0, 67}, kHome{0, 71}, kUp{0, 72},
    kPgUp{0, 73}, kLeft{0, 75}, kRight{0, 77}, kDown{0, 80}, kPgDn{0, 81}, kIns{0, 82}, kDel{0, 83},
    kAltS{0, 31}, kAltX{0, 45}, kPlus{'+', 13}, kMinus{'-', 12}, kB{'b', 48}, kBreak{0, 0};

// Layout: a 16-bit little-endian key count, two bytes for each key, then the font up to the end.
// Four keys give 4, 0 and eight key bytes, so the font starts at offset 10. The count must fit 16
// bits or the font would be looked for in the wrong place.
Bytes Session(const std::vector<Key>& keys, const Bytes& font) {
  Bytes bytes{static_cast<std::uint8_t>(keys.size() & 0xFF),
              static_cast<std::uint8_t>(keys.size() >> 8)};
  for (const Key& key : keys) bytes.insert(bytes.end(), {key.character, key.scan});
  bytes.insert(bytes.end(), font.begin(), font.end());
  return bytes;
}

// Most sessions finish with kEsc; break and help-extended run out of keys without it.
std::vector<std::pair<std::string, Bytes>> EditorSeeds() {
  const Bytes small = Font({{'A', 3, 2}, {'B', 2, 2}, {'C', 0, 3}});
  const Bytes whole = WholeFont(8, 8);
  const Bytes wide = Font({{'A', 255, 2}, {'B', 2, 255}, {'@', 101, 3}});
  return {
      {"paint-and-save", Session({kAny, kF2, kIns, kRight, kIns, kDown, kDel, kAltS, kEsc}, small)},
      {"rotate-and-save", Session({kAny, kF5, kF6, kF7, kF8, kF5, kF8, kAltS, kAltS, kEsc}, whole)},
      {"codes", Session({kAny, kPgUp, kPgDn, kPgDn, kIns, kHome, kB, kRight, kRight, kRight, kIns,
                         kPgDn, kIns, kHome, kEsc, kAltS, kEsc},
                        small)},
      {"colours", Session({kAny, kF1, kF3, kF4, kF2, kIns, kF9, kAltS, kF9, kEsc}, whole)},
      {"zoom", Session({kAny, kMinus, kMinus, kMinus, kPlus, kPlus, kAltX, kRight, kEsc}, small)},
      {"wide-rotations",
       Session({kAny, kF5, kF7, kPgDn, kF6, kF8, kPgUp, kPgUp, kF7, kAltS, kEsc}, wide)},
      {"cursor-outside",
       Session({kAny, kRight, kRight, kDown, kPgDn, kIns, kDel, kUp, kLeft, kIns, kAltS, kEsc},
               small)},
      {"break", Session({kAny, kF2, kIns, kBreak}, small)},
      {"help-extended", Session({kF1, kF2, kIns, kAltS}, small)},
      {"bad-font", Session({kAny, kEsc}, Bytes(small.begin(), small.end() - 3))},
  };
}

// One font serves both build forms of load_font. For font_tools it follows a selector byte, 0 or
// 1, and the suffix keeps the two seeds apart.
void WriteFontSeed(const fs::path& folder, const std::string& name, const Bytes& font) {
  Write(folder / "load_font_blank_space" / name, font);
  Write(folder / "load_font_as_stored" / name, font);
  Write(folder / "font_tools" / name, Concat({0}, font));
  Write(folder / "font_tools" / (name + "-with-palette"), Concat({1}, font));
}

void WriteImageSeed(const fs::path& folder, const std::string& name, const Bytes& font,
                    const Bytes& palette) {
  // The length is that of the font alone, so it marks where the palette begins in the joined
  // image.
  Write(folder / "linked_walk" / name, WithLength(font.size(), Concat(font, palette)));
}

}  // namespace

// Show files as `scrollkit new` writes them, as people edit them (CRLF,
// comments, literal and multi-line strings, inline tables) and with mistakes.
std::vector<std::pair<std::string, std::string>> ShowSeeds() {
  std::vector<std::pair<std::string, std::string>> seeds = {
      {"crlf", "effect = \"bars\"\r\ntext = 'HELLO   '\r\nfont = \"F.GLY\"\r\n"},
      {"multiline", "effect = \"water\"\ntext = \"\"\"\nONE \\\n  TWO\"\"\"\n"},
      {"lines", "effect = \"showtext\" # five lines\nlines = [ \"A\", 'B',\n  \"C\" ]\n"},
      {"palette-only", "effect = \"colwave\"\npalette = \"F.PAL\"\n"},
      {"short-palette", "effect = \"simple\"\nfont = \"F.GLY\"\npalette = \"SHORT.PAL\"\n"},
      {"unknown-key", "effect = \"simple\"\n[extra]\nspeed = 3\n"},
      {"inline-table", "effect = { name = \"simple\" }\n"},
      {"escapes", "effect = \"flybar\"\ntext = \"\\u00C4\\t\\u0041\\\"\"\n"},
      {"bad-toml", "effect = \"simple\nfont = \n"},
      // Names that lead out of the show's folder, and keys near the bounds.
      {"parent-palette", "effect = \"simple\"\nfont = \"F.GLY\"\npalette = \"../F.PAL\"\n"},
      {"link-palette", "effect = \"simple\"\nfont = \"F.GLY\"\npalette = \"LINK.PAL\"\n"},
      {"absolute-palette", "effect = \"simple\"\npalette = \"/proc/self/environ\"\n"},
      {"nul-name", "effect = \"simple\"\nfont = \"F.GLY\\u0000.png\"\n"},
      {"dotted-keys", "effect = \"simple\"\na.b.c.d.e.f.g.h.i.j.k.l.m.n.o.p = 1\n[q.r.\"s\".t]\n"},
      {"nested",
       "effect = \"simple\"\nx = [[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]\ny = {a = {b = {}}}\n"},
  };
#if defined(SCROLLKIT_SHOW_SEEDS)
  // Two seeds for each effect in the table, the second naming F.GLY, so a new effect gets its
  // seeds without a change here.
  for (const showlib::Effect& effect : showlib::Effects()) {
    const std::string name(effect.name);
    seeds.emplace_back("new-" + name, showlib::StarterShow(effect, ""));
    seeds.emplace_back("new-" + name + "-font", showlib::StarterShow(effect, "F.GLY"));
  }
#endif
  return seeds;
}

// The seeds of the font and palette importers (interchange_seeds.cpp).
void WriteInterchangeSeeds(const fs::path& folder, const std::vector<fs::path>& pack_files);

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_seeds FOLDER [FILE.GLY|FILE.PAL ...]\n");
    return 64;
  }
  const fs::path folder(argv[1]);
  // Copied, because the list it comes from is a temporary that ends with this statement.
  const Bytes ramp = PaletteSeeds().front().second;
  for (const auto& [name, bytes] : FontSeeds()) {
    WriteFontSeed(folder, name, bytes);
    WriteImageSeed(folder, name, bytes, ramp);
  }
  const Bytes two = FontSeeds().front().second;
  // B loses 2 of its 4 pixels and the stored length counts the shortened font, so its record would
  // run on into the palette bytes.
  WriteImageSeed(folder, "font-past-image", Bytes(two.begin(), two.end() - 2), ramp);
  // With 100 palette bytes, linked_walk expects the other 668 entries to stay 0.
  WriteImageSeed(folder, "short-palette", two, Bytes(ramp.begin(), ramp.begin() + 100));
  // The length goes far past the image, so linked_walk cuts it to the image size and no palette
  // bytes remain.
  Write(folder / "linked_walk" / "length-past-end", WithLength(60000, two));
  for (const auto& [name, bytes] : PaletteSeeds()) Write(folder / "load_palette" / name, bytes);
  for (int i = 2; i < argc; ++i) {
    const fs::path file(argv[i]);
    // The prefix keeps these names clear of the hand-made seeds, and the kept extension separates
    // a font from the palette of the same name.
    const std::string name = "pack-" + file.filename().string();
    // The comparison is exact, so a name ending in .gly gets no seed in this loop; it is still
    // handed to WriteInterchangeSeeds below.
    if (file.extension() == ".GLY") {
      const Bytes font = ReadBytes(file);
      WriteFontSeed(folder, name, font);
      Write(folder / "editor_keys" / name,
            Concat(Session({kAny, kF2, kIns, kF5, kF7, kPgDn, kIns, kAltS, kEsc}, {}), font));
      // The palette is looked for beside the font, whether or not it was named as an argument:
      // X.GLY is paired with X.PAL.
      fs::path palette = file;
      palette.replace_extension(".PAL");
      if (fs::exists(palette)) WriteImageSeed(folder, name, font, ReadBytes(palette));
    } else if (file.extension() == ".PAL") {
      Write(folder / "load_palette" / name, ReadBytes(file));
    }
  }
  for (const auto& [name, text] : KeyNameSeeds()) WriteText(folder / "key_names" / name, text);
  for (const auto& [name, text] : ShowSeeds()) WriteText(folder / "show_file" / name, text);
  for (const auto& [name, bytes] : EditorSeeds()) Write(folder / "editor_keys" / name, bytes);
  // With no files after FOLDER both ends of the range are equal and the list is empty.
  WriteInterchangeSeeds(folder, std::vector<fs::path>(argv + 2, argv + argc));
  return 0;
}
