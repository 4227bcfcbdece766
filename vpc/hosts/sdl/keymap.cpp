// SPDX-License-Identifier: MIT
#include "vpc/hosts/sdl/keymap.h"

#include <cstdint>

namespace vpc::sdl {

namespace {

// Feeds SDL key events to the PC key tables by taking the scancode number itself as the USB usage,
// a match the assertion checks at a letter, a keypad key and a modifier.
static_assert(SDL_SCANCODE_A == 0x04 && SDL_SCANCODE_KP_0 == 0x62 && SDL_SCANCODE_LCTRL == 0xE0,
              "SDL scancodes are USB keyboard usages");

std::uint16_t UsageOf(SDL_Scancode scancode) {
  return static_cast<std::uint16_t>(scancode);
}

}  // namespace

KeyModifiers ModifiersOf(Uint16 sdl_mod) {
  return {(sdl_mod & KMOD_SHIFT) != 0, (sdl_mod & KMOD_CTRL) != 0, (sdl_mod & KMOD_ALT) != 0,
          (sdl_mod & KMOD_CAPS) != 0, (sdl_mod & KMOD_NUM) != 0};
}

std::optional<Keystroke> KeyTranslator::KeyDown(SDL_Scancode scancode, Uint16 sdl_mod) {
  // One usage is looked up both as a key and as a modifier; KeyUp passes on the modifier alone.
  return keys_.KeyDown(FindKeyByUsage(UsageOf(scancode)), FindModifierByUsage(UsageOf(scancode)),
                       ModifiersOf(sdl_mod));
}

std::optional<Keystroke> KeyTranslator::KeyUp(SDL_Scancode scancode) {
  return keys_.KeyUp(FindModifierByUsage(UsageOf(scancode)));
}

}  // namespace vpc::sdl
