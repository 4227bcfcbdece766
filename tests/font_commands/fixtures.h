// SPDX-License-Identifier: MIT
// Small files for the font commands, made in a test's own folder.
#pragma once

#include <string>

#include "tests/support/run.h"

namespace fonttest {

// GOOD.GLY (two records), GOOD.PAL (768 bytes), SRC.gly.txt (a font source)
// and PAL.pal.txt (a palette source) in `folder`.
void MakeGoodFiles(const std::filesystem::path& folder);

// A palette source of 256 entries whose entry `bad_entry` (0-based) has
// `value` as its green component; the rest are 1 2 3.
std::string PaletteSourceWith(int bad_entry, int value);

}  // namespace fonttest
