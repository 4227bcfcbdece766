// SPDX-License-Identifier: MIT
// The keys of a PC keyboard (US layout) and the word the keyboard BIOS puts
// in its buffer for each, alone and with Shift, Ctrl and Alt. This is the one
// table of key knowledge: the runner's key names and every host's key map
// (the SDL window by USB usage, the browser by KeyboardEvent.code) are
// derived from it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "vpc/core/state.h"

namespace vpc {

// A BIOS buffer word: scan code in the high byte, character in the low one.
using BiosWord = std::uint16_t;
inline constexpr BiosWord kNotDelivered = 0xFFFF;

enum class KeyKind : std::uint8_t {
  kPlain,
  kLetter,  // Caps Lock swaps the normal and Shift columns
  kKeypad,  // Num Lock swaps the normal and Shift columns; Alt types digits
  kGrey,    // the grey cursor keys: the keypad's words, Shift changes nothing
};

struct PcKey {
  std::string_view name;  // the runner's name for keys that have one
  KeyKind kind;
  BiosWord normal;
  BiosWord shift;
  BiosWord ctrl;
  BiosWord alt;
  std::uint16_t usb_usage;    // USB HID keyboard usage; SDL's scancode
  std::string_view dom_code;  // KeyboardEvent.code in a browser
  std::int8_t keypad_digit = -1;
};

// The keys that put nothing in the buffer themselves.
enum class ModifierRole : std::uint8_t { kShift, kCtrl, kAlt, kLock, kBreak, kOther };

struct ModifierKey {
  ModifierRole role;
  std::uint16_t usb_usage;
  std::string_view dom_code;
};

struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool caps_lock = false;
  bool num_lock = false;
};

std::span<const PcKey> PcKeys();
std::span<const ModifierKey> ModifierKeys();

// Lookups of a host's physical key; nullptr when the table has no such key.
const PcKey* FindKeyByUsage(std::uint16_t usb_usage);
const PcKey* FindKeyByDomCode(std::string_view dom_code);
const PcKey* FindKeyByName(std::string_view name);
const ModifierKey* FindModifierByUsage(std::uint16_t usb_usage);
const ModifierKey* FindModifierByDomCode(std::string_view dom_code);

constexpr Keystroke KeystrokeOf(BiosWord word) {
  return {static_cast<std::uint8_t>(word & 0xFF), static_cast<std::uint8_t>(word >> 8), false};
}
inline constexpr Keystroke kCtrlBreak{0, 0, true};

// The word of `key` with the modifiers held, as the BIOS picks it (Alt
// first, then Ctrl, then Shift and the locks), or nothing for combinations
// that the BIOS never delivers. Alt with keypad digits is the translator's.
std::optional<Keystroke> BiosKeystroke(const PcKey& key, const KeyModifiers& mods);

// Turns one host's key events into keystrokes, keeping the one piece of
// state the BIOS has: the decimal number typed with Alt held on the keypad,
// delivered when Alt goes up. A host finds its event's key (or modifier) in
// the tables above and passes whichever it found.
class KeyTranslator {
 public:
  // A key went down, or repeated while held.
  std::optional<Keystroke> KeyDown(const PcKey* key, const ModifierKey* modifier,
                                   const KeyModifiers& mods);
  std::optional<Keystroke> KeyUp(const ModifierKey* modifier);

 private:
  int alt_number_ = -1;  // -1: no keypad digit typed since Alt went down
};

}  // namespace vpc
