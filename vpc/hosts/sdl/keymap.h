// SPDX-License-Identifier: MIT
// Turns SDL key events into the keystrokes a PC keyboard BIOS puts in its
// buffer (US layout). SDL's scancodes are USB usages, so each key is found in
// the PC key table by its usage; only physical keys and the modifier state
// are used, never text input, so the result does not depend on the
// desktop's layout.
#pragma once

#include <SDL_keyboard.h>

#include <optional>

#include "vpc/core/pc_keys.h"

namespace vpc::sdl {

KeyModifiers ModifiersOf(Uint16 sdl_mod);

class KeyTranslator {
 public:
  // A key went down, or repeated while held.
  std::optional<Keystroke> KeyDown(SDL_Scancode scancode, Uint16 sdl_mod);
  std::optional<Keystroke> KeyUp(SDL_Scancode scancode);

 private:
  vpc::KeyTranslator keys_;
};

}  // namespace vpc::sdl
