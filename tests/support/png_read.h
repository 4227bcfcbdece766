// SPDX-License-Identifier: MIT
// A PNG read back as 8-bit RGB, for comparing pictures.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace sktest {

struct PngPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // 3 bytes a pixel, row after row
  std::array<std::uint8_t, 3> At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                           static_cast<std::size_t>(x)) *
                          3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

// Throws std::runtime_error naming the file when it cannot be read.
PngPicture ReadPng(const std::filesystem::path& file);

}  // namespace sktest
