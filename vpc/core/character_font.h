// SPDX-License-Identifier: MIT
// The 8x16 character patterns of the video BIOS: 256 codes of 16 rows, one
// byte per row from the top, bit 7 the leftmost pixel.
#pragma once

#include <array>
#include <cstdint>

namespace vpc {

extern const std::array<std::uint8_t, 4096> kCharacterFont8x16;

}  // namespace vpc
