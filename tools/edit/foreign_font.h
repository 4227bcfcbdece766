// SPDX-License-Identifier: MIT
// Fonts from other tools opened in the editor through font import's code
// (tools/interchange/): a BMFont descriptor (.fnt) with its page pictures.
#pragma once

#include <filesystem>
#include <optional>

#include "tools/fontmodel/font_model.h"

namespace edit {

// True for the names ImportForeignFont reads (.fnt in any case).
bool IsForeignFont(const std::filesystem::path& path);

// The font and palette that `scrollkit font import` makes of `path`; throws
// tools::Failure "PATH: REASON" when it cannot.
fontmodel::FontModel ImportForeignFont(const std::filesystem::path& path);

}  // namespace edit
