// SPDX-License-Identifier: MIT
// A show whose font is brought in from elsewhere, on arbitrary font bytes:
// a BMFont descriptor (text, XML or binary, told apart as the show does;
// target show_bmfont) with its page pictures beside it, or a PNG sheet
// (show_sheet) cut by the show's grid. The show either plays or names one
// mistake at the font's line; a show that plays carries a font the programs
// read without damage, with room for its glyphs, and a whole palette. The
// import keeps its bounds of memory and time (bounds.h).
#include <algorithm>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "fuzz/bounds.h"
#include "fuzz/harness.h"
#include "tools/fontlib/font_file.h"
#include "tools/interchange/bmfont.h"
#include "tools/interchange/format_error.h"
#include "tools/interchange/png_image.h"
#include "tools/showlib/show_file.h"

namespace {

void WriteFixedFiles() {
  std::vector<std::uint8_t> palette(fontlib::kPaletteBytes);
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint8_t>(i % 64);
  fuzz::WriteScratchFile("P.PAL", palette);
}

#if defined(FUZZ_SHOW_SHEET)
// The grid of the sheet: four shapes in turn, a few of which do not divide
// the picture.
std::string SheetGrid(std::size_t size) {
  constexpr std::string_view kGrids[] = {"8x8", "8x16", "16x16", "5x7"};
  return std::string(kGrids[size % 4]);
}

#else
constexpr int kMaxPageSide = 512;
constexpr int kPageStep = 32;

// A page a descriptor names: the size its header gives (within bounds), as
// a palette picture or a true-colour one with see-through parts, both with
// glyph-like strokes.
std::vector<std::uint8_t> PagePicture(int width, int height, bool rgba) {
  std::vector<std::uint8_t> indices(static_cast<std::size_t>(width * height));
  for (std::size_t i = 0; i < indices.size(); ++i) {
    const std::size_t x = i % static_cast<std::size_t>(width);
    const std::size_t y = i / static_cast<std::size_t>(width);
    indices[i] = static_cast<std::uint8_t>((x % 9 < 3 || y % 11 < 2) ? 1 + (x + y) % 5 : 0);
  }
  std::vector<interchange::Rgb> colours(256);
  for (std::size_t i = 0; i < colours.size(); ++i)
    colours[i] = {static_cast<std::uint8_t>(i * 3), static_cast<std::uint8_t>(255 - i), 40};
  if (!rgba) return interchange::EncodeIndexedPng(width, height, indices, colours);
  std::vector<std::uint8_t> pixels;
  for (const std::uint8_t index : indices) {
    const interchange::Rgb& c = colours[index];
    pixels.insert(pixels.end(), {c.r, c.g, c.b, static_cast<std::uint8_t>(index == 0 ? 0 : 255)});
  }
  return interchange::EncodeRgbaPng(width, height, pixels, {});
}

const std::vector<std::uint8_t>& CachedPage(int width, int height, bool rgba) {
  static std::map<std::tuple<int, int, bool>, std::vector<std::uint8_t> > pages;
  auto& page = pages[{width, height, rgba}];
  if (page.empty()) page = PagePicture(width, height, rgba);
  return page;
}

// A page name the target can place in the scratch folder: a plain file name.
bool PlainName(const std::string& name) {
  return !name.empty() && name.size() < 64 && name != "." && name != ".." &&
         name.find_first_of("/\\") == std::string::npos && name.find('\0') == std::string::npos &&
         name.find("missing") == std::string::npos;
}

// The descriptor's pages, each written as one of the two pictures; a page
// the descriptor cannot name is left for the show to report.
void WritePages(std::span<const std::uint8_t> bytes) {
  interchange::BmReadResult read;
  try {
    read = interchange::ReadBmFont(bytes);
  } catch (const interchange::FormatError&) {
    return;
  }
  // Rounded up to whole steps, so that few pictures are ever made.
  const auto side = [](int value) {
    return (std::clamp(value, 1, kMaxPageSide) + kPageStep - 1) / kPageStep * kPageStep;
  };
  const int width = side(read.font.common.scale_w);
  const int height = side(read.font.common.scale_h);
  for (const auto& [id, file] : read.font.pages) {
    if (PlainName(file)) fuzz::WriteScratchFile(file, CachedPage(width, height, id % 2 != 0));
  }
}

#endif

void CheckShow(const showlib::ShowResult& result, const std::string& show_file,
               const std::string& font_file, bool palette_named) {
  if (!result.show) {
    const showlib::ShowError& error = result.error;
    if (error.line < 1 || error.column < 1) fuzz::Fail("a mistake without line or column");
    if (error.Format().rfind(show_file + ":", 0) != 0) fuzz::Fail("a mistake that names no file");
    if (error.message.find(font_file) == std::string::npos)
      fuzz::Fail("a font's mistake that does not name the font: " + error.message);
    return;
  }
  const showlib::Show& show = *result.show;
  if (show.imported_font.empty()) fuzz::Fail("a show that plays without its font");
  if (!show.font_file.empty()) fuzz::Fail("an imported font that names a file as well");
  const fontlib::FontReadResult font = fontlib::ReadFont(show.imported_font);
  if (font.damage)
    fuzz::Fail("an imported font the programs read as damaged: " + font.damage->what);
  std::size_t heap = 0;
  for (const fontlib::GlyphRecord* glyph : fontlib::LoadedGlyphs(font.font)) {
    if (glyph != nullptr) heap += glyph->pixels.size();
  }
  if (heap > 500 * 1024) fuzz::Fail("an imported font with no room for its glyphs");
  if (palette_named) {
    if (!show.imported_palette.empty()) fuzz::Fail("a named palette replaced by the font's own");
    return;
  }
  try {
    fontlib::ReadPalette(show.imported_palette);
  } catch (const tools::Failure& failure) {
    fuzz::Fail(std::string("an imported palette the programs cannot use: ") + failure.what());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartHarness();
  const std::span<const std::uint8_t> bytes(data, size);
  fuzz::ClearScratch();
  WriteFixedFiles();
  // Every other input names a palette the pictures are matched to.
  const bool palette_named = size % 2 == 1;
#if defined(FUZZ_SHOW_SHEET)
  const std::string font_name = "F.png";
  std::string show =
      "effect = \"simple\"\nfont = \"F.png\"\ngrid = \"" + SheetGrid(size / 2) + "\"\n";
#else
  const std::string font_name = "F.fnt";
  WritePages(bytes);
  std::string show = "effect = \"simple\"\nfont = \"F.fnt\"\n";
#endif
  if (palette_named) show += "palette = \"P.PAL\"\n";
  fuzz::WriteScratchFile(font_name, bytes);
  const std::string show_file = fuzz::ScratchPath("fuzz.show");
  // An import holds at most its pages' pixels (font_import.h) and a few
  // times the descriptor besides.
  const fuzz::BoundsWatch watch(size, {64, std::size_t{160} << 20, 1e-3, 20.0});
  const showlib::ShowResult result = showlib::ParseShow(show, show_file);
  watch.Check("the show's import");
  CheckShow(result, show_file, fuzz::ScratchPath(font_name), palette_named);
  return 0;
}
