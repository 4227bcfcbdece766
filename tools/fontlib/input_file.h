// SPDX-License-Identifier: MIT
// What the font tools read, for the tools' one reader (tools/shared/
// input_file.h): no more is read than a file of its kind can usefully hold.
#pragma once

#include <cstddef>

#include "tools/fontlib/font_file.h"
#include "tools/shared/input_file.h"

namespace fontlib {

// The largest font file that means anything: the signature and 256 records of
// 255x255 (a later record of a code only replaces an earlier one).
inline constexpr std::size_t kFontFileLimit = kSignatureBytes + 256 * (3 + 255 * 255);
// The largest text source: 256 glyphs of 255x255 in hex rows take about 33 MB.
inline constexpr std::size_t kSourceLimit = 64u << 20;

inline constexpr tools::InputKind kFontInput{"a font file", kFontFileLimit, true,
                                             "the 20-byte header and 256 records of 255x255",
                                             "a font file is a regular file"};
// The loaders read the first 768 bytes of a palette file and no more.
inline constexpr tools::InputKind kPaletteInput{
    "a palette file", kPaletteBytes, false, "",
    "a palette file is a regular file and needs 768 bytes"};
inline constexpr tools::InputKind kSourceInput{"a source", kSourceLimit, true,
                                               "256 glyphs of 255x255 in hex rows take about 33 MB",
                                               "a source is a regular text file"};

}  // namespace fontlib
