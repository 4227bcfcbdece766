// SPDX-License-Identifier: MIT
// Pictures from elsewhere as palette indices. A palette picture whose only
// transparent entry is 0 keeps its indices and colour table. Any other
// picture is matched colour by colour, in the DAC's 6-bit precision: a
// transparent pixel (alpha below 128) and, in a picture without alpha, the
// background colour become entry 0; every other pixel takes the entry of
// its colour, or the nearest entry when the palette lacks it. The palette
// is the one given, or the one the picture carries (an sPLT chunk of our
// RGBA export), or one made of the picture's own colours. A picture counts
// as having alpha when one of its pixels is transparent.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "tools/fontlib/font_file.h"
#include "tools/interchange/palette_formats.h"
#include "tools/interchange/png_image.h"

namespace interchange {

struct IndexedPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> indices;  // width * height
  std::uint8_t At(int x, int y) const {
    return indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)];
  }
};

enum class PaletteOrigin { kGiven, kPictureTable, kPictureColours };

struct MatchedPictures {
  std::vector<IndexedPicture> pictures;
  fontlib::Palette palette{};
  PaletteOrigin origin = PaletteOrigin::kGiven;
  std::size_t colour_pixels = 0;  // pixels matched by colour (neither transparent nor background)
  std::size_t moved = 0;          // of those, the ones that took a nearest colour
};

struct MatchOptions {
  std::optional<fontlib::Palette> palette;  // match to this palette
  // The colour that stands for entry 0 in pictures without alpha; when
  // unset, the colour of each picture's top-left pixel.
  std::optional<Rgb> background;
};

// All pictures get the same palette.
MatchedPictures MatchPictures(std::span<const PngImage> images, const MatchOptions& options);

}  // namespace interchange
