// SPDX-License-Identifier: MIT
// A show's text as the program will draw it with the show's font. The
// programs draw bytes of code page 437, one glyph a byte, and the pack's
// fonts hold codes 32..93: space, digits, punctuation and capitals. So a
// text written in UTF-8 becomes code page 437 bytes, a small letter that
// the font lacks is drawn as its capital when the font has that (unless the
// show keeps its case as written), and every other character without a
// glyph is counted, for one warning that names them.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace showlib {

// Which of the 256 codes the font draws.
using DrawnCodes = std::array<bool, 256>;

struct FittedText {
  std::vector<std::string> lines;  // the bytes the program gets
  bool in_capitals = false;        // a small letter was drawn as its capital
  std::string missing;             // "" or the warning naming what has no glyph
};

// `lines` as written in the show (UTF-8, or bytes that are not); a byte
// sequence that is not UTF-8 is taken as code page 437 bytes as it stands.
// A character outside code page 437 keeps its bytes (it has no glyph).
FittedText FitTextToFont(const std::vector<std::string>& lines, const DrawnCodes& drawn,
                         bool keep_case);

// The words of the notice that a text is shown in capitals.
std::string CapitalsNotice();

}  // namespace showlib
