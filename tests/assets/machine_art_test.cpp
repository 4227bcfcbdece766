// SPDX-License-Identifier: MIT
// The virtual PC's own artwork: the default colours of a mode set and the
// 8x16 character patterns.
#include <gtest/gtest.h>

#include <array>

#include "vpc/core/character_font.h"
#include "vpc/core/default_palette.h"

namespace {

std::array<int, 3> Entry(int i) {
  const auto& p = vpc::DefaultPalette();
  const auto at = static_cast<std::size_t>(i) * 3;
  return {p[at], p[at + 1], p[at + 2]};
}

TEST(DefaultPalette, FollowsTheUsualStructure) {
  const auto& text = vpc::TextColours();
  for (int i = 0; i < 16; ++i) {
    const auto at = static_cast<std::size_t>(i) * 3;
    EXPECT_EQ(Entry(i), (std::array<int, 3>{text[at], text[at + 1], text[at + 2]})) << i;
  }
  EXPECT_EQ(Entry(4), (std::array<int, 3>{42, 0, 0}));
  EXPECT_EQ(Entry(6), (std::array<int, 3>{42, 21, 0}));
  EXPECT_EQ(Entry(14), (std::array<int, 3>{63, 63, 21}));
  const int greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(Entry(16 + i), (std::array<int, 3>{greys[i], greys[i], greys[i]}));
  for (int i = 248; i < 256; ++i) EXPECT_EQ(Entry(i), (std::array<int, 3>{0, 0, 0}));

  // Nine groups of 24 round the hue circle from blue: each group's floor and
  // peak, and the saturated group's steps.
  struct Group {
    int floor, peak;
  };
  const Group groups[9] = {{0, 63},  {31, 63}, {45, 63}, {0, 28}, {14, 28},
                           {20, 28}, {0, 16},  {8, 16},  {11, 16}};
  for (int g = 0; g < 9; ++g) {
    const int f = groups[g].floor;
    const int p = groups[g].peak;
    const int base = 32 + 24 * g;
    SCOPED_TRACE(base);
    EXPECT_EQ(Entry(base), (std::array<int, 3>{f, f, p}));       // blue
    EXPECT_EQ(Entry(base + 4), (std::array<int, 3>{p, f, p}));   // magenta
    EXPECT_EQ(Entry(base + 8), (std::array<int, 3>{p, f, f}));   // red
    EXPECT_EQ(Entry(base + 12), (std::array<int, 3>{p, p, f}));  // yellow
    EXPECT_EQ(Entry(base + 16), (std::array<int, 3>{f, p, f}));  // green
    EXPECT_EQ(Entry(base + 20), (std::array<int, 3>{f, p, p}));  // cyan
  }
  EXPECT_EQ(Entry(33), (std::array<int, 3>{16, 0, 63}));
  EXPECT_EQ(Entry(34), (std::array<int, 3>{31, 0, 63}));
  EXPECT_EQ(Entry(35), (std::array<int, 3>{47, 0, 63}));
  EXPECT_EQ(Entry(105), (std::array<int, 3>{7, 0, 28}));
  EXPECT_EQ(Entry(177), (std::array<int, 3>{4, 0, 16}));
}

int InkOf(int code) {
  int ink = 0;
  for (int row = 0; row < 16; ++row) {
    ink += __builtin_popcount(vpc::kCharacterFont8x16[static_cast<std::size_t>(code * 16 + row)]);
  }
  return ink;
}

TEST(CharacterFont, DrawsThePrintableCodesAndTheSquare) {
  EXPECT_EQ(InkOf(32), 0);
  for (int code = 33; code <= 126; ++code) EXPECT_GT(InkOf(code), 3) << code;
  // 254 is the filled square of the editor's title lines.
  EXPECT_EQ(InkOf(254), 48);
  // Box drawing: the single cross reaches all four edges.
  const auto& f = vpc::kCharacterFont8x16;
  EXPECT_NE(f[197 * 16 + 0], 0);
  EXPECT_NE(f[197 * 16 + 15], 0);
  EXPECT_EQ(f[197 * 16 + 8], 0xFF);
  // Letters differ from each other.
  for (int a = 33; a <= 126; ++a) {
    for (int b = a + 1; b <= 126; ++b) {
      EXPECT_FALSE(std::equal(&f[static_cast<std::size_t>(a * 16)],
                              &f[static_cast<std::size_t>(a * 16 + 16)],
                              &f[static_cast<std::size_t>(b * 16)]))
          << a << " and " << b;
    }
  }
}

}  // namespace
