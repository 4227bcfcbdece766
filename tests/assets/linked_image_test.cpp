// SPDX-License-Identifier: MIT
// The asset image a program carries (built once per image, IMAGE_NAME names
// it): the font image's length F, its records and codes, and its colours.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "assets/linked_image.h"
#include "tools/fontlib/font_file.h"

namespace {

// Checks the asset bytes linked into the program against expected values: a font image of F bytes,
// followed directly by a palette of 256 three-byte colours. IMAGE_NAME picks the set of facts at
// build time. One test parses the font part and compares its glyphs with the expected codes by
// position; the other reads the colours that start where the font ends.
struct ImageFacts {
  std::size_t font_bytes;  // F
  std::vector<int> codes;  // ascending
  int width;
  int height;
  int highest_index;         // glyph pixels use 0..highest_index
  std::vector<int> fixed;    // palette entries the image fixes: index, r, g, b ...
  bool other_entries_black;  // every other entry (0, 0, 0)
};

std::vector<int> Range(int first, int last) {
  std::vector<int> codes;
  for (int c = first; c <= last; ++c) codes.push_back(c);
  return codes;
}

// Parts are appended as given, neither sorted nor stripped of duplicates, so callers must pass
// them in ascending order for the codes to match the records by position.
std::vector<int> Join(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

ImageFacts Facts() {
  if (std::string(IMAGE_NAME) == "linked") {
    // F agrees with 20 bytes plus, for each code, 3 bytes and its pixels: here 20 + 45 * (3 + 15 *
    // 16) = 10955, and for the other image 20 + 37 * (3 + 27 * 32) = 32099.
    return {10955, Join({{33}, Range(45, 58), {62, 63}, Range(65, 91), {93}}),
            15,    16,
            4,     {0, 0, 0, 0, 1, 49, 37, 29, 2, 61, 47, 39, 3, 39, 29, 19, 4, 28, 21, 11},
            true};
  }
  return {32099,
          Join({{33}, Range(48, 57), Range(65, 90)}),
          27,
          32,
          12,
          {0,  0,  0,  0,  1,  8,  8,  8,  2,  12, 12, 12, 3,  16, 16, 16, 4,  24,
           20, 24, 5,  28, 24, 28, 6,  32, 32, 32, 7,  36, 36, 36, 8,  40, 40, 40,
           9,  44, 44, 44, 10, 52, 48, 52, 11, 56, 52, 56, 12, 60, 56, 60},
          false};
}

TEST(LinkedImage, FontImageHasTheFixedLengthAndRecords) {
  const ImageFacts facts = Facts();
  ASSERT_EQ(LinkedAssetsFontBytes, facts.font_bytes);
  ASSERT_EQ(LinkedAssetsBytes, facts.font_bytes + 768);
  const std::span<const std::uint8_t> font(LinkedAssets, LinkedAssetsFontBytes);
  EXPECT_TRUE(
      std::equal(fontlib::kFontSignature.begin(), fontlib::kFontSignature.end(), font.begin()));
  // The records fill the font image exactly: the walk ends at F.
  const fontlib::FontReadResult read = fontlib::ReadFont(font);
  ASSERT_FALSE(read.damage) << read.damage->what;
  // A mismatch must stop the test, because the loop indexes the records by the positions of the
  // codes.
  ASSERT_EQ(read.font.records.size(), facts.codes.size());
  for (std::size_t i = 0; i < facts.codes.size(); ++i) {
    const fontlib::GlyphRecord& record = read.font.records[i];
    SCOPED_TRACE(facts.codes[i]);
    EXPECT_EQ(record.code, facts.codes[i]);
    EXPECT_EQ(record.width, facts.width);
    EXPECT_EQ(record.height, facts.height);
    int ink = 0;
    for (std::uint8_t p : record.pixels) {
      EXPECT_LE(p, facts.highest_index);
      ink += p != 0;
    }
    EXPECT_GT(ink, 0);
  }
}

TEST(LinkedImage, PaletteImageHoldsTheFixedColours) {
  const ImageFacts facts = Facts();
  const std::uint8_t* palette = LinkedAssets + LinkedAssetsFontBytes;
  std::vector<bool> fixed(256, false);
  // Each step takes four numbers: 4, 28, 21, 11 means entry 4, whose bytes sit at palette[12] to
  // palette[14].
  for (std::size_t i = 0; i < facts.fixed.size(); i += 4) {
    const auto entry = static_cast<std::size_t>(facts.fixed[i]);
    fixed[entry] = true;
    SCOPED_TRACE(entry);
    EXPECT_EQ(palette[3 * entry], facts.fixed[i + 1]);
    EXPECT_EQ(palette[3 * entry + 1], facts.fixed[i + 2]);
    EXPECT_EQ(palette[3 * entry + 2], facts.fixed[i + 3]);
  }
  for (std::size_t entry = 0; entry < 256; ++entry) {
    for (std::size_t c = 0; c < 3; ++c) {
      EXPECT_LE(palette[3 * entry + c], 63);
      // Without the flag, entries that are not listed only have to stay within 63.
      if (facts.other_entries_black && !fixed[entry]) {
        EXPECT_EQ(palette[3 * entry + c], 0) << entry;
      }
    }
  }
}

}  // namespace
