// SPDX-License-Identifier: MIT
// toml++ 3.3 (Debian 12) reaches __builtin_unreachable() when it asks
// whether certain non-ASCII characters (U+00A1..U+0499 and two more ranges)
// are whitespace: undefined behaviour on ordinary text such as "CAFÉ". Every
// such character is handed to the parser as a stand-in from the private use
// plane 16 (U+100000 + the character), which it treats alike in every other
// way and which keeps every line and column; the stand-ins are turned back
// in what the parser gives out.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace showlib {

struct GuardedText {
  std::string text;
  // A character of plane 16 in the input, which would be taken for a
  // stand-in: its line and column (1-based, in characters).
  std::optional<std::pair<std::size_t, std::size_t>> refused_at;
};

GuardedText GuardForParser(std::string_view text);
// Turns the stand-ins in `text` back into the characters they stand for.
std::string RestoreFromParser(std::string_view text);

}  // namespace showlib
