// A PNG read back as 8-bit RGB, for comparing pictures.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace sktest {

// Reads a PNG through libpng's simplified API into tightly packed 8-bit RGB, throwing
// std::runtime_error when either the header or the pixels cannot be read.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
};

inline RgbImage ReadPng(const std::filesystem::path& file) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, file.c_str()) == 0) {
    throw std::runtime_error("cannot read " + file.string());
  }
  // Must be set before PNG_IMAGE_SIZE, which depends on it: 320x200 in RGB needs 192000 bytes.
  image.format = PNG_FORMAT_RGB;
  RgbImage result;
  result.width = static_cast<int>(image.width);
  result.height = static_cast<int>(image.height);
  result.rgb.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows without padding.
  if (png_image_finish_read(&image, nullptr, result.rgb.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    throw std::runtime_error("cannot decode " + file.string());
  }
  return result;
}

}  // namespace sktest
