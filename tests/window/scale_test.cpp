// SPDX-License-Identifier: MIT
// The window's scaling: the 4:3 rectangle with its bars, crisp and evenly
// sized pixels at any size, exact copies at whole multiples, and drawing
// only the band of rows that changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "vpc/hosts/sdl/scale.h"

namespace {

using vpc::sdl::AxisTaps;
using vpc::sdl::FitFourThree;
using vpc::sdl::Rect;
using vpc::sdl::SharpScaler;
using vpc::sdl::Tap;

struct FitCase {
  int width;
  int height;
  Rect expected;
};

class FitFourThreeTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitFourThreeTest, CentresTheLargest4To3Rectangle) {
  EXPECT_EQ(FitFourThree(GetParam().width, GetParam().height), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, FitFourThreeTest,
    ::testing::Values(FitCase{960, 720, {0, 0, 960, 720}}, FitCase{1700, 1200, {50, 0, 1600, 1200}},
                      FitCase{1600, 1300, {0, 50, 1600, 1200}},
                      FitCase{1920, 1080, {240, 0, 1440, 1080}},
                      FitCase{1001, 720, {20, 0, 960, 720}}, FitCase{100, 76, {0, 0, 100, 75}},
                      FitCase{1, 1, {0, 0, 1, 1}}),
    [](const auto& test_case) {
      return std::to_string(test_case.param.width) + "x" + std::to_string(test_case.param.height);
    });

// Integer scaling: whole-number pixel sizes, the largest picture that fits,
// pixels between square and 1.5 times as tall, nearest 1.2 among equals.
struct WholePixelsCase {
  int width;
  int height;
  int source_w;
  int source_h;
  Rect expected;
};

class FitWholePixelsTest : public ::testing::TestWithParam<WholePixelsCase> {};

TEST_P(FitWholePixelsTest, CentresWholeMultiplesOfTheSource) {
  const WholePixelsCase& c = GetParam();
  EXPECT_EQ(vpc::sdl::FitWholePixels(c.width, c.height, c.source_w, c.source_h), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, FitWholePixelsTest,
    ::testing::Values(WholePixelsCase{960, 720, 320, 200, {0, 60, 960, 600}},      // 3 x 3
                      WholePixelsCase{1700, 1200, 320, 200, {50, 0, 1600, 1200}},  // 5 x 6
                      WholePixelsCase{1920, 1080, 320, 200, {160, 40, 1600, 1000}},
                      WholePixelsCase{960, 720, 640, 400, {160, 160, 640, 400}},  // text, 1 x 1
                      WholePixelsCase{1280, 1024, 640, 400, {0, 112, 1280, 800}},
                      WholePixelsCase{640, 480, 320, 200, {0, 40, 640, 400}},
                      // Smaller than the source: the 4:3 fit.
                      WholePixelsCase{300, 200, 320, 200, {16, 0, 267, 200}}),
    [](const auto& test_case) {
      const WholePixelsCase& c = test_case.param;
      return std::to_string(c.source_w) + "x" + std::to_string(c.source_h) + "_in_" +
             std::to_string(c.width) + "x" + std::to_string(c.height);
    });

struct AxisCase {
  int source;
  int output;
};

class AxisTapsTest : public ::testing::TestWithParam<AxisCase> {};

// Every source pixel gets a run of pure output pixels, all runs within one
// pixel of each other in length, and at most one blended pixel between two
// neighbours: crisp, evenly sized pixels.
TEST_P(AxisTapsTest, PixelsAreCrispAndEvenlySized) {
  const auto [source, output] = GetParam();
  const std::vector<Tap> taps = AxisTaps(source, output);
  ASSERT_EQ(taps.size(), static_cast<std::size_t>(output));
  std::vector<int> pure_run(static_cast<std::size_t>(source), 0);
  std::map<int, int> blends_after;  // source pixel -> blended pixels after it
  for (std::size_t i = 0; i < taps.size(); ++i) {
    const Tap& tap = taps[i];
    ASSERT_GE(tap.first, 0);
    ASSERT_LT(tap.second, source);
    if (i > 0) {
      ASSERT_GE(tap.first, taps[i - 1].first) << "taps go backwards at " << i;
    }
    if (tap.weight == 0) {
      EXPECT_EQ(tap.second, tap.first);
      ++pure_run[static_cast<std::size_t>(tap.first)];
    } else {
      EXPECT_EQ(tap.second, tap.first + 1) << "blend of pixels that are not neighbours";
      EXPECT_LT(tap.weight, 256u);
      ++blends_after[tap.first];
    }
  }
  const auto [shortest, longest] = std::minmax_element(pure_run.begin(), pure_run.end());
  // Below twice the size a pixel may be all blend; from there on each one
  // keeps a pure part.
  if (output >= 2 * source) {
    EXPECT_GE(*shortest, 1);
  }
  EXPECT_LE(*longest - *shortest, 1) << "pixels of uneven size";
  for (const auto& [pixel, count] : blends_after) EXPECT_EQ(count, 1) << "after pixel " << pixel;
}

INSTANTIATE_TEST_SUITE_P(Sizes, AxisTapsTest,
                         ::testing::Values(AxisCase{200, 720}, AxisCase{200, 1080},
                                           AxisCase{320, 1440}, AxisCase{320, 1001},
                                           AxisCase{400, 720}, AxisCase{640, 960},
                                           AxisCase{200, 2160}, AxisCase{640, 777},
                                           AxisCase{200, 240}),
                         [](const auto& test_case) {
                           return std::to_string(test_case.param.source) + "_to_" +
                                  std::to_string(test_case.param.output);
                         });

TEST(AxisTapsTest, WholeMultiplesCopyWithoutBlending) {
  for (const auto& [source, repeat] : {std::pair{320, 5}, std::pair{200, 6}, std::pair{640, 1}}) {
    const std::vector<Tap> taps = AxisTaps(source, source * repeat);
    for (std::size_t i = 0; i < taps.size(); ++i) {
      EXPECT_EQ(taps[i].first, static_cast<int>(i) / repeat);
      EXPECT_EQ(taps[i].weight, 0u);
    }
  }
}

std::vector<std::uint32_t> NumberedPicture(int width, int height) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * height));
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFFu;
  }
  return pixels;
}

TEST(SharpScalerTest, WholeMultipleIsAnExactBlockCopy) {
  const std::vector<std::uint32_t> source = NumberedPicture(320, 200);
  SharpScaler scaler;
  scaler.Configure(320, 200, 1600, 1200);
  std::vector<std::uint32_t> output(1600 * 1200, 0xDEADBEEF);
  scaler.Scale(source, 0, 1200, reinterpret_cast<std::uint8_t*>(output.data()), 1600 * 4);
  int wrong = 0;
  for (int y = 0; y < 1200; ++y) {
    for (int x = 0; x < 1600; ++x) {
      if (output[static_cast<std::size_t>(y * 1600 + x)] !=
          source[static_cast<std::size_t>(y / 6 * 320 + x / 5)]) {
        ++wrong;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(SharpScalerTest, BlendedRowsMixOnlyTheirTwoNeighbours) {
  // Two colours in alternate rows: every output pixel is one of them or a
  // mix whose red and blue move together.
  std::vector<std::uint32_t> source(320 * 200);
  for (std::size_t i = 0; i < source.size(); ++i) {
    source[i] = (i / 320) % 2 == 0 ? 0xFF0000u : 0x0000FFu;
  }
  SharpScaler scaler;
  scaler.Configure(320, 200, 960, 720);
  std::vector<std::uint32_t> output(960 * 720);
  scaler.Scale(source, 0, 720, reinterpret_cast<std::uint8_t*>(output.data()), 960 * 4);
  for (std::uint32_t pixel : output) {
    const std::uint32_t red = pixel >> 16 & 0xFF;
    const std::uint32_t blue = pixel & 0xFF;
    ASSERT_EQ(pixel >> 8 & 0xFF, 0u);
    ASSERT_NEAR(static_cast<int>(red + blue), 255, 1);
  }
}

TEST(SharpScalerTest, DrawsOnlyTheRowsAskedFor) {
  const std::vector<std::uint32_t> source = NumberedPicture(320, 200);
  SharpScaler scaler;
  scaler.Configure(320, 200, 960, 720);
  std::vector<std::uint32_t> whole(960 * 720);
  scaler.Scale(source, 0, 720, reinterpret_cast<std::uint8_t*>(whole.data()), 960 * 4);

  // Source rows 0..39 (a demo's strip) show on output rows [0, end).
  const auto [first, end] = scaler.OutputRowsOf(0, 39);
  EXPECT_EQ(first, 0);
  EXPECT_GE(end, 144);
  EXPECT_LE(end, 145);
  const auto [mid_first, mid_end] = scaler.OutputRowsOf(100, 100);
  EXPECT_LE(mid_first, 360);
  EXPECT_GE(mid_end, 364);

  constexpr std::uint32_t kUntouched = 0xABCDEF01;
  std::vector<std::uint32_t> band(960 * 720, kUntouched);
  const auto row = static_cast<std::size_t>(mid_first) * 960;
  scaler.Scale(source, mid_first, mid_end, reinterpret_cast<std::uint8_t*>(band.data() + row),
               960 * 4);
  for (int y = 0; y < 720; ++y) {
    const auto start = static_cast<std::size_t>(y) * 960;
    const bool inside = y >= mid_first && y < mid_end;
    const std::uint32_t* expected = inside ? &whole[start] : nullptr;
    for (std::size_t x = 0; x < 960; ++x) {
      ASSERT_EQ(band[start + x], inside ? expected[x] : kUntouched) << "row " << y;
    }
  }
}

}  // namespace
