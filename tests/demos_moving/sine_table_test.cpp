// SPDX-License-Identifier: MIT
// BuildSineTable against the tables the demos build at start-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "kit/sine.h"

namespace {

struct SineCase {
  const char* program;
  // Entry i is b + a * sin(i * k * pi / d), with the sine term rounded to an integer. The table
  // has last + 1 entries, since last is an index and not a size.
  int k, d, a, b, last;
  // May be lower than last: linked builds 256 entries but wraps after entry 100, so low and high
  // cover only the part that is used.
  int read_last;  // the last entry the program reads
  int low, high;  // the values of entries 0..read_last
  std::vector<int> first_eight;
  std::vector<std::pair<int, int>> entries;  // (index, value)
};

// Both ends are included: Run(39, 52, 85) gives 14 pairs.
std::vector<std::pair<int, int>> Run(int from, int to, int value) {
  std::vector<std::pair<int, int>> run;
  for (int i = from; i <= to; ++i) run.emplace_back(i, value);
  return run;
}

// Lets one case mix plateaus from Run with single entries; a plateau's neighbours, such as 38 and
// 53 at 84, pin down exactly where it starts and ends.
std::vector<std::pair<int, int>> Join(std::vector<std::vector<std::pair<int, int>>> parts) {
  std::vector<std::pair<int, int>> all;
  for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

const std::vector<SineCase>& Cases() {
  static const std::vector<SineCase> cases = {
      {"sinestrip",
       5,
       455,
       15,
       70,
       255,
       182,
       55,
       85,
       {70, 71, 71, 72, 72, 73, 73, 74},
       // 85 on 39..52 and 55 on 130..143; row 70 at 0, 91, 182; 255 is 79.
       Join({Run(39, 52, 85),
             Run(130, 143, 55),
             {{38, 84}, {53, 84}, {129, 56}, {144, 56}},
             {{91, 70}, {182, 70}, {255, 79}}})},
      {"bouncer",
       5,
       155,
       45,
       70,
       255,
       61,
       25,
       115,
       {70, 75, 79, 83, 88, 92, 96, 99},
       Join({{{8, 103}, {9, 106}, {10, 108}, {11, 110}},
             Run(15, 16, 115),
             Run(46, 47, 25),
             {{14, 114}, {17, 114}, {31, 70}, {61, 65}, {255, 99}}})},
      {"linked",
       15,
       755,
       24,
       70,
       255,
       100,
       46,
       94,
       {70, 71, 73, 74, 76, 77, 79, 80},
       Join({Run(22, 28, 94),
             Run(73, 78, 46),
             {{21, 93}, {29, 93}, {72, 47}, {79, 47}},
             {{50, 70}, {100, 69}}})},
      {"colwave first",
       2,
       230,
       20,
       20,
       230,
       230,
       0,
       40,
       {20, 21, 21, 22, 22, 23, 23, 24},
       {{230, 20}}},
      {"colwave second", 2, 115, 3, 3, 115, 115, 0, 6, {3, 3, 3, 3, 4, 4, 4, 4}, {{115, 3}}},
      {"flybar", 6, 555, 10, 11, 255, 255, 1, 21, {11, 11, 12, 12, 12, 13, 13, 13}, {}},
      {"water", 5, 100, 3, 3, 255, 39, 0, 6, {3, 3, 4, 4, 5, 5, 5, 6}, {{7, 6}, {27, 0}}},
  };
  return cases;
}

class SineTableTest : public testing::TestWithParam<SineCase> {};

TEST_P(SineTableTest, EntriesMatchTheDemosTables) {
  const SineCase& c = GetParam();
  // BuildSineTable gets no count: the length of the span decides how many entries it fills, 231
  // for "colwave first".
  std::vector<std::uint8_t> table(static_cast<std::size_t>(c.last + 1));
  BuildSineTable(table, c.k, c.d, c.a, c.b);

  EXPECT_EQ(table[0], c.b) << "the sine of 0 is 0";
  for (std::size_t i = 0; i < c.first_eight.size(); ++i) {
    EXPECT_EQ(table[i], c.first_eight[i]) << "entry " << i;
  }
  for (const auto& [index, value] : c.entries) {
    EXPECT_EQ(table[static_cast<std::size_t>(index)], value) << "entry " << index;
  }
  // Equality with the minimum and maximum means both extremes must really occur among the entries
  // read, not just bound them.
  const auto read = std::span(table).first(static_cast<std::size_t>(c.read_last + 1));
  EXPECT_EQ(*std::ranges::min_element(read), c.low);
  EXPECT_EQ(*std::ranges::max_element(read), c.high);
}

INSTANTIATE_TEST_SUITE_P(Demos, SineTableTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<SineCase>& param_info) {
                           // Test names may hold only letters, digits and underscores, so "colwave
                           // first" becomes "colwave_first".
                           std::string name = param_info.param.program;
                           std::ranges::replace(name, ' ', '_');
                           return name;
                         });

TEST(SineTable, ValuesWithAnIntegerPeriodRepeat) {
  // sinestrip 182, bouncer 62, water 40 entries.
  const std::array<std::array<int, 5>, 3> sets{
      {{5, 455, 15, 70, 182}, {5, 155, 45, 70, 62}, {5, 100, 3, 3, 40}}};
  for (const auto& [k, d, a, b, period] : sets) {
    std::array<std::uint8_t, 256> table{};
    BuildSineTable(table, k, d, a, b);
    // The bound keeps the later index inside the table; for period 182 that leaves 74 pairs to
    // compare.
    for (int i = 0; i + period < 256; ++i) {
      ASSERT_EQ(table[static_cast<std::size_t>(i)], table[static_cast<std::size_t>(i + period)])
          << "d " << d << " entry " << i;
    }
  }
}

TEST(SineTable, KeepsTheLowEightBitsOfTheSum) {
  // Quarter turns: the sine is 0, 1, 0, -1.
  std::array<std::uint8_t, 4> high{};
  // With k = 1 and d = 2 each entry advances by pi / 2, so four entries make one full turn.
  BuildSineTable(high, 1, 2, 10, 250);
  EXPECT_EQ(high, (std::array<std::uint8_t, 4>{250, 4, 250, 240}));  // 260 wraps to 4
  std::array<std::uint8_t, 4> low{};
  BuildSineTable(low, 1, 2, 10, 5);
  EXPECT_EQ(low, (std::array<std::uint8_t, 4>{5, 15, 5, 251}));  // -5 wraps to 251
}

TEST(SineTable, RoundsToTheNearestIntegerOnBothSides) {
  // Eighths of a turn: sin(pi/4) * 11 = 7.78, which truncation would make 7.
  std::array<std::uint8_t, 8> table{};
  // The negative half matters as well: -7.78 must become -8 and give 92 in entries 5 and 7, where
  // cutting it to -7 would give 93.
  BuildSineTable(table, 1, 4, 11, 100);
  EXPECT_EQ(table, (std::array<std::uint8_t, 8>{100, 108, 111, 108, 100, 92, 89, 92}));
}

TEST(SineTable, WritesOnlyTheEntriesItIsGiven) {
  std::array<std::uint8_t, 10> table;
  // The filler 0xAA is 170, outside the 55 to 85 this wave can produce, so a write past the span
  // could not go unnoticed.
  table.fill(0xAA);
  BuildSineTable(std::span(table).first(8), 5, 455, 15, 70);
  // The last entry inside the span must be written, which shows that the fill does not stop early
  // either.
  EXPECT_EQ(table[7], 74);
  EXPECT_EQ(table[8], 0xAA);
  EXPECT_EQ(table[9], 0xAA);
}

}  // namespace
