// SPDX-License-Identifier: MIT
// The size of the graphics screen (mode 13h): 320 x 200 pixels of one byte,
// row after row from the top of the video window.
#pragma once

#include <cstddef>

namespace vpc {

inline constexpr int kGraphicsWidth = 320;
inline constexpr int kGraphicsHeight = 200;
inline constexpr std::size_t kGraphicsPixels =
    static_cast<std::size_t>(kGraphicsWidth) * kGraphicsHeight;  // 64000

}  // namespace vpc
