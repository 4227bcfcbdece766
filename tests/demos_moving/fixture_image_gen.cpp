// SPDX-License-Identifier: MIT
// Writes the C++ source of a small LinkedAssets image for test builds of
// linked and pingpong, so their placement, clipping and turning rows can be
// checked with glyphs whose every pixel tells where it came from.
//
//   fixture_image_gen NAME OUT.cpp
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/demos_moving/fixture_glyphs.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Signature() {
  return Bytes(20, 0xEE);
}  // readers skip it unread

void Append(Bytes& image, const Bytes& more) {
  image.insert(image.end(), more.begin(), more.end());
}

Bytes Record(std::uint8_t code, std::uint8_t width, std::uint8_t height, const Bytes& pixels) {
  // Sized once and filled in place: growing a three-byte vector by insert
  // makes GCC 12 at -O3 report a memcpy past its end that never happens.
  Bytes record(3 + pixels.size());
  record[0] = code;
  record[1] = width;
  record[2] = height;
  std::copy(pixels.begin(), pixels.end(), record.begin() + 3);
  return record;
}

Bytes Rows(std::uint8_t code, std::uint8_t width, std::uint8_t height) {
  return Record(code, width, height, moving::RowCodedPixels(width, height));
}

bool FontImage(const std::string& name, Bytes& font) {
  font = Signature();
  if (name == "linked_rows") {
    // The text starts " OK": "O" numbered column by column, the rest row-coded.
    Append(font, Record('A', 2, 16, moving::RowCodedPixels(2, 16)));
    Append(font, Record('O', 2, 16, moving::NumberedPixels(2, 16)));
    for (char code : std::string("DEIKSTU"))
      Append(font, Rows(static_cast<std::uint8_t>(code), 2, 16));
  } else if (name == "linked_tall") {
    Append(font, Rows('O', 2, 40));  // 17 rows too tall for the 30-row strip
  } else if (name == "pingpong_rows") {
    Append(font, Rows('A', 2, 32));
    Append(font, Record('N', 2, 32, moving::NumberedPixels(2, 32)));
    for (char code : std::string("GIOTW"))
      Append(font, Rows(static_cast<std::uint8_t>(code), 2, 32));
  } else if (name == "pingpong_tall") {
    Append(font, Rows('A', 1, 70));  // 158 - 70 = 88 would never be met
    Append(font, Rows('N', 2, 63));  // centred top (60 - 63) div 2 = -2
    Append(font, Rows('O', 1, 1));   // centred top 29
    Append(font, Rows('W', 2, 32));
  } else if (name == "pingpong_no_a") {
    for (char code : std::string("GINOW"))
      Append(font, Rows(static_cast<std::uint8_t>(code), 2, 32));
  } else if (name == "cut_short") {
    // A code without entry, "B" twice, and a last record running past the end.
    Append(font, Record(100, 1, 1, {9}));
    Append(font, Record('B', 1, 1, {5}));
    Append(font, Record('B', 2, 2, {1, 2, 3, 4}));
    Append(font, Record('C', 3, 3, {7, 7, 7, 7}));
  } else {
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fixture_image_gen NAME OUT.cpp\n");
    return 2;
  }
  Bytes image;
  if (!FontImage(argv[1], image)) {
    std::fprintf(stderr, "fixture_image_gen: no fixture %s\n", argv[1]);
    return 2;
  }
  const std::size_t font_bytes = image.size();
  Append(image, moving::FixturePalette());
  std::ofstream out(argv[2]);
  out << "// Test fixture " << argv[1] << ", written by fixture_image_gen.\n"
      << "#include \"assets/linked_image.h\"\n\n"
      << "const std::uint8_t LinkedAssets[] = {";
  for (std::size_t i = 0; i < image.size(); ++i)
    out << (i % 20 == 0 ? "\n    " : " ") << int{image[i]} << ",";
  out << "\n};\n"
      << "const std::size_t LinkedAssetsBytes = sizeof(LinkedAssets);\n"
      << "const std::size_t LinkedAssetsFontBytes = " << font_bytes << ";\n";
  return out ? 0 : 1;
}
