// SPDX-License-Identifier: MIT
// The floor of each demo's frame: the bare memory work of one frame (moving
// the strip, copying it into the window, the palette entries it rewrites),
// done with memmove, memcpy and plain stores on buffers of the benchmark's
// own, with no virtual PC in between.
#pragma once

#include <string_view>

namespace bench {

// Runs one frame's floor of `demo`; false when the demo has none listed.
bool RunFloor(std::string_view demo);

}  // namespace bench
