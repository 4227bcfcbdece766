// SPDX-License-Identifier: MIT
// Key names of `scrollkit run --keys`: a printable character stands for
// itself, and named keys (Esc, F1, Alt+X, Ctrl+Break, ...) give the pair that
// the keyboard BIOS returns for them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vpc/core/state.h"

namespace vpc {

// One key name, or nullopt when the name means no key. A single character is
// taken as written ("a" and "A" differ); longer names ignore case ("esc").
std::optional<Keystroke> ParseKeyName(std::string_view name);

struct KeyList {
  std::vector<Keystroke> keys;
  // When a name is bad: its 1-based place in the list and the name itself.
  std::size_t bad_position = 0;
  std::string bad_name;
  bool ok() const { return bad_position == 0; }
};

// A list of names separated by blanks ("Esc F1 a"); an empty list is valid.
KeyList ParseKeyList(std::string_view text);

}  // namespace vpc
