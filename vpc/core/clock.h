// SPDX-License-Identifier: MIT
// The machine's clock, counted in dots of the 25.175 MHz dot clock, and
// where each frame's vertical retrace lies on it.
#pragma once

#include <cstdint>
#include <limits>

#include "vpc/base/dots.h"

namespace vpc {

inline constexpr Dots kDotsPerLine = 800;
inline constexpr Dots kLinesPerFrame = 449;
inline constexpr Dots kDotsPerFrame = kDotsPerLine * kLinesPerFrame;
inline constexpr Dots kRetraceFirstLine = 412;
inline constexpr Dots kRetraceLines = 2;
inline constexpr Dots kForever = std::numeric_limits<Dots>::max();

// Start of vertical retrace n (n >= 1).
constexpr Dots RetraceStart(std::uint64_t n) {
  return ((n - 1) * kLinesPerFrame + kRetraceFirstLine) * kDotsPerLine;
}
constexpr bool InRetrace(Dots t) {
  const Dots line = (t / kDotsPerLine) % kLinesPerFrame;
  return line >= kRetraceFirstLine && line < kRetraceFirstLine + kRetraceLines;
}
// The first moment after t at which the retrace bit changes.
Dots NextRetraceEdge(Dots t);

}  // namespace vpc
