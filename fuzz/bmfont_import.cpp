// SPDX-License-Identifier: MIT
// The BMFont readers on arbitrary bytes, then the import of what they read
// (every page is one small palette picture): each step either works or names
// what is wrong (FormatError). A descriptor read in full comes back the same
// through the text and XML writers, and the font an import makes comes back
// byte for byte through export and import. Reading and importing keep
// their bounds: a few times the descriptor in memory (the XML form at most
// 64 times: an element of four bytes is held in some 150), time linear in it.
#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "fuzz/bounds.h"
#include "fuzz/harness.h"
#include "tools/fontlib/font_file.h"
#include "tools/interchange/bmfont.h"
#include "tools/interchange/font_export.h"
#include "tools/interchange/font_import.h"
#include "tools/interchange/format_error.h"
#include "tools/interchange/png_image.h"

namespace {

using interchange::BmFont;

// Builds the picture on the first call and hands out the same one afterwards, so a run does not
// pay for PNG encoding each time. It is 64 x 64 pixels with indices 0 to 4: i * 7 % 5 runs 0, 2,
// 4, 1, 3 and repeats.
const std::vector<std::uint8_t>& SmallPage() {
  static const std::vector<std::uint8_t> page = [] {
    std::vector<std::uint8_t> indices(64 * 64);
    for (std::size_t i = 0; i < indices.size(); ++i)
      indices[i] = static_cast<std::uint8_t>(i * 7 % 5);
    std::vector<interchange::Rgb> colours(256);
    // Red counts up while green counts down, so no two of the 256 entries are equal.
    for (std::size_t i = 0; i < colours.size(); ++i)
      colours[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 40};
    return interchange::EncodeIndexedPng(64, 64, indices, colours);
  }();
  return page;
}

// Accepts characters 32 to 126 except the double quote; an empty string passes. Bytes above 127
// fail whether char is signed or not: they are either negative or greater than 126.
bool Clean(const std::string& text) {
  for (const char c : text) {
    if (c < 32 || c > 126 || c == '"') return false;
  }
  return true;
}

// Compares characters by position, so a writer that reorders them counts as a change. Kerning
// pairs are compared by their number.
bool SameChars(const BmFont& a, const BmFont& b) {
  if (a.chars.size() != b.chars.size() || a.pages != b.pages) return false;
  for (std::size_t i = 0; i < a.chars.size(); ++i) {
    const auto& x = a.chars[i];
    const auto& y = b.chars[i];
    if (x.id != y.id || x.x != y.x || x.y != y.y || x.width != y.width || x.height != y.height ||
        x.xoffset != y.xoffset || x.yoffset != y.yoffset || x.xadvance != y.xadvance ||
        x.page != y.page || x.chnl != y.chnl)
      return false;
  }
  return a.common.line_height == b.common.line_height && a.common.base == b.common.base &&
         a.info.face == b.info.face && a.info.padding == b.info.padding &&
         a.info.spacing == b.info.spacing && a.kernings.size() == b.kernings.size();
}

// Names with quotes, control characters or non-ASCII bytes end the check early; the round trip is
// demanded of plain printable names.
void CheckWriters(const BmFont& font) {
  bool clean = Clean(font.info.face) && Clean(font.info.charset);
  for (const auto& [id, file] : font.pages) clean = clean && Clean(file);
  if (!clean) return;
  try {
    if (!SameChars(font, interchange::ReadBmFontText(interchange::WriteBmFontText(font))))
      fuzz::Fail("a descriptor changed through the text writer");
    if (!SameChars(font, interchange::ReadBmFontXml(interchange::WriteBmFontXml(font))))
      fuzz::Fail("a descriptor changed through the XML writer");
  } catch (const interchange::FormatError& error) {
    // The descriptor was already accepted by a reader, so a refusal of its rewritten form is a
    // finding, not bad input.
    fuzz::Fail(std::string("a written descriptor does not read back: ") + error.what());
  }
}

// Runs outside the caller's try blocks: a FormatError thrown here is not taken for a bad input but
// escapes the target.
void CheckExportRoundTrip(const interchange::ImportedFont& imported) {
  std::set<int> codes;
  for (const auto& record : imported.font.records) {
    if (!codes.insert(record.code).second) return;  // export keeps the last record of a code
  }
  interchange::ExportedFont exported =
      interchange::ExportFont(imported.font, imported.palette, {"fuzz", "fuzz", false});
  std::map<std::string, std::vector<std::uint8_t>> pages;
  for (const auto& page : exported.pages) pages[page.file] = page.png;
  // at() throws when the descriptor names a page that the export did not produce, so a wrong file
  // name cannot pass unnoticed.
  const auto load = [&](const std::string& file) { return pages.at(file); };
  // The descriptor goes through its text form, so the second import sees what a file on disk would
  // give it.
  const BmFont descriptor =
      interchange::ReadBmFontText(interchange::WriteBmFontText(exported.descriptor));
  const interchange::ImportedFont again = interchange::ImportBmFont(descriptor, load, {});
  if (fontlib::FontBytes(again.font) != fontlib::FontBytes(imported.font))
    fuzz::Fail("export then import changed the font");
  if (again.palette != imported.palette) fuzz::Fail("export then import changed the palette");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const fuzz::BoundsWatch watch(size, {64, std::size_t{8} << 20, 1e-3, 20.0});
  BmFont font;
  try {
#if defined(FUZZ_BMFONT_XML)
    font = interchange::ReadBmFontXml(text);
#elif defined(FUZZ_BMFONT_BINARY)
    font = interchange::ReadBmFontBinary(bytes);
#else
    font = interchange::ReadBmFontText(text);
#endif
  } catch (const interchange::FormatError&) {
    watch.Check("a refused descriptor");
    return 0;
  }
  (void)bytes;
  (void)text;
  CheckWriters(font);
  interchange::ImportedFont imported;
  try {
    const auto load = [](const std::string& file) {
      if (file.find("missing") != std::string::npos) throw interchange::FormatError("no such page");
      return SmallPage();
    };
    imported = interchange::ImportBmFont(font, load, {});
  } catch (const interchange::FormatError&) {
    watch.Check("a refused import");
    return 0;
  }
  watch.Check("reading and importing a descriptor");
  CheckExportRoundTrip(imported);
  return 0;
}
