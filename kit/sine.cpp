// SPDX-License-Identifier: MIT
#include "kit/sine.h"

#include <cmath>
#include <numbers>

// Samples a sine wave into bytes: with k = 1, d = 128, a = 20 and b = 30, entry 64 is the crest,
// 50.
void BuildSineTable(std::span<std::uint8_t> table, int k, int d, int a, int b) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    // Keeps 16 bits, so 32768 becomes -32768.
    const auto step = static_cast<std::int16_t>(static_cast<int>(i) * k);
    const double value = std::sin(static_cast<double>(step) * std::numbers::pi / d) * a;
    // std::round takes halves away from zero.
    const auto rounded = static_cast<long>(std::round(value));
    table[i] = static_cast<std::uint8_t>((rounded + b) & 0xFF);
  }
}
