// Blank character patterns, used only while the build has no character font
// data target.
#include "vpc/character_font.h"

namespace vpc {
const std::array<std::uint8_t, 4096> kCharacterFont8x16{};
}  // namespace vpc
