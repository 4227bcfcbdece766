// SPDX-License-Identifier: MIT
// The page's key events (KeyboardEvent.code and the modifier state) as BIOS
// keystrokes, found in the one PC key table by their dom_code.
#pragma once

#include <optional>
#include <string_view>

#include "vpc/core/pc_keys.h"

namespace vpc::web {

// One key event as the page hands it over.
struct PageKey {
  bool down = true;  // false: the key went up
  bool repeat = false;
  KeyModifiers mods;
};

class BrowserKeys {
 public:
  std::optional<Keystroke> Translate(std::string_view dom_code, const PageKey& event);

 private:
  vpc::KeyTranslator keys_;
};

}  // namespace vpc::web
