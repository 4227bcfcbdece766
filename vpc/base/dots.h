// SPDX-License-Identifier: MIT
// Time on the virtual PC, counted in dots of the 25.175 MHz VGA dot clock:
// the machine's clock counts them, and so does a host's real-time clock.
#pragma once

#include <cstdint>

namespace vpc {

using Dots = std::uint64_t;
inline constexpr Dots kDotsPerMillisecond = 25175;
inline constexpr Dots kDotsPerSecond = 25175000;

}  // namespace vpc
