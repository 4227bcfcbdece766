// SPDX-License-Identifier: MIT
// A picture as 8-bit RGB: what a picture of the screen, a PNG file and the
// font tools' sheets and swatches hold. A plain record, so that a tool draws
// one without linking the capture layer.
#pragma once

#include <cstdint>
#include <vector>

namespace vpc {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // width * height * 3 bytes, row after row
};

}  // namespace vpc
