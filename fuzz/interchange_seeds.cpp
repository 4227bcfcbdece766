// SPDX-License-Identifier: MIT
// Seeds of the palette, BMFont and sheet fuzz targets: files as GIMP, Paint
// Shop Pro, Windows, Photoshop, Lospec, AngelCode BMFont, Hiero, Littera
// and this pack write them, and the pack's own fonts exported.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/fontlib/font_file.h"
#include "tools/interchange/bmfont.h"
#include "tools/interchange/font_export.h"
#include "tools/interchange/palette_formats.h"
#include "tools/interchange/png_image.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Makes the folders of the path as needed, so callers can name a target folder that does not exist
// yet. A second file put under the same path replaces the first, which makes names matter wherever
// several seeds share a folder. Empty input gives an empty file.
void Put(const fs::path& file, const Bytes& bytes) {
  fs::create_directories(file.parent_path());
  // Binary mode matters beyond the binary formats: several text seeds differ just in ending their
  // lines with CR LF or LF, and newline translation would blur that.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void PutText(const fs::path& file, const std::string& text) {
  Put(file, Bytes(text.begin(), text.end()));
}

// Reads the whole file as raw bytes. A file that cannot be opened comes back empty, the same as an
// empty one.
Bytes Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A table of count colours whose red climbs evenly from 0 to 255. The division by count - 1 needs
// a count of at least 2; the callers here use 16 and 256. With 16, entry 1 is red 1 * 255 / 15 =
// 17, green 7, blue 254. Green wraps at 256, so entry 37 has 259 - 256 = 3. Up to 256 entries the
// red values all differ, so no two colours are equal.
interchange::ColourTable Ramp(std::size_t count) {
  interchange::ColourTable table;
  for (std::size_t i = 0; i < count; ++i)
    table.colours.push_back({static_cast<std::uint8_t>(i * 255 / (count - 1)),
                             static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(255 - i)});
  return table;
}

// Stores one palette twice: in the folder of its own format and in palette_any, which mixes all
// formats. Names must therefore be unique across the formats, not just within one, or the later
// seed replaces the earlier in palette_any.
void PaletteSeed(const fs::path& folder, const std::string& target, const std::string& name,
                 const Bytes& bytes) {
  Put(folder / ("palette_" + target) / name, bytes);
  Put(folder / "palette_any" / name, bytes);
}

void PaletteSeeds(const fs::path& folder) {
  using interchange::PaletteFormat;
  const auto text = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
  PaletteSeed(folder, "gpl", "gimp-names-comments",
              text("GIMP Palette\nName: Dawn\nColumns: 4\n# made by hand\n"
                   "  0   0   0\tBlack\n255 255 255\tWhite\n 20\t 12  28\tdark violet\n"
                   "# a comment between colours\n210 125  44 Untitled\n"));
  // The Channels line announces four values a colour, so the alpha stands between blue and the
  // name.
  PaletteSeed(folder, "gpl", "gimp3-rgba",
              text("GIMP Palette\nName: alpha\nChannels: RGBA\nColumns: 0\n#\n"
                   "255   0   0 255 red\n  0 255   0 128 half green\n"));
  // No Name or Columns line and no colour names: the header, a bare comment mark and the numbers
  // alone.
  PaletteSeed(folder, "gpl", "gimp-crlf-no-names", text("GIMP Palette\r\n#\r\n1 2 3\r\n4 5 6\r\n"));
  PaletteSeed(folder, "gpl", "gimp-ours",
              interchange::WritePalette(Ramp(256), PaletteFormat::kGimp, "ramp"));
  PaletteSeed(folder, "jasc", "jasc-crlf",
              interchange::WritePalette(Ramp(16), PaletteFormat::kJasc));
  PaletteSeed(folder, "jasc", "jasc-lf",
              text("JASC-PAL\n0100\n3\n0 0 0\n128 64 32\n255 255 255\n"));
  // Carries a fourth number on each colour line, where the two JASC seeds above have three or come
  // from the pack's own writer.
  PaletteSeed(folder, "jasc", "jasc-alpha",
              text("JASC-PAL\r\n0100\r\n2\r\n0 0 0 0\r\n9 8 7 255\r\n"));
  PaletteSeed(folder, "hex", "lospec", text("1a1c2c\n5d275d\nb13e53\nef7d57\n"));
  // Covers what the plain list above lacks: a hash before each colour, CR LF, a blank line between
  // colours and mixed-case digits.
  PaletteSeed(folder, "hex", "hashes-crlf", text("#000000\r\n#FFFFFF\r\n\r\n#7F7f00\r\n"));
  PaletteSeed(folder, "riff", "riff-256",
              interchange::WritePalette(Ramp(256), PaletteFormat::kRiff));
  PaletteSeed(folder, "riff", "riff-16", interchange::WritePalette(Ramp(16), PaletteFormat::kRiff));
  PaletteSeed(folder, "act", "act-768", interchange::WritePalette(Ramp(256), PaletteFormat::kAct));
  interchange::ColourTable sixteen = Ramp(16);
  PaletteSeed(folder, "act", "act-772-no-transparent",
              interchange::WritePalette(sixteen, PaletteFormat::kAct));
  // Set only after the first write, so the two 16-colour files differ in the transparent entry
  // alone.
  sixteen.transparent = 0;
  PaletteSeed(folder, "act", "act-772-transparent",
              interchange::WritePalette(sixteen, PaletteFormat::kAct));
  // A bare palette of 256 * 3 bytes with values 0 to 63 and no header. The ramp restarts every 64
  // bytes, which is not a multiple of three, so colour 21 holds 63, 0, 1. It belongs to no single
  // format folder and goes to palette_any directly.
  Bytes pack(768);
  for (std::size_t i = 0; i < pack.size(); ++i) pack[i] = static_cast<std::uint8_t>(i % 64);
  Put(folder / "palette_any" / "pack-ramp", pack);
}

// Pairs of seed name and descriptor text; the name becomes a file name in up to three folders, so
// it must be unique here. Each descriptor gives a 64 x 64 page, the size of the picture
// fuzz/bmfont_import.cpp supplies for pages, and its glyph rectangles lie within it. The last
// entry is tied to that target too: its loader refuses any file name containing "missing", and the
// one glyph sits on that page.
const char* const kBmFontText[][2] = {
    {"bmfont-tool",
     "info face=\"Arial\" size=32 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 "
     "aa=1 padding=0,0,0,0 spacing=1,1 outline=0\n"
     "common lineHeight=32 base=26 scaleW=64 scaleH=64 pages=1 packed=0 alphaChnl=1 redChnl=0 "
     "greenChnl=0 blueChnl=0\n"
     "page id=0 file=\"arial_0.png\"\n"
     "chars count=3\n"
     "char id=32   x=0     y=0     width=0     height=0     xoffset=0     yoffset=26    "
     "xadvance=8     page=0  chnl=15\n"
     "char id=65   x=0     y=0     width=20    height=22    xoffset=-1    yoffset=4     "
     "xadvance=19    page=0  chnl=15\n"
     "char id=86   x=21    y=0     width=20    height=22    xoffset=0     yoffset=4     "
     "xadvance=19    page=0  chnl=15\n"
     "kernings count=1\n"
     "kerning first=65  second=86  amount=-2\n"},
    {"hiero",
     "info face=\"Press Start\" size=16 bold=0 italic=0 charset=\"\" unicode=0 stretchH=100 "
     "smooth=1 aa=1 padding=1,1,1,1 spacing=-2,-2\n"
     "common lineHeight=18 base=14 scaleW=64 scaleH=64 pages=1 packed=0\n"
     "page id=0 file=\"press.png\"\n"
     "chars count=2\n"
     "char id=33      x=2    y=2    width=6    height=16   xoffset=-1   yoffset=-1   "
     "xadvance=16   page=0    chnl=0 \n"
     "char id=66      x=10   y=2    width=16   height=16   xoffset=-1   yoffset=-1   "
     "xadvance=16   page=0    chnl=0 \n"
     "kernings count=0\n"},
    {"unquoted-spaces-crlf-blank-lines",
     "info face=Comic Sans MS size=24 bold=1 italic=0 charset= unicode=1 stretchH=100 smooth=0 "
     "aa=1 padding=0,0,0,0 spacing=0,0\r\n\r\n"
     "common lineHeight=24 base=20 scaleW=64 scaleH=64 pages=1 packed=0\r\n"
     "page id=0 file=my font page.png\r\n\r\n"
     "char id=67 x=0 y=0 width=10 height=12 xoffset=0 yoffset=8 xadvance=11 page=0 chnl=15\r\n"},
    {"littera-extra-keys",
     "info face=\"pixel\" size=8 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 "
     "aa=1 padding=0,0,0,0 spacing=2,2 outline=0\n"
     "common lineHeight=9 base=7 scaleW=64 scaleH=64 pages=1 packed=0 alphaChnl=0 redChnl=4 "
     "greenChnl=4 blueChnl=4\n"
     "page id=0 file=\"pixel.png\"\n"
     "chars count=2\n"
     "char id=72 x=0 y=0 width=5 height=7 xoffset=0 yoffset=0 xadvance=6 page=0 chnl=15 "
     "letter=\"H\"\n"
     "char id=8364 x=6 y=0 width=5 height=7 xoffset=0 yoffset=0 xadvance=6 page=0 chnl=15 "
     "letter=\"E\"\n"},
    {"missing-page",
     "info face=\"x\" size=8\ncommon lineHeight=8 base=8 scaleW=64 scaleH=64 pages=2\n"
     "page id=0 file=\"a.png\"\npage id=1 file=\"missing.png\"\n"
     "char id=65 x=0 y=0 width=4 height=4 xadvance=5 page=1\n"},
};

// Written by hand to hold XML that a reader must cope with besides the data: a declaration, a
// comment, an escaped ampersand in the face name, and empty elements closed both with and without
// a space.
const char kBmFontXml[] =
    "<?xml version=\"1.0\"?>\n"
    "<!-- written by BMFont -->\n"
    "<font>\n"
    "  <info face=\"Arial &amp; Co\" size=\"32\" bold=\"0\" italic=\"0\" charset=\"\" "
    "unicode=\"1\" stretchH=\"100\" smooth=\"1\" aa=\"1\" padding=\"0,0,0,0\" spacing=\"1,1\" "
    "outline=\"0\"/>\n"
    "  <common lineHeight=\"32\" base=\"26\" scaleW=\"64\" scaleH=\"64\" pages=\"1\" "
    "packed=\"0\" alphaChnl=\"1\" redChnl=\"0\" greenChnl=\"0\" blueChnl=\"0\"/>\n"
    "  <pages>\n    <page id=\"0\" file=\"arial_0.png\" />\n  </pages>\n"
    "  <chars count=\"2\">\n"
    "    <char id=\"32\" x=\"0\" y=\"0\" width=\"0\" height=\"0\" xoffset=\"0\" yoffset=\"26\" "
    "xadvance=\"8\" page=\"0\" chnl=\"15\" />\n"
    "    <char id=\"65\" x=\"1\" y=\"1\" width=\"20\" height=\"22\" xoffset=\"-1\" "
    "yoffset=\"4\" xadvance=\"19\" page=\"0\" chnl=\"15\" />\n"
    "  </chars>\n"
    "  <kernings count=\"1\">\n    <kerning first=\"65\" second=\"32\" amount=\"-1\" />\n"
    "  </kernings>\n"
    "</font>\n";

void BmFontSeeds(const fs::path& folder) {
  for (const auto& [name, text] : kBmFontText) {
    // The text is stored before it is parsed, so it stays a seed even when the reader refuses it;
    // only the converted forms are then absent.
    PutText(folder / "bmfont_text" / name, text);
    try {
      const interchange::BmFont font = interchange::ReadBmFontText(text);
      PutText(folder / "bmfont_xml" / name, interchange::WriteBmFontXml(font));
      Put(folder / "bmfont_binary" / name, interchange::WriteBmFontBinary(font));
    } catch (const std::exception&) {
    }
  }
  // Comes after the loop, which uses the name bmfont-tool as well, so the handwritten XML is what
  // stays under it.
  PutText(folder / "bmfont_xml" / "bmfont-tool", kBmFontXml);
}

void SheetSeeds(const fs::path& folder) {
  // 4 x 2 cells of 8 x 8, a few drawn, as a palette picture and as RGBA.
  std::vector<std::uint8_t> indices(32 * 16, 0);
  // Draws cells 0, 3 and 6, each six pixels high and 1, 4 and 2 pixels wide (1 + cell % 5),
  // starting one pixel in from the cell's corner. Cell 6 lies in row 1, column 2, so its first
  // pixel is at (8 + 1) * 32 + 16 + 1 = 305. Drawn pixels take indices 1 to 3, which leaves 0 to
  // mean background.
  for (int cell = 0; cell < 8; cell += 3) {
    for (int y = 1; y < 7; ++y) {
      for (int x = 1; x < 2 + cell % 5; ++x)
        indices[static_cast<std::size_t>((cell / 4 * 8 + y) * 32 + cell % 4 * 8 + x)] =
            static_cast<std::uint8_t>(1 + (x + y) % 3);
    }
  }
  const std::vector<interchange::Rgb> colours = Ramp(256).colours;
  Put(folder / "png_sheet" / "indexed-sheet",
      interchange::EncodeIndexedPng(32, 16, indices, colours));
  std::vector<std::uint8_t> rgba;
  for (const std::uint8_t index : indices) {
    const interchange::Rgb& c = colours[index];
    // Background pixels become fully transparent but keep the colour of entry 0, here 0, 0, 255;
    // all others are opaque.
    rgba.insert(rgba.end(), {c.r, c.g, c.b, static_cast<std::uint8_t>(index == 0 ? 0 : 255)});
  }
  Put(folder / "png_sheet" / "rgba-sheet", interchange::EncodeRgbaPng(32, 16, rgba, {}));
  Put(folder / "png_sheet" / "rgba-sheet-with-palette",
      interchange::EncodeRgbaPng(32, 16, rgba, colours));
}

// The pack's fonts exported as text, XML and binary descriptors, and their pages as sheets.
void PackFontSeeds(const fs::path& folder, const std::vector<fs::path>& files) {
  for (const fs::path& file : files) {
    // The match is exact, so a lower-case extension is passed over. The list may hold files of
    // other kinds.
    if (file.extension() != ".GLY") continue;
    fs::path palette_file = file;
    palette_file.replace_extension(".PAL");
    if (!fs::exists(palette_file)) continue;
    const fontlib::FontReadResult read = fontlib::ReadFont(Slurp(file));
    const std::vector<std::uint8_t> palette_bytes = Slurp(palette_file);
    // A damaged font or a palette file that is too short yields no seeds at all, rather than a
    // partial set.
    if (read.damage || palette_bytes.size() < fontlib::kPaletteBytes) continue;
    const std::optional<fontlib::Palette> palette = fontlib::ReadPalette(palette_bytes);
    // The prefix keeps these names apart from the handwritten seeds in the same folders: a font
    // X.GLY gives pack-X.
    const std::string name = "pack-" + file.stem().string();
    const interchange::ExportedFont indexed =
        interchange::ExportFont(read.font, *palette, {name, name, false});
    const interchange::ExportedFont rgba =
        interchange::ExportFont(read.font, *palette, {name, name, true});
    PutText(folder / "bmfont_text" / name, interchange::WriteBmFontText(indexed.descriptor));
    PutText(folder / "bmfont_xml" / name, interchange::WriteBmFontXml(indexed.descriptor));
    Put(folder / "bmfont_binary" / name, interchange::WriteBmFontBinary(indexed.descriptor));
    // Of each export only the first page becomes a sheet, once from each of the two exports; the
    // descriptors above come from the indexed one alone.
    Put(folder / "png_sheet" / (name + "-page"), indexed.pages[0].png);
    Put(folder / "png_sheet" / (name + "-rgba-page"), rgba.pages[0].png);
    Put(folder / "palette_any" / (name + ".PAL"), Bytes(palette->begin(), palette->end()));
  }
}

// A show's imported font meets the same files: every descriptor of the three
// forms and every sheet, as the tools above write them.
void ShowFontSeeds(const fs::path& folder) {
  // The three folders hold files of the same names, so the kind goes in front: hiero becomes
  // text-hiero, xml-hiero and binary-hiero in the one show_bmfont folder.
  for (const char* kind : {"text", "xml", "binary"}) {
    const fs::path from = folder / (std::string("bmfont_") + kind);
    // Iterating over a folder that does not exist would throw, so a form without seeds is skipped.
    if (!fs::exists(from)) continue;
    for (const auto& entry : fs::directory_iterator(from))
      Put(folder / "show_bmfont" / (std::string(kind) + "-" + entry.path().filename().string()),
          Slurp(entry.path()));
  }
  if (!fs::exists(folder / "png_sheet")) return;
  // All sheets come from one folder, so their names are already unique and need no prefix.
  for (const auto& entry : fs::directory_iterator(folder / "png_sheet"))
    Put(folder / "show_sheet" / entry.path().filename(), Slurp(entry.path()));
}

}  // namespace

// ShowFontSeeds must stay last: it copies whatever the earlier steps have left in the bmfont and
// png_sheet folders, and seeds added after it would not reach the show targets.
void WriteInterchangeSeeds(const fs::path& folder, const std::vector<fs::path>& pack_files) {
  PaletteSeeds(folder);
  BmFontSeeds(folder);
  SheetSeeds(folder);
  PackFontSeeds(folder, pack_files);
  ShowFontSeeds(folder);
}
