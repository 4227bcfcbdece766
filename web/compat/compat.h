// SPDX-License-Identifier: MIT
// Included before every source of the browser build: what Emscripten 3.1.6's
// libc++ (LLVM 14) lacks of C++20 and the pack uses, so the programs' code
// builds unchanged.
#pragma once

#ifdef __cplusplus
#include <algorithm>
#include <iterator>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 15000
namespace std::ranges {
// std::ranges::fill for a range: every element becomes `value`.
struct FillFunction {
  template <typename Range, typename Value>
  auto operator()(Range&& range, const Value& value) const {
    std::fill(std::begin(range), std::end(range), value);
    return std::end(range);
  }
};
inline constexpr FillFunction fill{};
}  // namespace std::ranges
#endif
#endif
