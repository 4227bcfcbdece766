// SPDX-License-Identifier: MIT
#include "vpc/core/pc_keys.h"

#include <algorithm>

namespace vpc {

namespace {

// Builds the key tables at compile time, finds rows in them and turns key events into buffer
// words. A host looks its event up by usage or DOM code and passes the row to KeyTranslator, which
// first deals with Alt numbers and Ctrl+Break and leaves the rest to BiosKeystroke. That function
// picks one of the four word columns, where kNone marks a combination that gives nothing. The
// tables are constant; the only state that changes is the translator's Alt number, so KeyDown and
// KeyUp must see the events in the order they happened.
constexpr BiosWord kNone = kNotDelivered;

// Derives all four words from the scan code and the lower-case ASCII letter, which must be a to z
// for the offsets to hold. For Q (scan 0x10, 'q' is 0x71) they are 0x1071, 0x1051 with Shift
// (minus 32), 0x1011 with Ctrl (minus 96) and 0x1000 with Alt.
constexpr PcKey Letter(std::string_view name, BiosWord scan, char lower, std::uint16_t usage,
                       std::string_view dom_code) {
  const auto c = static_cast<BiosWord>(lower);
  return {name,
          KeyKind::kLetter,
          static_cast<BiosWord>(scan << 8 | c),
          static_cast<BiosWord>(scan << 8 | (c - 32)),
          static_cast<BiosWord>(scan << 8 | (c - 96)),
          static_cast<BiosWord>(scan << 8),
          usage,
          dom_code};
}

// Counts n from 0, so F1 gives 0x3B00, 0x5400, 0x5E00 and 0x6800, and F10 (n = 9) gives 0x4400,
// 0x5D00, 0x6700 and 0x7100. The columns leave room for ten keys only: n = 10 would give 0x5E00
// with Shift, which is already Ctrl+F1.
constexpr PcKey FunctionKey(std::string_view name, BiosWord n, std::string_view dom_code) {
  return {name,
          KeyKind::kPlain,
          static_cast<BiosWord>((0x3B + n) << 8),
          static_cast<BiosWord>((0x54 + n) << 8),
          static_cast<BiosWord>((0x5E + n) << 8),
          static_cast<BiosWord>((0x68 + n) << 8),
          static_cast<std::uint16_t>(0x3A + n),
          dom_code};
}

// Alt has no word here because KeyDown gathers Alt with a digit key into a number. The default
// digit of -1 keeps the operators, the point and Enter out of that number.
constexpr PcKey KeypadKey(std::string_view name, BiosWord normal, BiosWord shift, BiosWord ctrl,
                          std::uint16_t usage, std::string_view dom_code, int digit = -1) {
  return {name,
          KeyKind::kKeypad,
          normal,
          shift,
          ctrl,
          kNone,
          usage,
          dom_code,
          static_cast<std::int8_t>(digit)};
}

// The grey keys give the keypad's words, Shift changes nothing and Alt gives
// nothing.
constexpr PcKey GreyKey(std::string_view name, BiosWord normal, BiosWord ctrl, std::uint16_t usage,
                        std::string_view dom_code) {
  return {name, KeyKind::kGrey, normal, normal, ctrl, kNone, usage, dom_code};
}

// clang-format off
constexpr std::array kKeys = {
    PcKey{"Esc",       KeyKind::kPlain, 0x011B, 0x011B, 0x011B, kNone,  0x29, "Escape"},
    PcKey{"1",         KeyKind::kPlain, 0x0231, 0x0221, kNone,  0x7800, 0x1E, "Digit1"},
    PcKey{"2",         KeyKind::kPlain, 0x0332, 0x0340, 0x0300, 0x7900, 0x1F, "Digit2"},
    PcKey{"3",         KeyKind::kPlain, 0x0433, 0x0423, kNone,  0x7A00, 0x20, "Digit3"},
    PcKey{"4",         KeyKind::kPlain, 0x0534, 0x0524, kNone,  0x7B00, 0x21, "Digit4"},
    PcKey{"5",         KeyKind::kPlain, 0x0635, 0x0625, kNone,  0x7C00, 0x22, "Digit5"},
    PcKey{"6",         KeyKind::kPlain, 0x0736, 0x075E, 0x071E, 0x7D00, 0x23, "Digit6"},
    PcKey{"7",         KeyKind::kPlain, 0x0837, 0x0826, kNone,  0x7E00, 0x24, "Digit7"},
    PcKey{"8",         KeyKind::kPlain, 0x0938, 0x092A, kNone,  0x7F00, 0x25, "Digit8"},
    PcKey{"9",         KeyKind::kPlain, 0x0A39, 0x0A28, kNone,  0x8000, 0x26, "Digit9"},
    PcKey{"0",         KeyKind::kPlain, 0x0B30, 0x0B29, kNone,  0x8100, 0x27, "Digit0"},
    PcKey{"-",         KeyKind::kPlain, 0x0C2D, 0x0C5F, 0x0C1F, 0x8200, 0x2D, "Minus"},
    PcKey{"=",         KeyKind::kPlain, 0x0D3D, 0x0D2B, kNone,  0x8300, 0x2E, "Equal"},
    PcKey{"Backspace", KeyKind::kPlain, 0x0E08, 0x0E08, 0x0E7F, kNone,  0x2A, "Backspace"},
    PcKey{"Tab",       KeyKind::kPlain, 0x0F09, 0x0F00, kNone,  kNone,  0x2B, "Tab"},
    Letter("Q", 0x10, 'q', 0x14, "KeyQ"),
    Letter("W", 0x11, 'w', 0x1A, "KeyW"),
    Letter("E", 0x12, 'e', 0x08, "KeyE"),
    Letter("R", 0x13, 'r', 0x15, "KeyR"),
    Letter("T", 0x14, 't', 0x17, "KeyT"),
    Letter("Y", 0x15, 'y', 0x1C, "KeyY"),
    Letter("U", 0x16, 'u', 0x18, "KeyU"),
    Letter("I", 0x17, 'i', 0x0C, "KeyI"),
    Letter("O", 0x18, 'o', 0x12, "KeyO"),
    Letter("P", 0x19, 'p', 0x13, "KeyP"),
    PcKey{"[",         KeyKind::kPlain, 0x1A5B, 0x1A7B, 0x1A1B, kNone,  0x2F, "BracketLeft"},
    PcKey{"]",         KeyKind::kPlain, 0x1B5D, 0x1B7D, 0x1B1D, kNone,  0x30, "BracketRight"},
    PcKey{"Enter",     KeyKind::kPlain, 0x1C0D, 0x1C0D, 0x1C0A, kNone,  0x28, "Enter"},
    Letter("A", 0x1E, 'a', 0x04, "KeyA"),
    Letter("S", 0x1F, 's', 0x16, "KeyS"),
    Letter("D", 0x20, 'd', 0x07, "KeyD"),
    Letter("F", 0x21, 'f', 0x09, "KeyF"),
    Letter("G", 0x22, 'g', 0x0A, "KeyG"),
    Letter("H", 0x23, 'h', 0x0B, "KeyH"),
    Letter("J", 0x24, 'j', 0x0D, "KeyJ"),
    Letter("K", 0x25, 'k', 0x0E, "KeyK"),
    Letter("L", 0x26, 'l', 0x0F, "KeyL"),
    PcKey{";",         KeyKind::kPlain, 0x273B, 0x273A, kNone,  kNone,  0x33, "Semicolon"},
    PcKey{"'",         KeyKind::kPlain, 0x2827, 0x2822, kNone,  kNone,  0x34, "Quote"},
    PcKey{"`",         KeyKind::kPlain, 0x2960, 0x297E, kNone,  kNone,  0x35, "Backquote"},
    PcKey{"\\",        KeyKind::kPlain, 0x2B5C, 0x2B7C, 0x2B1C, kNone,  0x31, "Backslash"},
    Letter("Z", 0x2C, 'z', 0x1D, "KeyZ"),
    Letter("X", 0x2D, 'x', 0x1B, "KeyX"),
    Letter("C", 0x2E, 'c', 0x06, "KeyC"),
    Letter("V", 0x2F, 'v', 0x19, "KeyV"),
    Letter("B", 0x30, 'b', 0x05, "KeyB"),
    Letter("N", 0x31, 'n', 0x11, "KeyN"),
    Letter("M", 0x32, 'm', 0x10, "KeyM"),
    PcKey{",",         KeyKind::kPlain, 0x332C, 0x333C, kNone,  kNone,  0x36, "Comma"},
    PcKey{".",         KeyKind::kPlain, 0x342E, 0x343E, kNone,  kNone,  0x37, "Period"},
    PcKey{"/",         KeyKind::kPlain, 0x352F, 0x353F, kNone,  kNone,  0x38, "Slash"},
    PcKey{"Space",     KeyKind::kPlain, 0x3920, 0x3920, 0x3920, 0x3920, 0x2C, "Space"},
    FunctionKey("F1", 0, "F1"),
    FunctionKey("F2", 1, "F2"),
    FunctionKey("F3", 2, "F3"),
    FunctionKey("F4", 3, "F4"),
    FunctionKey("F5", 4, "F5"),
    FunctionKey("F6", 5, "F6"),
    FunctionKey("F7", 6, "F7"),
    FunctionKey("F8", 7, "F8"),
    FunctionKey("F9", 8, "F9"),
    FunctionKey("F10", 9, "F10"),
    KeypadKey("Keypad 7",     0x4700, 0x4737, 0x7700, 0x5F, "Numpad7", 7),
    KeypadKey("Keypad 8",     0x4800, 0x4838, kNone,  0x60, "Numpad8", 8),
    KeypadKey("Keypad 9",     0x4900, 0x4939, 0x8400, 0x61, "Numpad9", 9),
    KeypadKey("Keypad 4",     0x4B00, 0x4B34, 0x7300, 0x5C, "Numpad4", 4),
    KeypadKey("Keypad 5",     kNone,  0x4C35, kNone,  0x5D, "Numpad5", 5),
    KeypadKey("Keypad 6",     0x4D00, 0x4D36, 0x7400, 0x5E, "Numpad6", 6),
    KeypadKey("Keypad 1",     0x4F00, 0x4F31, 0x7500, 0x59, "Numpad1", 1),
    KeypadKey("Keypad 2",     0x5000, 0x5032, kNone,  0x5A, "Numpad2", 2),
    KeypadKey("Keypad 3",     0x5100, 0x5133, 0x7600, 0x5B, "Numpad3", 3),
    KeypadKey("Keypad 0",     0x5200, 0x5230, kNone,  0x62, "Numpad0", 0),
    KeypadKey("Keypad .",     0x5300, 0x532E, kNone,  0x63, "NumpadDecimal"),
    KeypadKey("Keypad -",     0x4A2D, 0x4A2D, kNone,  0x56, "NumpadSubtract"),
    KeypadKey("Keypad +",     0x4E2B, 0x4E2B, kNone,  0x57, "NumpadAdd"),
    KeypadKey("Keypad *",     0x372A, 0x372A, kNone,  0x55, "NumpadMultiply"),
    KeypadKey("Keypad /",     0x352F, 0x352F, kNone,  0x54, "NumpadDivide"),
    KeypadKey("Keypad Enter", 0x1C0D, 0x1C0D, 0x1C0A, 0x58, "NumpadEnter"),
    GreyKey("Home", 0x4700, 0x7700, 0x4A, "Home"),
    GreyKey("Up",   0x4800, kNone,  0x52, "ArrowUp"),
    GreyKey("PgUp", 0x4900, 0x8400, 0x4B, "PageUp"),
    GreyKey("Left", 0x4B00, 0x7300, 0x50, "ArrowLeft"),
    GreyKey("Right", 0x4D00, 0x7400, 0x4F, "ArrowRight"),
    GreyKey("End",  0x4F00, 0x7500, 0x4D, "End"),
    GreyKey("Down", 0x5000, kNone,  0x51, "ArrowDown"),
    GreyKey("PgDn", 0x5100, 0x7600, 0x4E, "PageDown"),
    GreyKey("Ins",  0x5200, kNone,  0x49, "Insert"),
    GreyKey("Del",  0x5300, kNone,  0x4C, "Delete"),
};

// The role steers KeyTranslator: kAlt delivers the number on release, kBreak drops it, and the
// others leave it as it is. No usage or DOM code here also stands in kKeys, so a physical key is
// found in one table at most.
constexpr std::array kModifiers = {
    ModifierKey{ModifierRole::kShift, 0xE1, "ShiftLeft"},
    ModifierKey{ModifierRole::kShift, 0xE5, "ShiftRight"},
    ModifierKey{ModifierRole::kCtrl,  0xE0, "ControlLeft"},
    ModifierKey{ModifierRole::kCtrl,  0xE4, "ControlRight"},
    ModifierKey{ModifierRole::kAlt,   0xE2, "AltLeft"},
    ModifierKey{ModifierRole::kAlt,   0xE6, "AltRight"},
    ModifierKey{ModifierRole::kOther, 0xE3, "MetaLeft"},
    ModifierKey{ModifierRole::kOther, 0xE7, "MetaRight"},
    ModifierKey{ModifierRole::kLock,  0x39, "CapsLock"},
    ModifierKey{ModifierRole::kLock,  0x53, "NumLock"},
    // Ctrl with Pause (enhanced keyboards) or Scroll Lock (the older ones) is
    // Ctrl+Break. Scroll Lock is a lock key besides.
    ModifierKey{ModifierRole::kLock,  0x47, "ScrollLock"},
    ModifierKey{ModifierRole::kBreak, 0x48, "Pause"},
};
// clang-format on

constexpr std::uint16_t kScrollLockUsage = 0x47;

// Compares the member that `field` points to, row by row, and returns the first match, so a
// duplicate further down would never be found. The pointer leads into the constant table, not into
// the span, and stays valid for the whole run.
template <typename Row, typename Key, typename Field>
const Row* Find(std::span<const Row> rows, const Key& wanted, Field field) {
  const auto found =
      std::find_if(rows.begin(), rows.end(), [&](const Row& row) { return row.*field == wanted; });
  return found == rows.end() ? nullptr : &*found;
}

// Scroll Lock is recognised by its usage because its role is kLock. Whether Ctrl is held is for
// the caller to test.
bool IsBreakKey(const ModifierKey& modifier) {
  return modifier.role == ModifierRole::kBreak || modifier.usb_usage == kScrollLockUsage;
}

// Keys held with a number typed on the keypad that do not break it off.
bool KeepsAltNumber(const ModifierKey* modifier) {
  // Null stands for an ordinary key or one in neither table, and both break the number off.
  return modifier != nullptr && modifier->role != ModifierRole::kBreak;
}

}  // namespace

std::span<const PcKey> PcKeys() {
  return kKeys;
}

std::span<const ModifierKey> ModifierKeys() {
  return kModifiers;
}

const PcKey* FindKeyByUsage(std::uint16_t usb_usage) {
  return Find(PcKeys(), usb_usage, &PcKey::usb_usage);
}

const PcKey* FindKeyByDomCode(std::string_view dom_code) {
  return Find(PcKeys(), dom_code, &PcKey::dom_code);
}

// Names match exactly, case included: "Esc" finds a row, "esc" does not.
const PcKey* FindKeyByName(std::string_view name) {
  return Find(PcKeys(), name, &PcKey::name);
}

const ModifierKey* FindModifierByUsage(std::uint16_t usb_usage) {
  return Find(ModifierKeys(), usb_usage, &ModifierKey::usb_usage);
}

const ModifierKey* FindModifierByDomCode(std::string_view dom_code) {
  return Find(ModifierKeys(), dom_code, &ModifierKey::dom_code);
}

// Only one column is read: Alt hides Ctrl, and either of them hides Shift and the locks.
std::optional<Keystroke> BiosKeystroke(const PcKey& key, const KeyModifiers& mods) {
  BiosWord word = kNone;
  if (mods.alt) {
    word = key.alt;
  } else if (mods.ctrl) {
    word = key.ctrl;
  } else {
    bool shifted = mods.shift;
    // The lock flips Shift instead of setting it, so Caps Lock with Shift gives the small letter
    // again: Q comes back to 0x1071. Digits and signs are kPlain and ignore it.
    if (key.kind == KeyKind::kLetter && mods.caps_lock) shifted = !shifted;
    // With Num Lock on, Keypad 7 gives 0x4737, the character 7; holding Shift as well brings back
    // 0x4700, the Home word.
    if (key.kind == KeyKind::kKeypad && mods.num_lock) shifted = !shifted;
    word = shifted ? key.shift : key.normal;
  }
  // This test must come before the split, or 0xFFFF would be delivered as character 0xFF with scan
  // code 0xFF.
  if (word == kNone) return std::nullopt;
  return KeystrokeOf(word);
}

std::optional<Keystroke> KeyTranslator::KeyDown(const PcKey* key, const ModifierKey* modifier,
                                                const KeyModifiers& mods) {
  // Alt types nothing itself, and its press or repeat leaves a number in progress alone.
  if (modifier != nullptr && modifier->role == ModifierRole::kAlt) return std::nullopt;
  // Returns before the reset below, so digits add up while Alt stays down, whatever Num Lock says.
  // Typing 3, 0, 0 takes the number from -1 to 3, 30 and then 300 % 256 = 44.
  if (mods.alt && key != nullptr && key->keypad_digit >= 0) {
    // The BIOS keeps the number in one byte, so taking it modulo 256 at each
    // step gives the same result as at the end.
    alt_number_ = ((alt_number_ < 0 ? 0 : alt_number_) * 10 + key->keypad_digit) % 256;
    return std::nullopt;
  }
  // Any other key ends the number without delivering it: after Alt with keypad 6, Alt+A drops the
  // 6 and gives its own word, 0x1E00. Shift, Ctrl and the locks do not.
  if (!KeepsAltNumber(modifier)) alt_number_ = -1;
  // Has to precede the null test on `key`, since Pause and Scroll Lock are found only among the
  // modifiers.
  if (mods.ctrl && modifier != nullptr && IsBreakKey(*modifier)) return kCtrlBreak;
  if (key == nullptr) return std::nullopt;
  return BiosKeystroke(*key, mods);
}

// Only the release of Alt can deliver something, and only after a keypad digit; a plain tap of Alt
// finds -1 and gives nothing.
std::optional<Keystroke> KeyTranslator::KeyUp(const ModifierKey* modifier) {
  if (modifier == nullptr || modifier->role != ModifierRole::kAlt || alt_number_ < 0) {
    return std::nullopt;
  }
  const int number = alt_number_;
  // Cleared before the test for 0, so that a number of 0 is used up too and the next release of
  // Alt starts from nothing.
  alt_number_ = -1;
  // Like the BIOS, a number that comes to 0 puts nothing in the buffer.
  if (number == 0) return std::nullopt;
  // The modulo has kept the number within 1 to 255 here, so the cast loses nothing. Alt with 6 and
  // 5 gives character 65 with scan code 0, unlike the A key with Shift, whose word is 0x1E41.
  return Keystroke{static_cast<std::uint8_t>(number), 0, false};
}

}  // namespace vpc
