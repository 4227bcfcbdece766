// Turns SDL key events into the keystrokes a PC keyboard BIOS puts in its
// buffer (US layout). Only physical scancodes and modifier state are used,
// never text input, so the result does not depend on the desktop's layout.
#pragma once

#include <SDL_keyboard.h>

#include <optional>

#include "vpc/core/state.h"

namespace vpc::sdl {

struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool caps_lock = false;
  bool num_lock = false;
};

KeyModifiers ModifiersOf(Uint16 sdl_mod);

// The BIOS keystroke of one key with the modifiers held, or nothing for keys
// and combinations that function 00h never delivers. Alt with keypad digits
// is not handled here (see KeyTranslator).
std::optional<Keystroke> BiosKeystroke(SDL_Scancode scancode, const KeyModifiers& mods);

// The keypad digit 0..9 of a keypad key, or -1.
int KeypadDigit(SDL_Scancode scancode);

// Keeps the one piece of keyboard state the BIOS has: the decimal number
// typed with Alt held on the keypad, delivered when Alt goes up.
class KeyTranslator {
 public:
  // A key went down, or repeated while held.
  std::optional<Keystroke> KeyDown(SDL_Scancode scancode, Uint16 sdl_mod);
  std::optional<Keystroke> KeyUp(SDL_Scancode scancode);

 private:
  int alt_number_ = -1;  // -1: no keypad digit typed since Alt went down
};

}  // namespace vpc::sdl
