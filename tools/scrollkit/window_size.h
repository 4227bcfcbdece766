// SPDX-License-Identifier: MIT
// --window WIDTHxHEIGHT of `scrollkit run` and `scrollkit play`: the size a
// window opens at, in screen pixels (the picture in it keeps 4:3).
#pragma once

#include <charconv>
#include <string>
#include <string_view>

#include "tools/scrollkit/usage.h"

namespace scrollkit {

inline constexpr int kSmallestWindow = 160;
inline constexpr int kLargestWindow = 16384;

struct WindowSize {
  int width = 0;
  int height = 0;
};

// The size `text` names, or a usage error of `command` that says the form.
inline WindowSize ParseWindowSize(const std::string& command, const std::string& text) {
  WindowSize size;
  const std::string_view whole = text;
  const auto x = whole.find('x');
  const auto number = [](std::string_view part, int& value) {
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    return error == std::errc{} && end == part.data() + part.size() && value >= kSmallestWindow &&
           value <= kLargestWindow;
  };
  if (x == std::string_view::npos || !number(whole.substr(0, x), size.width) ||
      !number(whole.substr(x + 1), size.height)) {
    throw UsageFailure(
        command, "--window wants WIDTHxHEIGHT, each " + std::to_string(kSmallestWindow) + " to " +
                     std::to_string(kLargestWindow) + " (as 1280x960), not \"" + text + "\"");
  }
  return size;
}

}  // namespace scrollkit
