// SPDX-License-Identifier: MIT
// The PNG sheet import on arbitrary bytes: the picture is decoded (or named
// damaged), cut into cells of 8x8 where it divides, whole otherwise, and
// read with cell and automatic widths. Each step either works or raises
// FormatError; every glyph holds width x height pixels.
#include <cstdint>
#include <span>

#include "fuzz/harness.h"
#include "tools/interchange/font_import.h"
#include "tools/interchange/format_error.h"
#include "tools/interchange/png_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  interchange::PngImage image;
  try {
    image = interchange::DecodePng(bytes);
  } catch (const interchange::FormatError&) {
    return 0;
  }
  const std::size_t expected = static_cast<std::size_t>(image.width) *
                               static_cast<std::size_t>(image.height) * (image.indexed ? 1 : 4);
  if (image.pixels.size() != expected) fuzz::Fail("decoded pixels do not fill the picture");
  interchange::SheetGrid grid;
  grid.cell_width = image.width % 8 == 0 ? 8 : std::min(image.width, 255);
  grid.cell_height = image.height % 8 == 0 ? 8 : std::min(image.height, 255);
  grid.first_code = size % 2 == 0 ? 32 : 0;
  for (const bool auto_widths : {false, true}) {
    grid.auto_widths = auto_widths;
    try {
      const interchange::ImportedFont font = interchange::ImportSheet(bytes, grid, {});
      for (const auto& record : font.font.records) {
        if (record.pixels.size() != std::size_t{record.width} * record.height)
          fuzz::Fail("a glyph's pixels do not match its size");
      }
    } catch (const interchange::FormatError&) {
    }
  }
  return 0;
}
