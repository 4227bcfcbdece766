// SPDX-License-Identifier: MIT
// A palette drawn as 16 x 16 swatches, each with its entry number in the
// 8x16 character font, in black or white, whichever shows on the colour.
#pragma once

#include "tools/fontlib/font_file.h"
#include "vpc/base/rgb_picture.h"

namespace interchange {

vpc::Picture DrawPaletteSwatches(const fontlib::Palette& palette);

}  // namespace interchange
