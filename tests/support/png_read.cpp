// SPDX-License-Identifier: MIT
#include "tests/support/png_read.h"

#include <png.h>

#include <cstring>
#include <stdexcept>

namespace sktest {

// Decodes a PNG in the two steps of libpng's simplified API: the header gives the dimensions, then
// the pixels are decoded into a buffer sized to fit.
PngPicture ReadPng(const std::filesystem::path& file) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, file.c_str()) == 0) {
    throw std::runtime_error("cannot read PNG " + file.string() + ": " + image.message);
  }
  // Must come before PNG_IMAGE_SIZE, which depends on it: 4 x 2 pixels need 24 bytes.
  image.format = PNG_FORMAT_RGB;
  PngPicture picture;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    throw std::runtime_error("cannot decode PNG " + file.string() + ": " + image.message);
  }
  return picture;
}

}  // namespace sktest
